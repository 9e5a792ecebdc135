#include "platform/NativePath.h"

#include "base/PathCodec.h"
#include "platform/UserFolders.h"

namespace zelicon {

QString pathFromNative(std::string_view native) { return QString::fromStdU16String(nativePathToUtf16(native)); }

std::string pathToNative(const QString &path)
{
    return utf16ToNativePath(std::u16string_view(reinterpret_cast<const char16_t *>(path.utf16()), std::size_t(path.size())));
}

QString typedFolder(const QString &typed) { return pathFromNative(expandHomeFolder(pathToNative(typed.trimmed()))); }

} // namespace zelicon
