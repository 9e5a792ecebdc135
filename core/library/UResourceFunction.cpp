#include "UResourceFunction.h"

#include "base/MappedFile.h"
#include "base/TextUtil.h"
#include "qvicon/IcoWrite.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace zelicon {

namespace {

constexpr std::uint16_t kIconType = 3;
constexpr std::uint16_t kGroupType = 14;
constexpr std::uint16_t kNameBlockType = 301;
constexpr std::uint32_t kHighBit = 0x80000000u;

// A hostile file can point many groups at one group directory and every entry of it at one image, so the
// work of a read is capped well above anything a real file needs: the bytes taken (each image also costs
// its bookkeeping) and the group entries looked at.
struct ReadBudget {
    explicit ReadBudget(std::size_t fileSize)
        : bytes(fileSize > (std::size_t(1) << 40) / 16 ? std::size_t(1) << 40
                                                       : std::max(std::size_t(64) << 20, fileSize * 16)),
          entries(std::max<std::size_t>(std::size_t(1) << 20, fileSize / 4))
    {
    }
    // Takes an image of `size` bytes from the budget; false when it is spent.
    bool takeImage(std::size_t size)
    {
        constexpr std::size_t kPerImage = 64;
        if (size > bytes || bytes - size < kPerImage)
            return false;
        bytes -= size + kPerImage;
        return true;
    }
    bool takeEntry() { return entries > 0 && entries-- > 0; }

    std::size_t bytes;
    std::size_t entries;
};

std::uint16_t u16At(ByteView data, std::size_t offset)
{
    ByteReader in(data);
    std::uint16_t v = 0;
    return in.seek(offset) && in.u16le(v) ? v : 0;
}

bool hasSignature(ByteView data, std::size_t offset, std::string_view signature)
{
    return fits(offset, signature.size(), data.size()) &&
           std::memcmp(data.data() + offset, signature.data(), signature.size()) == 0;
}

// ---- PE ----------------------------------------------------------------------------------------------

struct ResourceEntry {
    std::uint32_t name = 0;    // id, or a name offset with the high bit set
    std::uint32_t target = 0;  // data entry offset, or a directory offset with the high bit set

    bool isNamed() const { return (name & kHighBit) != 0; }
    bool isDirectory() const { return (target & kHighBit) != 0; }
    std::uint32_t offset() const { return target & ~kHighBit; }
};

class PeResources {
public:
    PeResources(ByteView file, std::size_t sectionStart, std::uint32_t virtualAddress)
        : m_file(file), m_start(sectionStart), m_virtualAddress(virtualAddress) {}

    // The entries of the directory at `offset` (from the section start). The walk of the type and name
    // levels reads each directory once, so entries pointing back up the tree or at one directory many
    // times cannot make it loop or explode.
    std::vector<ResourceEntry> directory(std::uint32_t offset);
    // The bytes of the data entry reached through the first entry of the language directory `entry` points to.
    std::optional<ByteView> firstLanguageData(const ResourceEntry &entry);
    // Some directory or data the walk reached lay past the end of the file.
    bool damaged() const { return m_damaged; }

private:
    std::optional<ByteView> dataEntry(std::uint32_t offset);
    // False, noting the damage, when [position, position + size) is not all inside the file.
    bool inFile(std::size_t position, std::size_t size);
    // The same for `size` bytes at `offset` from the section start.
    bool inSection(std::uint32_t offset, std::size_t size);

