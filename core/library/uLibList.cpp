#include "uLibList.h"

#include "uCommon.h"

#include "base/AppPaths.h"
#include "base/PathCodec.h"
#include "base/RetryOnInterrupt.h"
#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"
#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

} // namespace

bool ReadFixedText(ByteReader &in, std::size_t length, std::size_t keep, std::string &out)
{
    ByteView bytes;
    if (!in.bytes(length, bytes))
        return false;
    const std::string_view raw(reinterpret_cast<const char *>(bytes.data()), std::min(length, keep));
    out = textFromFileBytes(raw.substr(0, raw.find('\0')));
    return true;
}

namespace {

// Copies `from` to `to`, failing when `to` exists; a partial copy is removed.
bool copyExclusive(const std::string &from, const std::string &to)
{
    const UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in)
        return false;
    UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!out)
        return false;
    bool ok = true;
    char buffer[65536];
    while (ok) {
        const ssize_t n = retryOnInterrupt([&] { return ::read(in.get(), buffer, sizeof buffer); });
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = retryOnInterrupt([&] {
                return ::write(out.get(), buffer + done, static_cast<std::size_t>(n - done));
            });
            ok = w > 0;
            done += ok ? w : 0;
        }
    }
    if (!out.close())
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

} // namespace

bool ReadStr(ByteReader &in, std::string &out)
{
    std::uint16_t length = 0;
    return in.u16le(length) && ReadFixedText(in, length, kMaxListStringBytes, out);
}

bool ReadShortStr(ByteReader &in, std::string &out)
{
    std::uint8_t length = 0;
    return in.u8(length) && ReadFixedText(in, length, 255, out);
}

bool ReadInt(ByteReader &in, std::int32_t &out) { return in.i32le(out); }
bool ReadByte(ByteReader &in, std::uint8_t &out) { return in.u8(out); }

void WriteStr(ByteWriter &out, std::string_view text)
{
    const std::string cut = truncatedUtf8(text.substr(0, text.find('\0')), 65535);
    out.u16le(static_cast<std::uint16_t>(cut.size()));
    out.bytes(asBytes(cut));
}

void WriteInt(ByteWriter &out, std::int32_t value) { out.i32le(value); }

std::string LibraryFolder() { return joinPath(AppPaths::dataFolder(), "Library"); }

std::string ResolveLibraryPath(std::string_view path) { return storedToNative(path, LibraryFolder()); }

std::string MakeLibraryPathRelative(std::string_view path) { return nativeToStored(path, LibraryFolder()); }

bool CopyIntoLibraryFolder(const std::string &file, std::string_view subFolder, std::string &newPath)
{
    const std::string library = LibraryFolder();
    const std::string source = trimmed(file);
    if (MakeLibraryPathRelative(source) != source) {  // already below the Library folder
        newPath = source;
        return true;
    }
    // The sub-folder comes from a library's catalogue text: only plain names, never a way out of Library.
    std::string target = library;
    for (const std::string &part : storedPathParts(subFolder)) {
        if (part != "." && part != "..")
            target = joinPath(target, part);
    }
    if (!ForceFolders(target))
        return false;
    const std::string name(fileName(source));
    const std::string_view ext = fileExtension(name);
    const std::string stem = fileStem(name);
    std::string candidate = joinPath(target, name);
    for (int n = 1; pathExists(candidate); ++n)
        candidate = joinPath(target, stem + std::to_string(n) + std::string(ext));
    if (!copyExclusive(source, candidate))
        return false;
    newPath = candidate;
    return true;
}

} // namespace zelicon

// ---- legacy library lists ----------------------------------------------------------------------------

