#pragma once
// The decisions of the icon search and its dialogs, without widgets: how the "All" check boxes of the
// search pane are coupled to their items, the colour and size masks the boxes make, the pane's checks
// before a search, the rule by which an icon matches a search, and the folder history of the folder
// choice. Pure functions and value types; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon {
class TQVIcon;
} // namespace zelicon

namespace zelicon::librarian {

// The colour items of the search pane in order (Mono … Windows XP): mask bit and the image bit count.
struct SearchColorItem {
    std::uint8_t mask;
    int bitCount;
};
inline constexpr SearchColorItem kSearchColorItems[] = {
    {0x02, 1}, {0x04, 4}, {0x08, 8}, {0x10, 15}, {0x20, 16}, {0x40, 24}, {0x80, 32},
};
// The square sizes of the size items in order (16 … 128); item i has the mask 0x002 << i.
inline constexpr int kSearchSizes[] = {16, 24, 32, 48, 64, 80, 96, 128};
inline constexpr std::uint8_t kAllColorsMask = 0x01;
inline constexpr std::uint16_t kAllSizesMask = 0x001;
inline constexpr std::uint16_t kOtherSizesMask = 0x200;

// One group of check boxes: the "All" box and its items. Clicking "All" gives every item its state;
// unchecking an item unchecks "All"; checking an item never checks "All".
struct CheckGroup {
    bool all = true;
    std::vector<bool> items;

    void allClicked(bool checked);
    void itemClicked(std::size_t index, bool checked);
    bool anyChecked() const;
};

// Keeps the handlers of a group's boxes from reacting to the changes they make themselves: while one is
// alive, busy() is true.
class CouplingGuard {
public:
    explicit CouplingGuard(bool &flag) : m_flag(flag), m_wasSet(flag) { m_flag = true; }
    ~CouplingGuard() { m_flag = m_wasSet; }
    CouplingGuard(const CouplingGuard &) = delete;
    CouplingGuard &operator=(const CouplingGuard &) = delete;

private:
    bool &m_flag;
    bool m_wasSet;
};

// The masks of the two groups: each checked box adds its value ("All" 0x01 / 0x001). Colour items are
// in kSearchColorItems order; size items are the eight sizes, then "Other sizes".
std::uint8_t colorMaskOf(const CheckGroup &colors);
std::uint16_t sizeMaskOf(const CheckGroup &sizes);

enum class SearchProblem { None, NoKeyword, NoColor, NoSize };
SearchProblem searchProblem(const std::string &keyword, const CheckGroup &colors, const CheckGroup &sizes);
// The English message of a problem (a translation key); empty for None.
const char *searchProblemText(SearchProblem problem);

// A search as the job applies it. The keyword is kept as typed: its blanks count.
struct IconSearch {
    std::string keyword;
    std::uint8_t colorMask = kAllColorsMask;
    std::uint16_t sizeMask = kAllSizesMask;
};

// The three conditions, each on its own so that a name can be tested before the images are looked at.
bool nameMatches(const std::string &iconName, const std::string &keyword);
bool colorsMatch(const TQVIcon &icon, std::uint8_t colorMask);
bool sizesMatch(const TQVIcon &icon, std::uint16_t sizeMask);
bool iconMatches(const TQVIcon &icon, const IconSearch &search);

// The folder history of the folder choice: at most kMaxFolders folders, newest first.
class FolderHistory {
public:
    static constexpr std::size_t kMaxFolders = 10;

    // From the stored entries in order: each trimmed, blanks and repeats dropped.
    void load(const std::vector<std::string> &stored);
    // A folder chosen by browsing: when not yet listed it goes first, the last one dropped when the list
    // was full. Paths compare exactly.
    void browsed(const std::string &folder);
    // The entries to store, at most kMaxFolders of them.
    std::vector<std::string> toStore() const;
    const std::vector<std::string> &folders() const { return m_folders; }
    bool contains(const std::string &folder) const;

private:
    std::vector<std::string> m_folders;
};

} // namespace zelicon::librarian