    ByteView m_file;
    std::size_t m_start;
    std::uint32_t m_virtualAddress;
    std::unordered_set<std::uint32_t> m_visited;
    bool m_damaged = false;
};

bool PeResources::inFile(std::size_t position, std::size_t size)
{
    if (fits(position, size, m_file.size()))
        return true;
    m_damaged = true;
    return false;
}

bool PeResources::inSection(std::uint32_t offset, std::size_t size)
{
    return fits(m_start, offset, m_file.size()) ? inFile(m_start + offset, size) : (m_damaged = true, false);
}

std::vector<ResourceEntry> PeResources::directory(std::uint32_t offset)
{
    std::vector<ResourceEntry> entries;
    if (!m_visited.insert(offset).second || !inSection(offset, 16))
        return entries;
    ByteReader in(m_file);
    std::uint16_t named = 0, ids = 0;
    if (!in.seek(m_start + offset) || !in.skip(12) || !in.u16le(named) || !in.u16le(ids))
        return entries;
    const std::size_t stated = std::size_t(named) + ids;
    if (stated > in.remaining() / 8)
        m_damaged = true;
    const std::size_t count = std::min<std::size_t>(stated, in.remaining() / 8);
    entries.resize(count);
    for (ResourceEntry &e : entries)
        in.u32le(e.name), in.u32le(e.target);
    return entries;
}

std::optional<ByteView> PeResources::dataEntry(std::uint32_t offset)
{
    ByteReader in(m_file);
    std::uint32_t address = 0, size = 0;
    if (!inSection(offset, 8) || !in.seek(m_start + offset) ||
        !in.u32le(address) || !in.u32le(size))
        return std::nullopt;
    // File position = section start + address − virtual address, without wrapping either way.
    if (address < m_virtualAddress || !fits(m_start, address - m_virtualAddress, m_file.size())) {
        m_damaged = m_damaged || address >= m_virtualAddress;
        return std::nullopt;
    }
    const std::size_t position = m_start + (address - m_virtualAddress);
    if (!inFile(position, size))
        return std::nullopt;
    return m_file.subspan(position, size);
}

std::optional<ByteView> PeResources::firstLanguageData(const ResourceEntry &entry)
{
    if (!entry.isDirectory() || !inSection(entry.offset(), 16))
        return std::nullopt;
    // Only the first entry of the language directory is read.
    ByteReader in(m_file);
    std::uint16_t named = 0, ids = 0;
    ResourceEntry first;
    if (!in.seek(m_start + entry.offset()) || !in.skip(12) || !in.u16le(named) || !in.u16le(ids) ||
        named + ids == 0 || !inSection(entry.offset() + 16, 8) || !in.u32le(first.name) || !in.u32le(first.target))
        return std::nullopt;
    if (first.isDirectory())
        return std::nullopt;  // the tree is exactly three levels deep
    return dataEntry(first.offset());
}

struct ResourceSection {
    std::size_t start = 0;
    std::uint32_t virtualAddress = 0;
};

ReadResult<ResourceSection> findResourceSection(ByteView file)
{
    if (!hasSignature(file, 0, "MZ"))
        return ReadFailure::notThisFormat(0, kPeNotRecognised);
    ByteReader in(file);
    std::uint32_t headers = 0;
    if (!in.seek(60) || !in.u32le(headers) || !hasSignature(file, headers, std::string_view("PE\0\0", 4)))
        return ReadFailure::notThisFormat(60, kPeNotWin32);
    std::uint16_t sections = 0, optionalSize = 0;
    // The section table follows the optional header, whose size the file states (PE32 and PE32+ alike).
    if (!in.seek(headers + 6) || !in.u16le(sections) || !in.skip(12) || !in.u16le(optionalSize) ||
        !fits(headers, 24 + std::size_t(optionalSize), file.size()))
        return ReadFailure::notThisFormat(headers, kPeNotWin32);
    ByteReader table = in.sub(headers + 24 + optionalSize, std::min<std::size_t>(
        std::size_t(sections) * 40, file.size() - (headers + 24 + optionalSize)));
    static constexpr char kRsrc[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (std::uint16_t i = 0; i < sections; ++i) {
        ByteView name;
        std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
        if (!table.bytes(8, name) || !table.u32le(virtualSize) || !table.u32le(virtualAddress) ||
            !table.u32le(rawSize) || !table.u32le(rawPointer) || !table.skip(16))
            break;
        const std::string_view nameText(reinterpret_cast<const char *>(name.data()), 8);
        if (sameTextAscii(nameText, std::string_view(kRsrc, 8)))
            return ResourceSection{rawPointer, virtualAddress};
    }
    return ReadFailure::corrupt(headers, kPeNoResources);
}

// RT_ICON entries by id; a later entry with the same id replaces an earlier one. One sorted array rather
// than a node per image: a library of many thousand images is looked up without an allocation per image.
class IconEntries {
public:
    // Takes the entries of one RT_ICON directory; named ones are not icons a group can refer to.
    void add(std::vector<ResourceEntry> entries)
    {
        std::erase_if(entries, [](const ResourceEntry &entry) { return entry.isNamed(); });
        if (m_entries.empty())
            m_entries = std::move(entries);
        else
            m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    }
    // Sorts by id, keeping the last entry of each id; called once after the last add.
    void finish()
    {
        const auto byId = [](const ResourceEntry &a, const ResourceEntry &b) { return a.name < b.name; };
        // A library the suite wrote lists its images by id already; any other order costs a sort.
        if (!std::is_sorted(m_entries.begin(), m_entries.end(), byId))
            std::stable_sort(m_entries.begin(), m_entries.end(), byId);
        auto kept = m_entries.begin();
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (kept != m_entries.begin() && std::prev(kept)->name == entry->name)
                *std::prev(kept) = *entry;
            else
                *kept++ = *entry;
        }
        m_entries.erase(kept, m_entries.end());
    }
    const ResourceEntry *find(std::uint32_t id) const
    {
        // Ids numbered from 1 without a gap, as the suite writes them, are found at once.
        if (id >= 1 && id <= m_entries.size() && m_entries[id - 1].name == id)
            return &m_entries[id - 1];
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                            [](const ResourceEntry &entry, std::uint32_t wanted) { return entry.name < wanted; });
        return found != m_entries.end() && found->name == id ? &*found : nullptr;
    }

private:
    std::vector<ResourceEntry> m_entries;
};

