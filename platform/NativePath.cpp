/*
 * Converts paths between native bytes and QString, leaving the escaping of bytes that are not
 * UTF-8 to PathCodec in both directions.
 */
#include "platform/NativePath.h"

#include "base/PathCodec.h"
#include "platform/UserFolders.h"

namespace zelicon {

QString pathFromNative(std::string_view native) { return QString::fromStdU16String(nativePathToUtf16(native)); }

std::string pathToNative(const QString &path)
{
    return utf16ToNativePath(std::u16string_view(reinterpret_cast<const char16_t *>(path.utf16()), std::size_t(path.size())));
}

std::vector<std::string> pathsToNative(const QStringList &paths)
{
    std::vector<std::string> native;
    native.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString &path : paths)
        native.push_back(pathToNative(path));
    return native;
}

// Trimming comes first so that a "~" typed after a blank still leads the text when
// expandHomeFolder sees it.
QString typedFolder(const QString &typed) { return pathFromNative(expandHomeFolder(pathToNative(typed.trimmed()))); }

} // namespace zelicon
