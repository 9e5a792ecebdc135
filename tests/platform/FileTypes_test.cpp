/*
 * Checks how a path becomes a type name and icon names, and how those icon names become a picture.
 * The type found by fileTypeOf carries a specific and a generic icon name, and FileIconCache tries
 * them in that order before its built-in picture. The expected names rest on the MIME database of
 * the system, and the picture tests skip themselves when the Adwaita theme is absent. Pictures are
 * compared as rendered images of equal size.
 */
#include "platform/FileTypes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <vector>

using namespace zelicon;

namespace {
// Stands in for a translator: upper case in a result shows that the name went through it.
QString shouted(const QString &text) { return text.toUpper(); }
} // namespace

TEST(FileTypes, NamesComeFromTheExtensionWithTheSuitesOwnNames)
{
    struct Case { const char *fault; const char *path; bool folder; const char *name; };
    // Names in capitals passed through the translator. "PNG image" and "Windows icon" did not, and
    // "PIC File" is put together from the extension in upper case. The last case has a leading dot
    // as well, yet its type comes from the part after the last dot.
    const Case cases[] = {
        {"a library named by the database", "/x/a.DLL", false, "APPLICATION EXTENSION"},
        {"control panel item", "/x/main.cpl", false, "CONTROL PANEL ITEM"},
        {"ActiveX control", "ctl.ocx", false, "ACTIVEX CONTROL"},
        {"icon library", "/x/y.icl", false, "ICON LIBRARY"},
        {"unknown extension", "/x/photo.pic", false, "PIC File"},
        {"unknown extension keeps its case rule", "/x/a.zzq", false, "ZZQ File"},
        {"the database's comment", "/x/b.png", false, "PNG image"},
        {"an icon file", "/x/.hidden.ico", false, "Windows icon"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(fileTypeOf(c.path, c.folder, &shouted).name, QString::fromUtf8(c.name));
    }
    EXPECT_EQ(fileTypeOf("/x/a.dll", false).name, "Application extension") << "no translator: English";
    // The path ends in a library's extension on purpose: the folder flag has to win over it.
    const FileType folder = fileTypeOf("/x/sub.icl", true);
    EXPECT_EQ(folder.iconName, "folder") << "a folder is a folder whatever its name";
    EXPECT_EQ(folder.name, "folder");
    const FileType png = fileTypeOf("/x/b.png", false);
    EXPECT_EQ(png.iconName, "image-png");
    EXPECT_EQ(png.genericIconName, "image-x-generic");
}

TEST(FileTypes, ExtensionTypeTakesTheExtensionWithOrWithoutItsDot)
{
    EXPECT_EQ(extensionType("ico").mimeType, "image/vnd.microsoft.icon");
    EXPECT_EQ(extensionType(".ico").mimeType, "image/vnd.microsoft.icon");
    EXPECT_TRUE(extensionType(".ico").known);
    // An extension the database lacks still yields a type, so callers have to look at known to
    // tell the two apart.
    EXPECT_FALSE(extensionType(".zzq").known);
}

TEST(FileIconCache, ThemePictureThenGenericThenBuiltIn)
{
    if (!QDir("/usr/share/icons/Adwaita").exists())
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    FileIconCache cache;
    // Reference pictures for the last fallback, taken at the size used in the comparisons below.
    const QImage builtInFile = FileIconCache::builtInIcon(false).pixmap(16).toImage();
    const QImage builtInFolder = FileIconCache::builtInIcon(true).pixmap(16).toImage();
    const QIcon folder = cache.icon("folder", "", true);
    EXPECT_EQ(folder.pixmap(16).size(), QSize(16, 16));
    EXPECT_EQ(folder.pixmap(32).size(), QSize(32, 32));
    EXPECT_NE(folder.pixmap(16).toImage(), builtInFolder) << "the theme's folder";
    // The first name exists in no theme, so the lookup has to move on to the generic name. With
    // that one empty too, the folder flag picks the built-in picture.
    const QIcon generic = cache.icon("no-such-icon-zelicon", "image-x-generic", false);
    EXPECT_EQ(generic.pixmap(16).toImage(), QIcon::fromTheme("image-x-generic").pixmap(16).toImage());
    EXPECT_EQ(cache.icon("no-such-icon-zelicon", "", false).pixmap(16).toImage(), builtInFile);
    EXPECT_EQ(cache.icon("no-such-icon-zelicon", "", true).pixmap(16).toImage(), builtInFolder);
    EXPECT_NE(builtInFile, builtInFolder);
}

TEST(FileIconCache, WithoutADesktopThemeEachKindShowsItsOwnAdwaitaPicture)
{
    if (!QDir("/usr/share/icons/Adwaita").exists())
        GTEST_SKIP() << "adwaita-icon-theme is not installed (scripts/setup-debian.sh)";
    // What a plain X server without a desktop names.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // Has to come after setThemeName: the cache's constructor is all that runs between that call
    // and the check below, which expects the theme to have become Adwaita. The theme name belongs
    // to the whole process.
    FileIconCache cache;
    EXPECT_EQ(QIcon::themeName(), "Adwaita");
    // Goes the whole way from path to image, passing on both icon names of the type.
    const auto picture = [&cache](const char *path) {
        const FileType type = fileTypeOf(path, false);
        return cache.icon(type.iconName, type.genericIconName, false).pixmap(32).toImage();
    };
    const QImage blank = FileIconCache::builtInIcon(false).pixmap(32).toImage();
    struct Kind { const char *kind; std::vector<const char *> files; };
    const Kind kinds[] = {
        {"executables", {"/x/a.exe", "/x/b.DLL", "/x/c.cpl", "/x/d.ocx"}},
        {"images", {"/x/a.png", "/x/b.ico", "/x/c.bmp", "/x/d.jpg"}},
        {"icon libraries", {"/x/a.icl"}},
        {"cursors", {"/x/a.cur", "/x/b.ani"}},
    };
    std::vector<QImage> seen;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.kind);
        const QImage first = picture(kind.files.front());
        EXPECT_NE(first, blank) << "a theme picture, not the blank page";
        for (const char *file : kind.files)
            EXPECT_EQ(picture(file), first) << file;
        // Compares with the kinds before it, which covers each pair once: 0 + 1 + 2 + 3 = 6
        // comparisons for four kinds.
        for (const QImage &other : seen)
            EXPECT_NE(first, other) << "a picture of its own";
        seen.push_back(first);
    }
}
