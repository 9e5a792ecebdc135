/*
 * Reads and writes the library list as a flat stream of records. Walk keeps the folders still open
 * on a stack of its own instead of recursing: run() looks at the innermost one and either opens
 * its next sub-folder or reads its libraries and closes it. The writer only appends fields, so the
 * caller must keep the counts and the order right.
 */
#include "LibraryListFile.h"

#include "uLibList.h"

#include "base/TextUtil.h"

#include <vector>

namespace zelicon {

namespace {

// One open folder record: how many of its sub-folders are still to come (its libraries follow them).
struct OpenFolder {
    std::uint32_t foldersLeft = 0;
};

// A plain cast would turn -1 into 4294967295 records; here it gives 0.
std::uint32_t countOf(std::int32_t stored) { return stored > 0 ? static_cast<std::uint32_t>(stored) : 0; }

class Walk {
public:
    Walk(ByteReader &in, ListLayout layout, ListRecordVisitor &visitor) : m_in(in), m_layout(layout), m_visitor(visitor) {}
    ~Walk()
    {
        // After a complete read the stack is empty; after an early stop this closes the folders
        // still open.
        for (std::size_t i = 0; i < m_open.size(); ++i)
            m_visitor.folderEnd();
    }

    // Reads a folder's name and sub-folder count, and opens it.
    bool startFolder()
    {
        std::string name;
        std::int32_t folders = 0;
        // The stack size is the new folder's depth, so depth 256 still passes and 257 fails. The
        // visitor hears nothing of a folder refused here.
        if (static_cast<int>(m_open.size()) > kMaxListDepth || !ReadStr(m_in, name) || trimmedView(name).empty())
            return false;
        m_visitor.folderStart(name, static_cast<int>(m_open.size()));
        // Pushed before the count is read, so that the destructor closes the folder if the data
        // ends there.
        m_open.push_back(OpenFolder{});
        if (!ReadInt(m_in, folders))
            return false;
        m_open.back().foldersLeft = countOf(folders);
        return true;
    }

    // Reads the library records that close the innermost folder, and closes it.
    bool finishFolder()
    {
        std::int32_t libraries = 0;
        if (!ReadInt(m_in, libraries))
            return false;
        // A huge count is read record by record until the data ends; nothing is allocated for it.
        for (std::uint32_t i = 0, n = countOf(libraries); i < n; ++i) {
            if (!readLibrary())
                return false;
        }
        m_open.pop_back();
        m_visitor.folderEnd();
        return true;
    }

    bool run()
    {
        if (!startFolder())
            return false;
        while (!m_open.empty()) {
            OpenFolder &top = m_open.back();
            if (top.foldersLeft > 0) {
                // Counted down before startFolder(), whose push_back may move the stack's storage
                // and leave `top` dangling.
                --top.foldersLeft;
                if (!startFolder())
                    return false;
            } else if (!finishFolder()) {
                return false;
            }
        }
        return true;
    }

private:
    bool readLibrary()
    {
        std::string path;
        std::int32_t icons = 0, opens = 0;
        if (!ReadStr(m_in, path) || trimmedView(path).empty())
            return false;
        // In the path-only layout nothing is read here and both counts stay 0.
        if (m_layout == ListLayout::Counts && (!ReadInt(m_in, icons) || !ReadInt(m_in, opens)))
            return false;
        m_visitor.library(path, icons, opens);
        return true;
    }

    ByteReader &m_in;
    ListLayout m_layout;
    ListRecordVisitor &m_visitor;
    std::vector<OpenFolder> m_open;
};

} // namespace

bool walkLibraryList(ByteView data, ListLayout layout, ListRecordVisitor &visitor)
{
    ByteReader in(data);
    std::int32_t nodeCount = 0;
    // Read only to get past it; the walk goes by the counts in the folder records.
    if (!ReadInt(in, nodeCount))
        return false;
    Walk walk(in, layout, visitor);
    return walk.run();
}

LibraryListWriter::LibraryListWriter(std::int32_t nodeCount) { WriteInt(m_out, nodeCount); }

void LibraryListWriter::folderStart(std::string_view name, std::int32_t folderCount)
{
    WriteStr(m_out, name);
    WriteInt(m_out, folderCount);
}

// Due once the sub-folder records are written, also when the count is 0, because finishFolder()
// reads it for every folder.
void LibraryListWriter::libraries(std::int32_t libraryCount) { WriteInt(m_out, libraryCount); }

void LibraryListWriter::library(std::string_view storedPath, std::int32_t iconCount, std::int32_t openCount)
{
    WriteStr(m_out, storedPath);
    WriteInt(m_out, iconCount);
    WriteInt(m_out, openCount);
}

} // namespace zelicon
