/*
 * Presents an icon list to the grid through entries that borrow each icon by address and carry a
 * selected flag, so the view can be sorted without reordering the list. The list is either set
 * directly, and then deleting, undeleting and renaming happen here, or it belongs to a document,
 * and then those calls go to the document, whose signals bring the entries up to date. The grid
 * speaks in view indices and the document in list positions; the two are matched by icon address.
 * The selected count is stored, not computed on reading, so code that changes entries must adjust
 * it.
 */
#include "uIconView2.h"

#include "librarian/document/LibraryDocument.h"

#include "base/TextUtil.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace zelicon::librarian {

namespace {

constexpr int kOutside = 99999;
constexpr int kRawGap = 5;         // pixels between two images in raw mode
constexpr int kPictureTop = 2;     // the pictures' top below the cell's
constexpr int kCaptionMargin = 5;  // the caption's left and right margin in the cell

// An image's size for the cell sums: an image that failed its check has none.
struct ImageBox {
    int width = 0;
    int height = 0;
    int bitCount = 0;
};

ImageBox imageBox(const TQVIcon &icon, int index)
{
    const qvicon::IconImageEntry *entry = icon.Entry(index);
    if (!entry || entry->Kind == qvicon::BlockKind::Invalid)
        return {};
    return {entry->Width, entry->Height, entry->BitCount};
}

// Raw mode's picture area: every image side by side, kRawGap apart, as tall as the tallest.
void rawPictureSize(const TQVIcon &icon, int &width, int &height)
{
    // Starting at minus one gap cancels the gap added after the last image: widths 16 and 32 give
    // -5 + 21 + 37 = 53. An invalid image adds no width but still its gap. An icon without images
    // yields -5, which the minimum cell width in GetItemSize absorbs.
    width = -kRawGap;
    height = 0;
    for (int i = 0; i < icon.ImageCount(); ++i) {
        const ImageBox box = imageBox(icon, i);
        width += box.width + kRawGap;
        height = std::max(height, box.height);
    }
}

// The first `count` characters of `text`, never splitting a surrogate pair.
QString leadingCharacters(const QString &text, qsizetype count)
{
    // `end` counts UTF-16 units while `taken` counts characters, so a surrogate pair moves `end`
    // by two. For a letter, a pair and a letter, a count of 2 returns three units.
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

qsizetype characterCount(const QString &text)
{
    // Leaving out the low surrogates counts each pair once, the same unit in which
    // leadingCharacters counts.
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

std::uint64_t formatKey(const ImageFormat &format)
{
    // Width lies from bit 32 up, Height in bits 16 to 31 and BitCount in the low 16.
    // RebuildFormats narrows all three to 16 bits first, so they cannot overlap and different
    // formats get different keys.
    return std::uint64_t(format.Width) << 32 | std::uint64_t(format.Height) << 16 | format.BitCount;
}

// Where each icon of a list stands in it: an open-addressing table keyed by the icon's address, built once
// per operation so that finding every selected icon stays linear and touches no icon.
class IconPositions {
public:
    explicit IconPositions(const TQVIconList &list)
    {
        // The table has a power of two of slots, at least 16 and at least twice the number of
        // icons, so some slots stay empty and the probing in find comes to an end. For 100 icons,
        // bits stops at 8: 256 slots and a shift of 56.
        int bits = 4;
        while ((std::size_t(1) << bits) < 2 * std::size_t(list.Count()))
            ++bits;
        m_shift = 64 - bits;
        m_mask = (std::size_t(1) << bits) - 1;
        m_slots.resize(m_mask + 1);
        for (int i = 0; i < list.Count(); ++i) {
            const TQVIcon *icon = list.Icon(i);
            std::size_t at = slotOf(icon);
            // A taken slot sends the icon to the next one, wrapping at the end through the mask;
            // find must probe in the same order.
            while (m_slots[at].icon)
                at = (at + 1) & m_mask;
            m_slots[at] = {icon, i};
        }
    }
    // -1 when the list does not hold the icon.
    int find(const TQVIcon *icon) const
    {
        for (std::size_t at = slotOf(icon);; at = (at + 1) & m_mask) {
            if (m_slots[at].icon == icon)
                return m_slots[at].position;
            if (!m_slots[at].icon)
                return -1;
        }
    }

private:
    // A null icon marks an empty slot.
    struct Slot {
        const TQVIcon *icon = nullptr;
        int position = -1;
    };
    std::size_t slotOf(const TQVIcon *icon) const
    {
        // The multiplication carries the address into the high bits, and the shift keeps just the
        // top ones, so the result is below the number of slots without masking. The address is
        // used as a number and never followed, which lets documentIconsRemoved look up icons that
        // have left the list.
        return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(icon)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 0;
};

// Orders the entries stably by a key taken once from each icon, so that the comparisons touch no icon.
template <typename KeyOf, typename Before>
void sortEntriesByKey(std::vector<ViewEntry> &entries, KeyOf keyOf, Before before)
{
    using Key = decltype(keyOf(std::declval<const TQVIcon &>()));
    std::vector<std::pair<Key, TQVIcon *>> keyed;
    keyed.reserve(entries.size());
    for (const ViewEntry &entry : entries)
        keyed.emplace_back(keyOf(*entry.Icon), entry.Icon);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return before(a.first, b.first); });
    // Only the icon pointers are reordered; the Selected flags stay at their positions. That is
    // right while all flags are equal, as in Sort, which has just rebuilt the entries unselected.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].Icon = keyed[i].second;
}

} // namespace

TVNIconList2::TVNIconList2() = default;
TVNIconList2::~TVNIconList2() = default;

int TVNIconList2::Count() const { return int(m_entries.size()); }
int TVNIconList2::UndeleteCount() const { return UndeleteList().Count(); }

const TQVIconList &TVNIconList2::UndeleteList() const
{
    // With a document set, its undelete list stands in for the one kept here, so the count and the
    // contents come from the same place.
    return m_document ? m_document->undeleteList() : m_undeleteList;
}
int TVNIconList2::SelectedCount() const { return m_selectedCount; }

bool TVNIconList2::GetSelected(int Index) const { return isEntry(Index) && m_entries[std::size_t(Index)].Selected; }

void TVNIconList2::SetSelected(int Index, bool Value)
{
    if (!isEntry(Index))
        return;
    ViewEntry &entry = m_entries[std::size_t(Index)];
    // Setting a flag to the value it already has must not move the count, or m_selectedCount would
    // drift from the flags.
    if (entry.Selected == Value)
        return;
    entry.Selected = Value;
    m_selectedCount += Value ? 1 : -1;
}

void TVNIconList2::GetCaption(int Index, QString &S) const
{
    if (isEntry(Index))
        S = QString::fromStdString(m_entries[std::size_t(Index)].Icon->Name());
}

void TVNIconList2::SetCaption(int Index, const QString &S)
{
    if (!isEntry(Index))
        return;
    if (m_document) {
        // The grid repaints the cell it renamed by itself: the document's word of the change is not its.
        m_renaming = true;
        // The document wants the position in its list, which differs from the view index once the
        // view is sorted. The flag silences documentIconsChanged only for signals that arrive
        // before renameIcon returns.
        m_document->renameIcon(positionOf(Index), S.toStdString());
        m_renaming = false;
    } else {
        m_entries[std::size_t(Index)].Icon->SetName(S.toStdString());
    }
}

// The index must be a valid entry and a list must be set. One lookup simply walks the list;
// operations on many icons build IconPositions instead.
int TVNIconList2::positionOf(int index) const
{
    const TQVIcon *icon = m_entries[std::size_t(index)].Icon;
    for (int i = 0; i < m_iconList->Count(); ++i) {
        if (m_iconList->Icon(i) == icon)
            return i;
    }
    return -1;
}

std::uint8_t TVNIconList2::ViewMode() const { return m_viewMode; }

void TVNIconList2::GetItemSize(int Index, int &CellWidth, int &CellHeight, int &ImageWidth, int &ImageHeight) const
{
    if (!isEntry(Index)) {
        CellWidth = CellHeight = ImageWidth = ImageHeight = kOutside;
        return;
    }
    switch (m_viewMode) {
    case kDesktopMode:
        ImageWidth = 32;
        ImageHeight = 32;
        break;
    case kRawMode:
        // The one mode whose cells vary with the icon; the others give all entries the same size.
        rawPictureSize(*m_entries[std::size_t(Index)].Icon, ImageWidth, ImageHeight);
        break;
    case kSpecificMode:
        ImageWidth = m_customWidth;
        ImageHeight = m_customHeight;
        break;
    default:
        ImageWidth = 53;
        ImageHeight = 32;
        break;
    }
    // A 32 pixel wide picture gives max(72, 72) = 72, the default mode's 53 gives 93, and narrower
    // pictures stay at 72.
    CellWidth = std::max(ImageWidth + 40, 72);
    // The extra 32 pixels hold the margin above the picture, the separator and the caption. With a
    // picture 32 high the cell is 64: the picture fills rows 2 to 33, the separator is at 40 and
    // the caption starts at 42. DrawItem counts its offsets from the cell's bottom, so they must
    // change together with this sum.
    CellHeight = ImageHeight + 32;
}

void TVNIconList2::DrawItem(QPainter &Canvas, TEditPlacement &EditControl, int Index, int Left, int Top,
                            bool IsEditing)
{
    if (!isEntry(Index))
        return;
    const ViewEntry &entry = m_entries[std::size_t(Index)];
    int cellWidth = 0;
    int cellHeight = 0;
    GetCellSize(Index, cellWidth, cellHeight);
    drawPictures(Canvas, *entry.Icon, Left, Top + kPictureTop, cellWidth);
    // The separator leaves out its last pixel, as the caption's frame does.
    Canvas.setPen(QPen(Qt::black, 1));
    const int lineY = Top + cellHeight - 24;
    Canvas.drawLine(Left + kCaptionMargin, lineY, Left + cellWidth - kCaptionMargin - 1, lineY);
    drawCaption(Canvas, EditControl, entry, Left + kCaptionMargin, Top + cellHeight - 22, cellWidth, IsEditing);
}

void TVNIconList2::drawPictures(QPainter &canvas, const TQVIcon &icon, int left, int top, int cellWidth) const
{
    switch (m_viewMode) {
    case kDesktopMode:
        DrawIconImage(canvas, icon, left + (cellWidth - 32) / 2, top, 32, 32, 8, true);
        break;
    case kRawMode:
        drawRawImages(canvas, icon, left, top, cellWidth);
        break;
    case kSpecificMode:
        DrawIconImage(canvas, icon, left + (cellWidth - m_customWidth) / 2, top, m_customWidth, m_customHeight,
                      m_customBitCount, false);
        break;
    default:
        // The pair is centred as if it were 50 pixels wide.
        DrawIconImage(canvas, icon, left + (cellWidth - 50) / 2, top, 16, 16, 8, true);
        // In this mode's 93 pixel cell the small picture starts at 43 / 2 = 21 and the large one
        // at 85 / 2 = 42, which leaves five pixels between them.
        DrawIconImage(canvas, icon, left + (cellWidth - 50 + 42) / 2, top, 32, 32, 8, true);
        break;
    }
}

void TVNIconList2::drawRawImages(QPainter &canvas, const TQVIcon &icon, int left, int top, int cellWidth) const
{
    std::vector<ImageBox> boxes(std::size_t(icon.ImageCount()));
    for (int i = 0; i < icon.ImageCount(); ++i)
        boxes[std::size_t(i)] = imageBox(icon, i);
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices, not images, from lowest to tallest; images of equal height keep the icon's
    // order. Heights 48, 16 and 32 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].height < boxes[b].height; });
    int total = 0;
    int height = 0;
    // The same sum that GetItemSize based the cell width on, so the row is centred with at least
    // 20 pixels free on each side.
    rawPictureSize(icon, total, height);
    int x = left + (cellWidth - total) / 2;
    for (const std::size_t i : order) {
        const ImageBox &box = boxes[i];
        DrawIconImage(canvas, icon, x, top, box.width, box.height, box.bitCount, false);
        x += box.width + kRawGap;
    }
}

void TVNIconList2::drawCaption(QPainter &canvas, TEditPlacement &editControl, const ViewEntry &entry, int x, int y,
                               int cellWidth, bool isEditing) const
{
    if (isEditing) {
        // The frame covers x .. x + cellWidth - 11 and y .. y + 19; the box fills its inside.
        canvas.setPen(QPen(Qt::black, 1));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(x, y, cellWidth - 11, 19);
        editControl.Place(QRect(x + 1, y + 1, cellWidth - 12, 18));
        return;
    }
    QString text = QString::fromStdString(entry.Icon->Name());
    const QFontMetrics metrics(canvas.font());
    const int available = cellWidth - 2 * kCaptionMargin;
    int width = metrics.horizontalAdvance(text);
    // Text wider than the cell keeps the share of its characters that fits on average: 20
    // characters measuring 100 pixels in 62 available keep 62 * 20 / 100 = 12. The product is
    // taken in 64 bits, and width cannot be zero here. As the share is an average, the kept text
    // may be a little narrower or wider than the box.
    if (width > available) {
        // Cut in proportion, without an ellipsis; the text then starts at the margin.
        text = leadingCharacters(text, qsizetype(std::int64_t(available) * characterCount(text) / width));
        width = available;
    }
    const QRect box(x + (available - width) / 2, y, width, metrics.height());
    const bool selected = entry.Selected;
    canvas.fillRect(box, selected ? QGuiApplication::palette().color(QPalette::Highlight) : BackColor);
    canvas.setPen(selected ? QColor(Qt::white) : TextColor);
    canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// Looks for an image of exactly this size and depth. If there is none and AllowBest is false, a
// sky blue block of the requested size takes its place, which is how specific mode shows icons
// lacking the chosen format; with AllowBest the request goes to the icon's Draw all the same.
void TVNIconList2::DrawIconImage(QPainter &Canvas, const TQVIcon &Icon, int X, int Y, int W, int H, int BitCount,
                                 bool AllowBest) const
{
    bool exact = false;
    for (int i = 0; i < Icon.ImageCount() && !exact; ++i) {
        const ImageBox box = imageBox(Icon, i);
        exact = box.width == W && box.height == H && box.bitCount == BitCount;
    }
    const QRect rect(X, Y, W, H);
    if (!exact && !AllowBest) {
        Canvas.fillRect(rect, QColor(kSkyBlue));
        return;
    }
    int width = W;
    int height = H;
    int bitCount = BitCount;
    Icon.Draw(Canvas, rect, width, height, bitCount);
}

void TVNIconList2::SelectAll()
{
    for (ViewEntry &entry : m_entries)
        entry.Selected = true;
    m_selectedCount = Count();
}

void TVNIconList2::ClearSelection()
{
    for (ViewEntry &entry : m_entries)
        entry.Selected = false;
    m_selectedCount = 0;
}

void TVNIconList2::InvertSelection()
{
    for (ViewEntry &entry : m_entries)
        entry.Selected = !entry.Selected;
    // Flipping all flags turns the count into its complement: 3 selected of 10 become 7.
    m_selectedCount = Count() - m_selectedCount;
}

void TVNIconList2::DeleteSelected(bool Discard)
{
    if (m_document) {
        // The entries are not touched here; documentIconsRemoved drops them when the document
        // signals the removal.
        m_document->deleteIcons(GetSelectedIndices(), Discard);
        return;
    }
    // Only the latest deletion can be undone. The earlier one is given up even when nothing is
    // selected now.
    m_undeleteList.Clear();
    if (!m_iconList)
        return;
    // One pass over the entries marks the icons to go, in view order; an icon the list no longer holds
    // ends the walk, and what was marked before it still goes. The list hands the marked icons over in
    // one pass, and the undelete list keeps them themselves rather than copies of them.
    const IconPositions positions(*m_iconList);
    // `marked` is indexed by list position for TakeMarked, while `deleted` keeps the same
    // positions in view order. If the selected entries stand at list positions 4 and 1, marks 1
    // and 4 are set and `deleted` is {4, 1}.
    std::vector<bool> marked(std::size_t(m_iconList->Count()), false);
    std::vector<int> deleted;
    deleted.reserve(std::size_t(m_selectedCount));
    for (const ViewEntry &entry : m_entries) {
        if (!entry.Selected)
            continue;
        const int position = positions.find(entry.Icon);
        // A position met a second time ends the walk as well, so no icon is taken twice.
        if (position < 0 || marked[std::size_t(position)])
            break;
        marked[std::size_t(position)] = true;
        deleted.push_back(position);
    }
    std::size_t removed = 0;
    std::size_t kept = 0;
    for (const ViewEntry &entry : m_entries) {
        // Drops as many selected entries as were marked, which are the same ones because both
        // walks go in view order. Selected entries after the point where the marking stopped
        // remain, still selected and still counted.
        if (entry.Selected && removed < deleted.size())
            ++removed;
        else
            m_entries[kept++] = entry;
    }
    m_entries.resize(kept);
    m_selectedCount -= int(removed);
    if (deleted.empty())
        return;
    std::vector<std::unique_ptr<TQVIcon>> taken = m_iconList->TakeMarked(marked);
    // The discarded icons are freed with `taken` on return; their entries are already gone, so the
    // view keeps no pointer to them.
    if (Discard)
        return;
    // `taken` is indexed by list position, and following `deleted` puts the icons into the
    // undelete list in view order, the order in which Undelete adds them back.
    for (const int position : deleted) {
        std::unique_ptr<TQVIcon> &icon = taken[std::size_t(position)];
        icon->SetModified(true);
        m_undeleteList.Add(std::move(icon));
    }
}

void TVNIconList2::Undelete()
{
    if (m_document) {
        m_document->undelete();
        return;
    }
    if (!m_iconList || m_undeleteList.Count() == 0)
        return;
    std::vector<std::unique_ptr<TQVIcon>> kept = m_undeleteList.TakeAll();
    m_entries.reserve(m_entries.size() + kept.size());
    for (std::unique_ptr<TQVIcon> &icon : kept) {
        m_iconList->Add(std::move(icon));
        // Relies on Add placing the icon at the end of the list. Restored icons thus come last in
        // the view too, unselected, whatever sort was applied before.
        appendEntry(m_iconList->Count() - 1);
    }
}

void TVNIconList2::ClearUndelete()
{
    if (m_document)
        m_document->clearUndelete();
    else
        m_undeleteList.Clear();
}

void TVNIconList2::SetIconList(TQVIconList *List)
{
    if (m_document) {
        // Without this, signals of the former document would go on changing entries that now
        // belong to another list.
        disconnect(m_document, nullptr, this, nullptr);
        m_document = nullptr;
    }
    ClearFormats();
    ClearItems();
    m_undeleteList.Clear();
    // The list is borrowed and must outlive its use here. Null is allowed and leaves an empty
    // view. No signal is raised, so the caller refreshes the grid.
    m_iconList = List;
    if (List)
        AddItems(0, List->Count() - 1);
    RebuildFormats();
}

void TVNIconList2::SetDocument(LibraryDocument *document)
{
    SetIconList(document ? &document->icons() : nullptr);
    // Must follow SetIconList, which resets m_document to null. That call also removes the former
    // connections, so setting the same document twice does not connect it twice.
    m_document = document;
    if (!document)
        return;
    connect(document, &LibraryDocument::opened, this, &TVNIconList2::documentReplaced);
    connect(document, &LibraryDocument::closed, this, &TVNIconList2::documentReplaced);
    connect(document, &LibraryDocument::iconsAdded, this, &TVNIconList2::documentIconsAdded);
    connect(document, &LibraryDocument::iconsRemoved, this, &TVNIconList2::documentIconsRemoved);
    connect(document, &LibraryDocument::iconsChanged, this, &TVNIconList2::documentIconsChanged);
}

void TVNIconList2::documentReplaced()
{
    // The document's list object is the same as before and only its contents are new, so
    // m_iconList stays while the entries and the selection are rebuilt.
    ClearItems();
    m_entries.reserve(std::size_t(m_iconList->Count()));
    AddItems(0, m_iconList->Count() - 1);
    RebuildFormats();
    emit formatsChanged();
    emit changed();
}

void TVNIconList2::documentIconsAdded(int first, int last)
{
    // New icons go to the end of the view, unselected; the existing entries keep their order and
    // selection.
    AddItems(first, last);
    RebuildFormats();
    emit formatsChanged();
    emit changed();
}

void TVNIconList2::documentIconsRemoved()
{
    // The entries of the icons that went are found by address alone: the icons a deletion discarded are
    // freed once the document's signal has returned.
    const IconPositions positions(*m_iconList);
    // The surviving entries close up in place, keeping their order and flags, and the selected
    // count is taken anew from them.
    std::size_t kept = 0;
    int selected = 0;
    for (const ViewEntry &entry : m_entries) {
        if (positions.find(entry.Icon) < 0)
            continue;
        selected += entry.Selected ? 1 : 0;
        m_entries[kept++] = entry;
    }
    m_entries.resize(kept);
    m_selectedCount = selected;
    RebuildFormats();
    emit formatsChanged();
    emit changed();
}

void TVNIconList2::documentIconsChanged()
{
    if (m_renaming)
        return;
    const std::vector<ImageFormat> before = m_formats;
    RebuildFormats();
    // The comparison includes the order of the formats. The `changed` signal goes out either way,
    // since names or pictures may differ while the formats are the same.
    if (m_formats != before)
        emit formatsChanged();
    emit changed();
}

void TVNIconList2::AddItems(int First, int Last)
{
    if (!m_iconList)
        return;
    // Both ends are inclusive and are clamped to the list, so the range 0 to -1 of an empty list
    // adds nothing. Icons already in the view are not detected and would be entered again.
    Last = std::min(Last, m_iconList->Count() - 1);
    for (int i = std::max(First, 0); i <= Last; ++i)
        appendEntry(i);
}

void TVNIconList2::appendEntry(int listIndex) { m_entries.push_back({m_iconList->Icon(listIndex), false}); }

void TVNIconList2::ClearItems()
{
    m_entries.clear();
    m_selectedCount = 0;
}

void TVNIconList2::ClearFormats() { m_formats.clear(); }

void TVNIconList2::RebuildFormats()
{
    ClearFormats();
    if (!m_iconList)
        return;
    // Each format is listed once, in the order of first appearance in the list, not in the view,
    // so sorting leaves the formats as they are.
    std::unordered_set<std::uint64_t> seen;
    for (int i = 0; i < m_iconList->Count(); ++i) {
        const TQVIcon &icon = *m_iconList->Icon(i);
        for (int n = 0; n < icon.ImageCount(); ++n) {
            const qvicon::IconImageEntry *entry = icon.Entry(n);
            // The first missing or invalid image ends the walk through this icon, so images after
            // it contribute no format.
            if (!entry || entry->Kind == qvicon::BlockKind::Invalid)
                break;
            const ImageFormat format {std::uint16_t(entry->Width), std::uint16_t(entry->Height),
                                      std::uint16_t(entry->BitCount)};
            if (seen.insert(formatKey(format)).second)
                m_formats.push_back(format);
        }
    }
}

int TVNIconList2::FormatCount() const { return int(m_formats.size()); }
// An index out of range throws std::out_of_range, unlike Icons, which answers null.
const ImageFormat &TVNIconList2::Formats(int I) const { return m_formats.at(std::size_t(I)); }

TQVIcon *TVNIconList2::Icons(int I) const { return isEntry(I) ? m_entries[std::size_t(I)].Icon : nullptr; }

// Returns list positions in view order: if the view shows list icons 2, 0, 1 and its first and
// last entries are selected, the result is {2, 1}. Entries whose icon the list no longer holds are
// skipped, and the walk goes on.
std::vector<int> TVNIconList2::GetSelectedIndices() const
{
    std::vector<int> indices;
    if (!m_iconList || m_selectedCount == 0)
        return indices;
    const IconPositions positions(*m_iconList);
    indices.reserve(std::size_t(m_selectedCount));
    for (const ViewEntry &entry : m_entries) {
        if (!entry.Selected)
            continue;
        if (const int position = positions.find(entry.Icon); position >= 0)
            indices.push_back(position);
    }
    return indices;
}

void TVNIconList2::SetViewMode(std::uint8_t Mode, std::uint16_t Width, std::uint16_t Height, std::uint16_t BitCount)
{
    // Only stores the mode: no signal goes out, and the entries are not sorted again. The custom
    // values matter in specific mode alone, for sizes, drawing and sort kind 3.
    m_viewMode = Mode;
    m_customWidth = Width;
    m_customHeight = Height;
    m_customBitCount = BitCount;
}

void TVNIconList2::Sort(std::uint8_t Kind)
{
    // The entries are rebuilt from the list first, so the selection is lost and sorts do not build
    // on one another: ties keep list order, and an unknown Kind simply restores list order.
    ClearItems();
    if (!m_iconList)
        return;
    m_entries.reserve(std::size_t(m_iconList->Count()));
    AddItems(0, m_iconList->Count() - 1);
    switch (Kind) {
    case 1:
        // Names folded once compare byte for byte as compareTextAscii compares them.
        sortEntriesByKey(m_entries, [](const TQVIcon &icon) { return upperAscii(icon.Name()); },
                         [](const std::string &a, const std::string &b) { return a < b; });
        break;
    case 2:
        // Icons with the most images come first.
        sortEntriesByKey(m_entries, [](const TQVIcon &icon) { return icon.ImageCount(); },
                         [](int a, int b) { return a > b; });
        break;
    // Brings the icons that have the chosen size and depth to the front, with list order kept
    // among them and among the rest. In other modes the view stays in list order.
    case 3:
        // The size and the depth are two tests: they need not be met by the same image.
        if (m_viewMode == kSpecificMode)
            std::stable_partition(m_entries.begin(), m_entries.end(), [this](const ViewEntry &entry) {
                return entry.Icon->HasImageSize(m_customWidth, m_customHeight) &&
                       entry.Icon->HasBitCount(m_customBitCount);
            });
        break;
    default:
        break;
    }
}

} // namespace zelicon::librarian