struct PeTree {
    IconEntries icons;
    std::vector<ResourceEntry> groups;
    std::optional<ResourceEntry> nameBlock;
};

PeTree walkPeTree(PeResources &resources)
{
    PeTree tree;
    for (const ResourceEntry &type : resources.directory(0)) {
        if (!type.isDirectory() || type.isNamed())
            continue;
        const std::uint32_t id = type.name;
        if (id == kIconType) {
            tree.icons.add(resources.directory(type.offset()));
        } else if (id == kGroupType) {
            std::vector<ResourceEntry> groups = resources.directory(type.offset());
            if (tree.groups.empty())
                tree.groups = std::move(groups);
            else
                tree.groups.insert(tree.groups.end(), groups.begin(), groups.end());
        } else if (id == kNameBlockType) {
            for (const ResourceEntry &entry : resources.directory(type.offset())) {
                if (!entry.isNamed() && !tree.nameBlock)
                    tree.nameBlock = entry;
            }
        }
    }
    tree.icons.finish();
    return tree;
}

ResourceIcon readPeGroup(PeResources &resources, const PeTree &tree, const ResourceEntry &group, ReadBudget &budget)
{
    ResourceIcon icon;
    const std::optional<ByteView> directory = resources.firstLanguageData(group);
    if (!directory)
        return icon;
    const std::size_t count = std::min<std::size_t>(u16At(*directory, 4), directory->size() >= 6 ? (directory->size() - 6) / 14 : 0);
    icon.images.reserve(count);
    for (std::size_t i = 0; i < count && budget.takeEntry(); ++i) {
        const ResourceEntry *found = tree.icons.find(u16At(*directory, 6 + 14 * i + 12));
        if (found == nullptr)
            continue;
        const std::optional<ByteView> image = resources.firstLanguageData(*found);
        if (!image || image->empty() || !budget.takeImage(image->size()))
            continue;
        icon.images.push_back(*image);
    }
    return icon;
}

// ---- NE ----------------------------------------------------------------------------------------------

