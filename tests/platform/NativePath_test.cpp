// Native paths in text form: bytes that are not UTF-8 survive, and typed folders expand a leading "~".

#include "platform/NativePath.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace zelicon {
namespace {

TEST(NativePath, NamesThatAreNotUtf8OpenAgainFromTheirText)
{
    test::ScratchFolder dir;
    // The escape ends before the n, which is no hex digit, so it stands for the single byte FF,
    // which never occurs in UTF-8.
    const std::string native = dir.file("bad\xFFname.exe");
    test::writeFile(native, "MZ");
    const QString text = pathFromNative(native);
    // The stray byte becomes a lone low surrogate, 0xDC00 + 0xFF = 0xDCFF. Valid UTF-8 never
    // decodes to one, so the way back is unambiguous.
    EXPECT_TRUE(text.endsWith(QStringLiteral("bad") + QChar(0xDCFF) + QStringLiteral("name.exe")));
    EXPECT_EQ(pathToNative(text), native);
    struct stat info {};
    EXPECT_EQ(::stat(pathToNative(text).c_str(), &info), 0);
    EXPECT_NE(text.toStdString(), native) << "the plain conversion is the lossy one this replaces";
    EXPECT_EQ(pathToNative(QStringLiteral("/tmp/\u00E9")), "/tmp/\xC3\xA9");
}

TEST(NativePath, TypedFoldersTrimAndExpandTheHomeFolder)
{
    test::ScratchFolder home;
    test::ScopedEnv setHome("HOME", home.path().c_str());
    const QString q = QString::fromStdString(home.path());
    struct Case { const char *typed; QString folder; };
    // Blanks are trimmed before the tilde is looked at. It expands only when alone or followed by
    // a slash, so "~other" stays as typed.
    const Case cases[] = {
        {"~", q},
        {"  ~/x  ", q + "/x"},
        {"~other", "~other"},
        {"/usr/lib", "/usr/lib"},
        {"rel/~", "rel/~"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typedFolder(QString::fromUtf8(c.typed)), c.folder);
    }
}

} // namespace
} // namespace zelicon