namespace zelicon {

namespace {

std::string folderPath(const std::string &name, const std::string &parentPath)
{
    if (trimmedView(parentPath).empty())
        return "\\";
    if (parentPath == "\\")
        return "\\" + name;
    return parentPath + "\\" + name;
}

// Both list forms drop a library whose name or file name is blank, after its data was read.
bool keepLibrary(TLibraryItem &item)
{
    if (trimmedView(item.LibraryName).empty() || trimmedView(item.LibraryFileName).empty())
        return false;
    item.LibraryFileName = ResolveLibraryPath(item.LibraryFileName);
    return true;
}

// Smallest stream sizes of a library record and of a folder record, which bound what counts can mean.
constexpr std::size_t kMinLibraryBytes = 1 + 1 + 4 + 1;
constexpr std::size_t kMinFolderBytes = 1 + 4 + 1 + 4;
// Each level's path and section hold all the levels above them, so a deep list costs the square of its
// depth; no real tree comes near these.
constexpr std::size_t kMaxFolderDepth = 256;
constexpr std::size_t kMaxFolderPathBytes = 4096;

// Reads a folder's own part of the stream form: libraries, expand flag, and its child count.
bool readFolderBody(ByteReader &in, TFolder &folder, std::uint32_t &childCount)
{
    std::int32_t libraries = 0;
    std::uint8_t expand = 0;
    if (!ReadInt(in, libraries) || !ReadByte(in, expand))
        return false;
    folder.IsExpand = expand != 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::uint32_t>(libraries), in.remaining() / kMinLibraryBytes);
    for (std::size_t i = 0; i < count; ++i) {
        TLibraryItem item;
        std::uint8_t locked = 0;
        if (!ReadShortStr(in, item.LibraryName) || !ReadShortStr(in, item.LibraryFileName) ||
            !ReadInt(in, item.LibraryIconCount) || !ReadByte(in, locked))
            return false;
        item.LibraryLocked = locked != 0;
        if (keepLibrary(item))
            folder.AddLibrary(item);
    }
    std::int32_t folders = 0;
    if (!ReadInt(in, folders))
        return false;
    childCount = static_cast<std::uint32_t>(std::min<std::size_t>(static_cast<std::uint32_t>(folders), in.remaining() / kMinFolderBytes));
    return true;
}

void loadSection(const IniFile &ini, TFolder &folder, std::vector<TFolder *> &pending)
{
    const std::string &section = folder.Section;
    // A count can mean no more entries than the section has keys.
    const auto keyCount = static_cast<std::int32_t>(ini.keys(section).size());
    folder.IsExpand = ini.readBool(section, "IsExpand", true);
    const std::int32_t libraries = std::clamp(ini.readInt(section, "LibraryCount", 0), 0, keyCount);
    for (std::int32_t n = 0; n < libraries; ++n) {
        const std::string i = std::to_string(n);
        TLibraryItem item;
        item.LibraryName = ini.readString(section, "LibraryName" + i);
        item.LibraryFileName = ini.readString(section, "LibraryFileName" + i);
        item.LibraryIconCount = ini.readInt(section, "LibraryIconCount" + i, 0);
        item.LibraryLocked = ini.readBool(section, "LibraryLocked" + i, false);
        if (keepLibrary(item))
            folder.AddLibrary(item);
    }
    const std::int32_t folders = std::clamp(ini.readInt(section, "FolderCount", 0), 0, keyCount);
    for (std::int32_t n = 0; n < folders; ++n) {
        const std::string name = ini.readString(section, "FolderName" + std::to_string(n));
        if (trimmedView(name).empty())
            continue;
        if (section.size() + name.size() + 1 > kMaxFolderPathBytes)
            continue;
        auto child = std::make_unique<TFolder>(name, section);
        TFolder *raw = child.get();
        if (folder.AddFolder(std::move(child)))
            pending.push_back(raw);
    }
}

} // namespace

TFolder::TFolder(std::string name, std::string parentPath)
    : Name(std::move(name)), Path(folderPath(Name, parentPath)), ParentPath(std::move(parentPath)),
      Section(ParentPath + "-" + Name)
{
}

