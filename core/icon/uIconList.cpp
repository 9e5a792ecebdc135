/*
 * Keeps icons in one vector of owning pointers, in which position is the icon's index and no entry
 * is null between calls. Icons enter through Add and AddCopies and leave either freed or handed to
 * the caller as owning pointers. Removing duplicates groups icons by a content hash and confirms
 * each match with a full comparison. The list's flag is kept apart from the icons' own flags, and
 * IsModified joins the two.
 */
#include "core/icon/uIconList.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zelicon {

namespace {

// A hash of everything SameAs compares: the image count, each image's size and bytes.
std::size_t iconHash(const TQVIcon &icon)
{
    // Must take in nothing that SameAs ignores, such as the name: equal icons would then land in
    // different groups and both stay. A chance collision costs only one more SameAs call.
    std::size_t hash = std::hash<int>()(icon.ImageCount());
    for (int i = 0; i < icon.ImageCount(); ++i) {
        const ByteView bits = icon.Image(i);
        const std::size_t imageHash = std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char *>(bits.data()), bits.size()));
        // The shifts of the running hash make the order of the images count, as it does in SameAs.
        hash ^= imageHash + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    }
    return hash;
}

} // namespace

TQVIconList::TQVIconList() = default;

TQVIconList::~TQVIconList() { Clear(); }

TQVIconList::TQVIconList(TQVIconList &&other) noexcept
    : m_items(std::move(other.m_items)), m_modified(std::exchange(other.m_modified, false))
{
    other.m_items.clear();
}

TQVIconList &TQVIconList::operator=(TQVIconList &&other) noexcept
{
    if (this != &other) {
        m_items = std::move(other.m_items);
        // Move assignment leaves the source vector's contents unspecified, so it is emptied
        // explicitly.
        other.m_items.clear();
        m_modified = std::exchange(other.m_modified, false);
    }
    return *this;
}

void TQVIconList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

TQVIcon *TQVIconList::Icon(int index)
{
    checkIndex(index);
    return m_items[std::size_t(index)].get();
}

const TQVIcon *TQVIconList::Icon(int index) const
{
    checkIndex(index);
    return m_items[std::size_t(index)].get();
}

void TQVIconList::Add(std::unique_ptr<TQVIcon> icon)
{
    if (!icon)
        return;
    // The loops below dereference icons without a test, which is why a null one is turned away
    // above.
    m_items.push_back(std::move(icon));
    m_modified = true;
}

void TQVIconList::AddCopies(const TQVIconList &other)
{
    // Counted first, so that a list copied into itself is copied once.
    const int count = other.Count();
    for (int i = 0; i < count; ++i) {
        auto copy = std::make_unique<TQVIcon>();
        // Reached by index on each pass, because push_back may reallocate the vector when a list
        // is copied into itself.
        copy->Assign(*other.m_items[std::size_t(i)]);
        m_items.push_back(std::move(copy));
    }
}

// The pointer Take returns is discarded here, which frees the icon.
void TQVIconList::Delete(int index) { Take(index); }

std::unique_ptr<TQVIcon> TQVIconList::Take(int index)
{
    checkIndex(index);
    std::unique_ptr<TQVIcon> icon = std::move(m_items[std::size_t(index)]);
    m_items.erase(m_items.begin() + index);
    m_modified = true;
    return icon;
}

std::vector<std::unique_ptr<TQVIcon>> TQVIconList::TakeMarked(const std::vector<bool> &marked)
{
    if (marked.size() != m_items.size())
        throw std::invalid_argument("The marks do not match the icon list");
    std::vector<std::unique_ptr<TQVIcon>> taken(m_items.size());
    std::size_t kept = 0;
    // Kept icons slide down over the gaps: with marks 0, 1, 0 the third icon moves to slot 1, kept
    // ends at 2 and taken holds only slot 1. Before the first gap an icon is moved onto itself,
    // which a unique_ptr survives.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (marked[i])
            taken[i] = std::move(m_items[i]);
        else
            m_items[kept++] = std::move(m_items[i]);
    }
    // Compared before the resize, after which the two would always be equal.
    if (kept != m_items.size())
        m_modified = true;
    m_items.resize(kept);
    return taken;
}

std::vector<std::unique_ptr<TQVIcon>> TQVIconList::TakeAll()
{
    std::vector<std::unique_ptr<TQVIcon>> taken = std::move(m_items);
    m_items.clear();
    if (!taken.empty())
        m_modified = true;
    return taken;
}

void TQVIconList::Clear()
{
    // Freed from the front, as the list's users expect.
    for (auto &icon : m_items)
        icon.reset();
    m_items.clear();
    m_modified = true;
}

bool TQVIconList::RemoveDuplicates(int &count)
{
    count = 0;
    // Icons are compared only within a group of equal hashes; of equal icons the first in the list stays.
    std::unordered_map<std::size_t, std::vector<const TQVIcon *>> kept;
    kept.reserve(m_items.size());
    std::vector<std::unique_ptr<TQVIcon>> remaining;
    remaining.reserve(m_items.size());
    for (auto &icon : m_items) {
        std::vector<const TQVIcon *> &group = kept[iconHash(*icon)];
        bool duplicate = false;
        for (const TQVIcon *first : group)
            if (first->SameAs(*icon)) {
                duplicate = true;
                break;
            }
        if (duplicate) {
            ++count;
            icon.reset();
            continue;
        }
        // The plain pointer stays valid when ownership moves on the next line, since the icon
        // itself does not move.
        group.push_back(icon.get());
        remaining.push_back(std::move(icon));
    }
    m_items = std::move(remaining);
    if (count > 0)
        m_modified = true;
    return true;
}

void TQVIconList::SetModified(bool modified)
{
    m_modified = modified;
    if (!modified)
        for (auto &icon : m_items)
            icon->SetModified(false);
}

bool TQVIconList::IsModified() const
{
    if (m_modified)
        return true;
    for (const auto &icon : m_items)
        if (icon->Modified())
            return true;
    return false;
}

} // namespace zelicon
