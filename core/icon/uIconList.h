#pragma once
// TQVIconList: an owned, ordered list of icons with a modified flag; the document of every icon view and
// the carrier of icons between library files, importers, exporters and the programs.
//
// The list owns its icons. Its own flag is set by Add, Clear, Delete and by RemoveDuplicates when it
// removed something, and cleared only by SetModified(false), which clears every icon's flag too. One
// thread at a time; workers take copies (AddCopies).

#include "core/icon/uIcon.h"

#include <memory>
#include <vector>

namespace zelicon {

class TQVIconList {
public:
    TQVIconList();
    ~TQVIconList();
    TQVIconList(const TQVIconList &) = delete;
    TQVIconList &operator=(const TQVIconList &) = delete;
    // Moving hands every icon over (as a list loaded on a worker is handed to the UI thread); the list
    // moved from is left empty.
    TQVIconList(TQVIconList &&other) noexcept;
    TQVIconList &operator=(TQVIconList &&other) noexcept;

    int Count() const { return static_cast<int>(m_items.size()); }
    // The icon at `index`, still owned by the list; std::out_of_range outside the list.
    TQVIcon *Icon(int index);
    const TQVIcon *Icon(int index) const;

    // Appends the icon, which the list now owns (a null icon is not added); Modified = true.
    void Add(std::unique_ptr<TQVIcon> icon);
    // Appends a copy (TQVIcon::Assign) of each icon of `other`, in order. The list's own flag stays as it
    // is; every copy is modified.
    void AddCopies(const TQVIconList &other);
    // Removes the icon at `index` and frees it (std::out_of_range outside the list); Modified = true.
    void Delete(int index);
    // Removes the icon at `index` and hands it to the caller, who owns it from now on; as Delete otherwise.
    std::unique_ptr<TQVIcon> Take(int index);
    // Removes, in one pass, every icon whose flag in `marked` (one per icon, in list order) is set, and
    // hands them to the caller in their former places (null for the icons that stay); the others keep their
    // order. Modified = true when any went. std::invalid_argument when the flags do not match the list.
    std::vector<std::unique_ptr<TQVIcon>> TakeMarked(const std::vector<bool> &marked);
    // Removes every icon and hands them all to the caller, in order; Modified = true when any went.
    std::vector<std::unique_ptr<TQVIcon>> TakeAll();
    // Frees every icon; Modified = true, also when the list was empty.
    void Clear();
    // Removes every icon that is SameAs an earlier one: of each group of equal icons the first stays and
    // the others keep their order. `count` = how many were removed; always true.
    bool RemoveDuplicates(int &count);

    // false also clears the flag of every icon in the list.
    void SetModified(bool modified);
    // The list's own flag, or any icon's.
    bool IsModified() const;
    // The list's own flag.
    bool Modified() const { return m_modified; }

private:
    void checkIndex(int index) const;

    std::vector<std::unique_ptr<TQVIcon>> m_items;
    bool m_modified = false;
};

} // namespace zelicon
