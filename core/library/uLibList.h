#pragma once
// The stream helpers of the library list file, and library paths relative to the Library folder.
//
// The Library folder lies in the data folder (AppPaths). Stored library paths keep their Windows form
// ("\Sub\a.icl" below the Library folder, anything else a full path); the path codec converts them.
// Stream helpers read through the bounds-checked reader: a read past the end returns false and leaves
// the reader failed, so a list stops where its data stops. Any thread.

#include "base/ByteReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelicon {

inline constexpr std::size_t kMaxListStringBytes = 2048;

// `length` bytes of text: all of them are consumed, at most `keep` kept, cut at a 0 byte, read as UTF-8
// (Windows-1252 when not valid UTF-8).
bool ReadFixedText(ByteReader &in, std::size_t length, std::size_t keep, std::string &out);
// A 16-bit length and that many bytes; the whole length is consumed, at most 2048 bytes are kept.
bool ReadStr(ByteReader &in, std::string &out);
// A length byte and that many bytes.
bool ReadShortStr(ByteReader &in, std::string &out);
bool ReadInt(ByteReader &in, std::int32_t &out);
bool ReadByte(ByteReader &in, std::uint8_t &out);
// A 16-bit length (the text up to its first 0 byte, at most 65535 bytes, never a cut character) and the bytes.
void WriteStr(ByteWriter &out, std::string_view text);
void WriteInt(ByteWriter &out, std::int32_t value);

// The Library folder: the data folder's "Library".
std::string LibraryFolder();
// A stored library path as a native path: full paths as they stand, others below the Library folder.
std::string ResolveLibraryPath(std::string_view path);
// A native path below the Library folder in its stored form ("\Sub\a.icl"); other paths as they stand.
std::string MakeLibraryPathRelative(std::string_view path);
// Places a copy of `file` in the Library folder below `subFolder` (a catalogue text such as "\Web\Icons",
// confined to the Library folder) under a name not yet taken; a file already below the Library folder is
// not copied. True with `newPath` set on success.
bool CopyIntoLibraryFolder(const std::string &file, std::string_view subFolder, std::string &newPath);

class IniFile;

// One library of a legacy library list.
struct TLibraryItem {
    std::string LibraryName;
    std::string LibraryFileName;  // native path, resolved by ResolveLibraryPath when read from a list
    bool LibraryLocked = false;
    std::int32_t LibraryIconCount = 0;
};

// One folder of a legacy library list, owning its child folders and library records. The lists are read
// once, when their content moves into the current list; a TFolder is made for that read and freed after it.
// One thread at a time.
class TFolder {
public:
    TFolder(std::string name, std::string parentPath);
    ~TFolder();
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    std::string Name;
    std::string Path;        // "\" at the root, "\Name" below it, parent path + "\" + Name further down
    std::string ParentPath;
    std::string Section;     // parent path + "-" + Name
    bool IsExpand = true;
    std::string LastError;

    // Replaces the content by the ini form: this folder's section and, for each child folder, the section
    // named after the child. Counts are held to the keys the sections have.
    void LoadFromIni(const IniFile &ini);
    // Replaces the content by the stream form; false when the data ended early or nests deeper than 256
    // folders (what was read stays).
    bool LoadFromStream(ByteReader &in);

    // False with LastError when a child of that name (ignoring case) exists; the folder is then dropped.
    bool AddFolder(std::unique_ptr<TFolder> folder);
    // False with LastError when a record of that file name exists in this folder or below.
    bool AddLibrary(const TLibraryItem &item);

    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    int LibraryCount() const { return static_cast<int>(m_libraries.size()); }
    TFolder *Folder(int index) const;
    const TLibraryItem *Library(int index) const;
    TFolder *FindFolder(std::string_view name) const;
    // This folder's records first, then each child folder in turn, depth first.
    const TLibraryItem *FindLibrary(std::string_view fileName) const;
    void Clear();

private:
    std::vector<std::unique_ptr<TFolder>> m_folders;
    std::vector<TLibraryItem> m_libraries;
    std::unordered_map<std::string, std::size_t> m_libraryIndex;  // file name → position in m_libraries
};

} // namespace zelicon