struct NeRecord {
    std::uint64_t offset = 0;  // in bytes
    std::uint16_t id = 0;
};

struct NeTable {
    std::unordered_map<std::uint16_t, NeRecord> icons;  // by id; the first record of an id wins
    std::vector<NeRecord> groups;
    std::size_t headerOffset = 0;
};

constexpr unsigned kMaxAlignmentShift = 24;

ReadResult<NeTable> readNeTable(ByteView file)
{
    if (!hasSignature(file, 0, "MZ"))
        return ReadFailure::notThisFormat(0);
    ByteReader in(file);
    std::uint32_t header = 0, checksum = 0;
    std::uint16_t resourceTable = 0, shift = 0;
    if (!in.seek(60) || !in.u32le(header) || !hasSignature(file, header, "NE") || !in.seek(header + 8) ||
        !in.u32le(checksum) || checksum != 0 || !in.seek(header + 36) || !in.u16le(resourceTable))
        return ReadFailure::notThisFormat(60);
    NeTable table;
    table.headerOffset = header;
    if (!in.seek(header + std::size_t(resourceTable)) || !in.u16le(shift) || shift > kMaxAlignmentShift)
        return ReadFailure::corrupt(header);
    for (;;) {
        std::uint16_t type = 0, count = 0;
        if (!in.u16le(type) || type == 0 || !in.u16le(count) || !in.skip(4))
            break;
        for (std::uint16_t i = 0; i < count; ++i) {
            std::uint16_t offset = 0, length = 0, flags = 0, id = 0;
            if (!in.u16le(offset) || !in.u16le(length) || !in.u16le(flags) || !in.u16le(id) || !in.skip(4))
                break;
            const NeRecord record{std::uint64_t(offset) << shift, id};
            if (type == 0x8003)
                table.icons.emplace(id, record);
            else if (type == 0x800E)
                table.groups.push_back(record);
        }
        if (in.failed())
            break;
    }
    return table;
}

ResourceIcon readNeGroup(ByteView file, const NeTable &table, const NeRecord &group, ReadBudget &budget,
                         bool &damaged)
{
    ResourceIcon icon;
    if (group.offset >= file.size()) {
        damaged = true;
        return icon;
    }
    const ByteView directory = file.subspan(static_cast<std::size_t>(group.offset));
    const std::size_t stated = u16At(directory, 4);
    const std::size_t count = std::min<std::size_t>(stated, directory.size() >= 6 ? (directory.size() - 6) / 14 : 0);
    damaged = damaged || count < stated;
    icon.images.reserve(count);
    for (std::size_t i = 0; i < count && budget.takeEntry(); ++i) {
        ByteReader entry = ByteReader(directory).sub(6 + 14 * i, 14);
        std::uint32_t size = 0;
        std::uint16_t id = 0;
        if (!entry.skip(8) || !entry.u32le(size) || !entry.u16le(id))
            continue;
        const auto record = table.icons.find(static_cast<std::uint16_t>(id + 0x8000));
        if (record == table.icons.end() || size == 0)
            continue;
        if (!fits(record->second.offset, size, file.size())) {
            damaged = true;
            continue;
        }
        if (!budget.takeImage(size))
            continue;
        icon.images.push_back(file.subspan(static_cast<std::size_t>(record->second.offset), size));
    }
    return icon;
}

// The resident-name table as a name block: its strings with the ordinal after each one skipped.
std::optional<Bytes> residentNames(ByteView file, std::size_t header)
{
    const std::uint16_t table = u16At(file, header + 38);
    if (table == 0)
        return std::nullopt;
    ByteReader in(file);
    if (!in.seek(header + table))
        return std::nullopt;
    ByteWriter block;
    std::uint8_t length = 0;
    ByteView text;
    while (in.u8(length) && length != 0 && in.bytes(length, text) && in.skip(2)) {
        block.u8(length);
        block.bytes(text);
    }
    block.u8(0);
    return block.take();
}