void TFolder::LoadFromIni(const IniFile &ini)
{
    Clear();
    // Each child's section name is longer than its parent's, so the tree is finite; it is walked with a
    // list of its own rather than on the call stack.
    std::vector<TFolder *> pending = {this};
    while (!pending.empty()) {
        TFolder *folder = pending.back();
        pending.pop_back();
        loadSection(ini, *folder, pending);
    }
}

bool TFolder::LoadFromStream(ByteReader &in)
{
    Clear();
    // A folder with a blank or repeated name is read (its subtree follows it in the stream) into a frame
    // that owns it, and freed when its subtree has been read.
    struct Frame {
        TFolder *folder;
        std::uint32_t childrenLeft;
        std::unique_ptr<TFolder> dropped;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{this, 0, nullptr});
    if (!readFolderBody(in, *this, stack.back().childrenLeft))
        return false;
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.childrenLeft == 0) {
            stack.pop_back();
            continue;
        }
        --top.childrenLeft;
        std::string name;
        if (stack.size() > kMaxFolderDepth || !ReadShortStr(in, name) ||
            top.folder->Path.size() + name.size() + 1 > kMaxFolderPathBytes)
            return false;
        auto child = std::make_unique<TFolder>(name, top.folder->Path);
        TFolder *raw = child.get();
        Frame next{raw, 0, nullptr};
        if (trimmedView(name).empty() || top.folder->FindFolder(name))
            next.dropped = std::move(child);
        else
            top.folder->AddFolder(std::move(child));
        if (!readFolderBody(in, *raw, next.childrenLeft))
            return false;
        stack.push_back(std::move(next));
    }
    return true;
}

bool TFolder::AddFolder(std::unique_ptr<TFolder> folder)
{
    if (!folder)
        return false;
    if (FindFolder(folder->Name)) {
        LastError = Translate("The folder already exists");
        return false;
    }
    m_folders.push_back(std::move(folder));
    return true;
}

bool TFolder::AddLibrary(const TLibraryItem &item)
{
    if (FindLibrary(item.LibraryFileName)) {
        LastError = Translate("The library already exists");
        return false;
    }
    m_libraryIndex.emplace(item.LibraryFileName, m_libraries.size());
    m_libraries.push_back(item);
    return true;
}

TFolder *TFolder::Folder(int index) const
{
    return index >= 0 && index < FolderCount() ? m_folders[static_cast<std::size_t>(index)].get() : nullptr;
}

const TLibraryItem *TFolder::Library(int index) const
{
    return index >= 0 && index < LibraryCount() ? &m_libraries[static_cast<std::size_t>(index)] : nullptr;
}

TFolder *TFolder::FindFolder(std::string_view name) const
{
    for (const auto &folder : m_folders) {
        if (sameTextAscii(folder->Name, name))
            return folder.get();
    }
    return nullptr;
}

const TLibraryItem *TFolder::FindLibrary(std::string_view fileName) const
{
    // Native paths compare exactly. Depth first through the children, with a list of our own.
    std::vector<const TFolder *> pending = {this};
    while (!pending.empty()) {
        const TFolder *folder = pending.back();
        pending.pop_back();
        if (const auto found = folder->m_libraryIndex.find(std::string(fileName)); found != folder->m_libraryIndex.end())
            return &folder->m_libraries[found->second];
        for (auto it = folder->m_folders.rbegin(); it != folder->m_folders.rend(); ++it)
            pending.push_back(it->get());
    }
    return nullptr;
}

TFolder::~TFolder() { Clear(); }

void TFolder::Clear()
{
    // Freed level by level rather than recursively, so a deep tree cannot exhaust the call stack.
    std::vector<std::unique_ptr<TFolder>> doomed = std::move(m_folders);
    m_folders.clear();
    m_libraries.clear();
    m_libraryIndex.clear();
    while (!doomed.empty()) {
        std::unique_ptr<TFolder> folder = std::move(doomed.back());
        doomed.pop_back();
        for (auto &child : folder->m_folders)
            doomed.push_back(std::move(child));
        folder->m_folders.clear();
    }
}

} // namespace zelicon
