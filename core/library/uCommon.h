#pragma once
// File and text helpers used across the programs: temporary file names, safe file names, the program
// path of a command line, case-insensitive replacing, emptying and creating folders. Pure functions or
// plain file-system calls; any thread.

#include <string>
#include <string_view>

namespace zelicon {

// A new temporary file name in the private temporary folder. The folder gets a new empty "VN….tmp" file;
// without an extension its name is the result. With one (".ini", trimmed, with its own dot) the result is
// that name with the extension replaced, a number counting up from 1 put before the extension while such a
// file exists; the ".tmp" file stays. Empty when the temporary folder cannot be used.
std::string TempFileName(std::string_view extension = {});

// Only 0-9, a-z, A-Z and @ # $ % ^ & ( ) - _ = + { } [ ] ' , . ~ of the text, in order; when nothing
// remains, today's date as "mmddyyyy". At most 259 characters.
std::string SafeFileName(std::string_view text);

// The program path at the start of a command line: a quoted path without its quotes, or an unquoted path
// up to the first blank after its extension's dot. At most 259 characters.
std::string FirstPathOfCommandLine(std::string_view commandLine);

// Replaces every occurrence of `find` in `text`, ignoring ASCII case, from left to right, the search going
// on after each inserted replacement; the rest of the text and the replacement keep their own case.
void ReplaceAllNoCase(std::string &text, std::string_view find, std::string_view replacement);

// The folder above `path`: one trailing "/" is ignored, then the text before the last "/" is kept, and "/"
// itself when that slash is the first character ("/a" → "/", "/a/b/" → "/a", "/" → "/"). A path without
// a "/" is returned as it is ("a" → "a", "" → ""). Text only; the file system is not asked.
std::string ParentFolder(std::string_view path);

// Deletes the folder's content, recursively; the folder itself stays. Only what the folder walk lists is
// removed (folders and regular files, links to files as links); failures are ignored.
void EmptyFolder(const std::string &folder);

// Creates every missing folder along the path; true when the whole path exists as a folder afterwards.
bool ForceFolders(const std::string &path);

} // namespace zelicon