std::string stringOf(ByteView bytes)
{
    const std::string_view raw(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return std::string(raw.substr(0, raw.find('\0')));
}

void appendShortString(ByteWriter &out, std::string_view text)
{
    const std::string cut = truncatedUtf8(text, 255);
    out.u8(static_cast<std::uint8_t>(cut.size()));
    out.bytes(asBytes(cut));
}

} // namespace

ReadResult<ExecutableIcons> readPeIcons(ByteView file, ReadDepth depth, const GroupFilter &wanted)
{
    const ReadResult<ResourceSection> section = findResourceSection(file);
    if (!section)
        return section.failure();
    PeResources resources(file, section->start, section->virtualAddress);
    const PeTree tree = walkPeTree(resources);
    ExecutableIcons result;
    result.groupCount = tree.groups.size();
    if (depth == ReadDepth::CountGroups)
        return result;
    // The name block first: a search decides by the names which groups it needs.
    if (tree.nameBlock) {
        if (const std::optional<ByteView> block = resources.firstLanguageData(*tree.nameBlock))
            result.nameBlock = Bytes(block->begin(), block->end());
    }
    if (depth == ReadDepth::NameBlock)
        return result;
    ReadBudget budget(file.size());
    result.icons.reserve(tree.groups.size());
    for (std::size_t index = 0; index < tree.groups.size(); ++index) {
        if (wanted && !wanted(index))
            continue;
        ResourceIcon icon = readPeGroup(resources, tree, tree.groups[index], budget);
        icon.groupIndex = index;
        if (!icon.images.empty())
            result.icons.push_back(std::move(icon));
    }
    result.damaged = resources.damaged();
    return result;
}

ReadResult<ExecutableIcons> readNeIcons(ByteView file, ReadDepth depth)
{
    const ReadResult<NeTable> table = readNeTable(file);
    if (!table)
        return table.failure();
    ExecutableIcons result;
    result.groupCount = table->groups.size();
    if (depth == ReadDepth::CountGroups)
        return result;
    if (depth == ReadDepth::NameBlock) {
        result.nameBlock = residentNames(file, table->headerOffset);
        return result;
    }
    ReadBudget budget(file.size());
    for (std::size_t index = 0; index < table->groups.size(); ++index) {
        ResourceIcon icon = readNeGroup(file, table.value(), table->groups[index], budget, result.damaged);
        icon.groupIndex = index;
        if (!icon.images.empty())
            result.icons.push_back(std::move(icon));
    }
    result.nameBlock = residentNames(file, table->headerOffset);
    return result;
}

ReadResult<ExecutableIcons> readExecutableIcons(ByteView file, std::string &peFailure)
{
    ReadResult<ExecutableIcons> pe = readPeIcons(file);
    if (pe)
        return pe;
    peFailure = pe.failure().message;
    return readNeIcons(file);
}

std::size_t countIconGroups(ByteView file)
{
    if (const auto pe = readPeIcons(file, ReadDepth::CountGroups))
        return pe->groupCount;
    if (const auto ne = readNeIcons(file, ReadDepth::CountGroups))
        return ne->groupCount;
    return 0;
}

std::size_t countIconGroupsInFile(const std::string &path)
{
    MappedFile file;
    std::string error;
    return file.map(path, error) ? countIconGroups(file.bytes()) : 0;
}

NameBlock parseNameBlock(ByteView block, std::size_t iconCount)
{
    NameBlock result;
    ByteReader in(block);
    bool seenTag = false;
    bool catalogueNext = false;
    std::uint8_t length = 0;
    ByteView bytes;
    while (in.u8(length) && length != 0 && in.bytes(length, bytes)) {
        const std::string text = stringOf(bytes);
        if (catalogueNext) {
            result.catalogue = textFromFileBytes(text);
            catalogueNext = false;
        } else if (!seenTag) {
            seenTag = sameTextAscii(text, "ICL");
        } else if (sameTextAscii(text, "QRZCAT:")) {
            catalogueNext = true;
        } else if (result.names.size() < iconCount) {
            result.names.push_back(textFromFileBytes(text));
        }
    }
    return result;
}

