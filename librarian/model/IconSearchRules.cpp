/*
 * Turns the state of the search pane's check boxes into bit masks, names what keeps a search from
 * starting, and tests single icons against a keyword and the masks. The masks from colorMaskOf and
 * sizeMaskOf have the form in which an IconSearch carries them to iconMatches. A separate part
 * keeps a short folder list free of repeats through loading, browsing and storing.
 */
#include "librarian/model/IconSearchRules.h"

#include "base/TextUtil.h"
#include "core/icon/uIcon.h"

#include <algorithm>

namespace zelicon::librarian {

void CheckGroup::allClicked(bool checked)
{
    all = checked;
    std::fill(items.begin(), items.end(), checked);
}

void CheckGroup::itemClicked(std::size_t index, bool checked)
{
    // An index past the items is ignored, and the group stays as it was.
    if (index >= items.size())
        return;
    items[index] = checked;
    if (!checked)
        all = false;
}

bool CheckGroup::anyChecked() const
{
    return all || std::find(items.begin(), items.end(), true) != items.end();
}

std::uint8_t colorMaskOf(const CheckGroup &colors)
{
    // With everything checked the result is 0x01 | 0x02 … 0x80 = 0xFF; colorsMatch looks at 0x01
    // first, so the item bits no longer matter then.
    std::uint8_t mask = colors.all ? kAllColorsMask : 0;
    for (std::size_t i = 0; i < colors.items.size() && i < std::size(kSearchColorItems); ++i) {
        if (colors.items[i])
            mask |= kSearchColorItems[i].mask;
    }
    return mask;
}

std::uint16_t sizeMaskOf(const CheckGroup &sizes)
{
    std::uint16_t mask = sizes.all ? kAllSizesMask : 0;
    // The bound <= lets index 8 through, one past the eight square sizes, because 0x002 << 8 is
    // 0x200, the bit sizesMatch tests as kOtherSizesMask.
    for (std::size_t i = 0; i < sizes.items.size() && i <= std::size(kSearchSizes); ++i) {
        if (sizes.items[i])
            mask |= static_cast<std::uint16_t>(0x002u << i);  // the ninth item is "Other sizes", 0x200
    }
    return mask;
}

SearchProblem searchProblem(const std::string &keyword, const CheckGroup &colors, const CheckGroup &sizes)
{
    // The first problem found wins: keyword, then colour, then size. Trimming serves this test
    // alone and leaves the keyword unchanged.
    if (trimmedView(keyword).empty())
        return SearchProblem::NoKeyword;
    if (!colors.anyChecked())
        return SearchProblem::NoColor;
    if (!sizes.anyChecked())
        return SearchProblem::NoSize;
    return SearchProblem::None;
}

const char *searchProblemText(SearchProblem problem)
{
    switch (problem) {
    case SearchProblem::NoKeyword: return "You must input keyword";
    case SearchProblem::NoColor: return "You must select one color at least";
    case SearchProblem::NoSize: return "You must select one size at least";
    case SearchProblem::None: break;
    }
    return "";
}

// An empty keyword is found at position 0 and so matches every name; searchProblem is what turns a
// blank one away.
bool nameMatches(const std::string &iconName, const std::string &keyword)
{
    // ASCII letters only are folded: other letters must match as they stand.
    return upperAscii(iconName).find(upperAscii(keyword)) != std::string::npos;
}

bool colorsMatch(const TQVIcon &icon, std::uint8_t colorMask)
{
    if (colorMask & kAllColorsMask)
        return true;
    return std::any_of(std::begin(kSearchColorItems), std::end(kSearchColorItems), [&](const SearchColorItem &item) {
        return (colorMask & item.mask) && icon.HasBitCount(item.bitCount);
    });
}

bool sizesMatch(const TQVIcon &icon, std::uint16_t sizeMask)
{
    if (sizeMask & kAllSizesMask)
        return true;
    for (std::size_t i = 0; i < std::size(kSearchSizes); ++i) {
        if ((sizeMask & (0x002u << i)) && icon.HasImageSize(kSearchSizes[i], kSearchSizes[i]))
            return true;
    }
    return (sizeMask & kOtherSizesMask) && icon.HasNonStandardSize();
}

bool iconMatches(const TQVIcon &icon, const IconSearch &search)
{
    return colorsMatch(icon, search.colorMask) && sizesMatch(icon, search.sizeMask)
        && nameMatches(icon.Name(), search.keyword);
}

void FolderHistory::load(const std::vector<std::string> &stored)
{
    m_folders.clear();
    for (const std::string &entry : stored) {
        std::string folder = trimmed(entry);
        if (!folder.empty() && !contains(folder) && m_folders.size() < kMaxFolders)
            m_folders.push_back(std::move(folder));
    }
}

void FolderHistory::browsed(const std::string &folder)
{
    // A listed folder keeps its place instead of moving to the front.
    if (contains(folder))
        return;
    // With ten entries the last one goes first, so the insertion makes ten again.
    if (m_folders.size() >= kMaxFolders)
        m_folders.pop_back();
    m_folders.insert(m_folders.begin(), folder);
}

std::vector<std::string> FolderHistory::toStore() const
{
    std::vector<std::string> stored;
    for (const std::string &folder : m_folders) {
        // browsed() keeps a folder as given, so entries are trimmed here too and those that become
        // empty are left out.
        std::string entry = trimmed(folder);
        if (!entry.empty() && stored.size() < kMaxFolders)
            stored.push_back(std::move(entry));
    }
    return stored;
}

bool FolderHistory::contains(const std::string &folder) const
{
    return std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end();
}

} // namespace zelicon::librarian
