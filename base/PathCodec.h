#pragma once
// Stored library paths and native paths.
//
// Library lists and catalogue tags store paths in their Windows form: a library below the Library folder
// as "\A\B.icl" (backslashes, relative to that folder), any other library by its full path. On Linux a
// full path starts with "/"; a Windows full path ("X:\…", "\\server\…") is kept as it stands and simply
// cannot be found. This is the one place that knows about "\" as a separator.
//
// It is also the one place that turns a native path (bytes, as the kernel keeps them) into UTF-16 text
// for the user interface and back, byte for byte: a Linux name need not be UTF-8. Pure functions.

#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

// True for "/…" and for Windows full paths ("X:\…", "X:/…", "\\server\…"); false for "\A\B.icl" and "A\B.icl".
bool isAbsoluteStoredPath(std::string_view stored);
bool isWindowsAbsolutePath(std::string_view stored);

// The native path of a stored path: full paths as they stand, relative ones below `libraryFolder`.
std::string storedToNative(std::string_view stored, std::string_view libraryFolder);

// The stored form of a native path: "\A\B.icl" when the path lies below `libraryFolder` (the folder
// followed by "/", compared exactly), else the path as it stands.
std::string nativeToStored(std::string_view native, std::string_view libraryFolder);

// The parts of a stored path or catalogue text, split on "\" and "/", empty parts dropped.
std::vector<std::string> storedPathParts(std::string_view stored);
// "\A\B" from {"A", "B"}; "\" for no parts.
std::string joinStoredPath(const std::vector<std::string> &parts);

// The UTF-16 form of a native path: valid UTF-8 decoded, and every byte that is not part of a valid UTF-8
// sequence kept as the lone surrogate U+DC00 + byte (0x80..0xFF give U+DC80..U+DCFF), which no valid UTF-8
// decodes to; such a character shows as a replacement mark.
std::u16string nativePathToUtf16(std::string_view native);
// The native path back: UTF-8, with U+DC80..U+DCFF turned back into their bytes, so that
// utf16ToNativePath(nativePathToUtf16(x)) == x for any bytes x. Any other lone surrogate becomes U+FFFD.
std::string utf16ToNativePath(std::u16string_view text);

// A native path joined from a folder and a relative part ("a" + "b" → "a/b", no doubled "/").
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace zelicon