Bytes buildNameBlock(const std::vector<LibraryIcon> &icons, const std::string &catalogue)
{
    ByteWriter out;
    appendShortString(out, "ICL");
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const std::string name = trimmed(icons[i].name);
        appendShortString(out, name.empty() ? "Icon " + std::to_string(i + 1) : name);
    }
    // A catalogue longer than a string can hold is left out: cut, it would name another folder.
    if (!trimmedView(catalogue).empty() && catalogue.size() <= 255) {
        appendShortString(out, "QRZCAT:");
        appendShortString(out, catalogue);
    }
    out.u8(0);
    return out.take();
}

namespace {

void writeDirectoryHeader(ByteWriter &out, std::uint32_t dayCount, std::uint16_t idEntries)
{
    out.u32le(0);
    out.u32le(dayCount);
    out.u16le(0);
    out.u16le(0);
    out.u16le(0);
    out.u16le(idEntries);
}

void writeGroupDirectory(ByteWriter &out, const LibraryIcon &icon, std::uint32_t &nextId)
{
    out.u16le(0);
    out.u16le(1);
    out.u16le(static_cast<std::uint16_t>(icon.images.size()));
    for (const LibraryImage &image : icon.images) {
        qvicon::WriteIconDirFields(out, image.width, image.height, static_cast<std::uint16_t>(image.planes),
                                   static_cast<std::uint16_t>(image.bitCount), static_cast<std::uint32_t>(image.block.size()));
        out.u16le(static_cast<std::uint16_t>(nextId++));
    }
}

} // namespace

