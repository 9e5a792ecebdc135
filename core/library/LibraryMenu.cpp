#include "core/library/LibraryMenu.h"

#include "core/library/LibraryListFile.h"

#include "base/AtomicFile.h"
#include "base/PathCodec.h"
#include "base/TextUtil.h"

namespace zelicon {

namespace {

// The caption of a library: the last part of its stored path without the extension, blanks kept.
std::string libraryCaption(std::string_view storedPath)
{
    const std::vector<std::string> parts = storedPathParts(storedPath);
    return parts.empty() ? std::string() : fileStem(parts.back());
}

class MenuCollector final : public ListRecordVisitor {
public:
    MenuCollector(LibraryMenuContent &content, std::string_view libraryRoot) : m_content(content), m_root(libraryRoot) {}

    void folderStart(const std::string &name, int depth) override
    {
        m_depths.push_back(depth);
        if (depth > 0)
            m_content.entries.push_back({LibraryMenuEntry::Kind::FolderStart, name, 0});
    }

    void library(const std::string &storedPath, std::int32_t, std::int32_t) override
    {
        m_content.paths.push_back(storedToNative(trimmedView(storedPath), m_root));
        m_content.entries.push_back({LibraryMenuEntry::Kind::Library, libraryCaption(storedPath),
                                     static_cast<int>(m_content.paths.size() - 1)});
    }

    void folderEnd() override
    {
        if (m_depths.empty())
            return;
        if (m_depths.back() > 0)
            m_content.entries.push_back({LibraryMenuEntry::Kind::FolderEnd, {}, 0});
        m_depths.pop_back();
    }

private:
    LibraryMenuContent &m_content;
    std::string_view m_root;
    std::vector<int> m_depths;
};

} // namespace

LibraryMenuContent readLibraryMenu(ByteView listFile, std::string_view libraryRoot)
{
    LibraryMenuContent content;
    MenuCollector collector(content, libraryRoot);
    walkLibraryList(listFile, ListLayout::Counts, collector);
    return content;
}

LibraryMenuContent readLibraryMenuFile(const std::string &listFile, std::string_view libraryRoot)
{
    Bytes data;
    std::string error;
    if (!readWholeFile(listFile, data, error, kMaxLibraryListBytes))
        return {};
    return readLibraryMenu(data, libraryRoot);
}

} // namespace zelicon