LibraryFileParts buildLibraryFileParts(const std::vector<LibraryIcon> &icons, const std::string &catalogue,
                                       std::uint32_t dayCount)
{
    constexpr std::uint32_t kSectionStart = 352;
    const Bytes names = buildNameBlock(icons, catalogue);
    const std::uint32_t n = static_cast<std::uint32_t>(icons.size());
    std::uint32_t q = 0;
    std::uint64_t imageBytes = 0;
    for (const LibraryIcon &icon : icons) {
        q += static_cast<std::uint32_t>(icon.images.size());
        for (const LibraryImage &image : icon.images)
            imageBytes += image.block.size();
    }
    const std::uint32_t s = n + q + 1;
    const std::uint32_t l3 = 88 + 8 * s, de = 88 + 32 * s, im = 88 + 48 * s;
    const auto raw = static_cast<std::uint32_t>(im + imageBytes + 6 * n + 14 * q + names.size());
    const std::uint32_t padded = (raw + 15) & ~15u;

    ByteWriter out;
    out.reserve(kSectionStart + im);
    // DOS header, NT headers, section header.
    out.bytes(asBytes("MZ", 2));
    out.zeros(58);
    out.u32le(64);
    out.bytes(asBytes("PE\0\0", 4));
    out.u16le(0x014C);
    out.u16le(1);
    out.u32le(dayCount);
    out.zeros(8);
    out.u16le(224);
    out.u16le(0x010F);
    out.u16le(0x010B);
    out.u8(6);
    out.u8(0);
    out.u32le(0);
    out.u32le(padded);
    out.zeros(8);
    out.u32le(kSectionStart);
    out.u32le(kSectionStart);
    out.u32le(0x00400000);
    out.u32le(16);
    out.u32le(16);
    out.u16le(4);
    out.zeros(14);
    out.u32le(kSectionStart + padded);
    out.u32le(kSectionStart);
    out.u32le(0);
    out.u16le(2);
    out.u16le(0);
    for (std::uint32_t v : {0x100000u, 0x1000u, 0x100000u, 0x1000u})
        out.u32le(v);
    out.u32le(0);
    out.u32le(16);
    for (int i = 0; i < 16; ++i) {
        out.u32le(i == 2 ? kSectionStart : 0);
        out.u32le(i == 2 ? raw : 0);
    }
    out.bytes(asBytes(".rsrc\0\0\0", 8));
    out.u32le(raw);
    out.u32le(kSectionStart);
    out.u32le(padded);
    out.u32le(kSectionStart);
    out.zeros(12);
    out.u32le(0x40000040);

    // Type directories.
    writeDirectoryHeader(out, dayCount, 3);
    out.u32le(kIconType), out.u32le(kHighBit | 40);
    out.u32le(kGroupType), out.u32le(kHighBit | (56 + 8 * q));
    out.u32le(kNameBlockType), out.u32le(kHighBit | (72 + 8 * (n + q)));
    writeDirectoryHeader(out, dayCount, static_cast<std::uint16_t>(q));
    for (std::uint32_t id = 1; id <= q; ++id)
        out.u32le(id), out.u32le(kHighBit | (l3 + 24 * (id - 1)));
    writeDirectoryHeader(out, dayCount, static_cast<std::uint16_t>(n));
    for (std::uint32_t id = 1; id <= n; ++id)
        out.u32le(id), out.u32le(kHighBit | (l3 + 24 * (q + id - 1)));
    writeDirectoryHeader(out, dayCount, 1);
    out.u32le(1), out.u32le(kHighBit | (l3 + 24 * (q + n)));
    // Language directories, then data entries: images, groups, name block.
    for (std::uint32_t k = 0; k < s; ++k) {
        writeDirectoryHeader(out, dayCount, 1);
        out.u32le(0), out.u32le(de + 16 * k);
    }
    std::uint32_t address = kSectionStart + im;
    auto dataEntry = [&](std::uint32_t size) {
        out.u32le(address), out.u32le(size), out.u32le(0), out.u32le(0);
        address += size;
    };
    for (const LibraryIcon &icon : icons)
        for (const LibraryImage &image : icon.images)
            dataEntry(static_cast<std::uint32_t>(image.block.size()));
    for (const LibraryIcon &icon : icons)
        dataEntry(static_cast<std::uint32_t>(6 + 14 * icon.images.size()));
    dataEntry(static_cast<std::uint32_t>(names.size()));
    LibraryFileParts parts;
    parts.head = out.take();
    // Data: the image blocks go between the two parts, then the group directories and the name block.
    ByteWriter tail;
    tail.reserve(std::size_t(6) * n + std::size_t(14) * q + names.size() + 16);
    std::uint32_t nextId = 1;
    for (const LibraryIcon &icon : icons)
        writeGroupDirectory(tail, icon, nextId);
    tail.bytes(names);
    // The padding repeats the start of the last directory header written.
    ByteWriter lastHeader;
    writeDirectoryHeader(lastHeader, dayCount, 1);
    tail.bytes(lastHeader.view().first(padded - raw));
    parts.tail = tail.take();
    return parts;
}

std::vector<ByteView> libraryFileViews(const LibraryFileParts &parts, const std::vector<LibraryIcon> &icons)
{
    std::vector<ByteView> views;
    views.push_back(parts.head);
    for (const LibraryIcon &icon : icons)
        for (const LibraryImage &image : icon.images)
            views.push_back(image.block);
    views.push_back(parts.tail);
    return views;
}

Bytes buildLibraryFile(const std::vector<LibraryIcon> &icons, const std::string &catalogue, std::uint32_t dayCount)
{
    const LibraryFileParts parts = buildLibraryFileParts(icons, catalogue, dayCount);
    Bytes file;
    for (const ByteView view : libraryFileViews(parts, icons))
        file.insert(file.end(), view.begin(), view.end());
    return file;
}

std::uint32_t dayCountToday()
{
    using namespace std::chrono;
    const auto days = floor<std::chrono::days>(system_clock::now()).time_since_epoch().count();
    constexpr std::int64_t kDayCountOf1970 = 719163;  // 1 January 1970 in the same count
    return static_cast<std::uint32_t>(days + kDayCountOf1970);
}

} // namespace zelicon
