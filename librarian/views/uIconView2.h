#pragma once
// TVNIconList2: the icon grid's data source over a TQVIconList. It keeps its own ordered view entries, one
// per icon with a selected flag, so that the view sorts without reordering the icon list; it sizes and
// draws each cell in one of four view modes, and collects the distinct image formats of the list for the
// Specific view mode.
//
// Over a document (SetDocument) it is order and selection over the document's icons: it follows the
// document's signals by itself, tells its grid by `changed` and the formats' reader by `formatsChanged`,
// and its rename, delete and undelete ask the document, which alone changes the icons and keeps the
// undelete list. Over a plain list (SetIconList), such as the favourites or a dialog's icons, the list is
// borrowed: its owner calls AddItems or Sort after changing it and refreshes the grid, and the source
// renames, deletes and restores icons of that list itself, keeping its own undelete list (the icons the
// last deletion kept, taken out of the list).
//
// UI thread only; the gallery worker reads icons through Icons.

#include "ImageList2.h"

#include "core/icon/uIconList.h"

#include <QPointer>

#include <cstdint>
#include <vector>

namespace zelicon::librarian {

class LibraryDocument;

struct ViewEntry {
    TQVIcon *Icon = nullptr; // borrowed from the icon list
    bool Selected = false;
};

struct ImageFormat {
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint16_t BitCount = 0;
    bool operator==(const ImageFormat &) const = default;
};

// The sky blue that stands in for a picture the icon lacks.
inline constexpr QRgb kSkyBlue = qRgb(166, 202, 240);

class TVNIconList2 : public TQVImageList2 {
    Q_OBJECT
public:
    // Mode 0 one 32 x 32 picture, 1 (and any value but 0, 2, 3) a 16 x 16 and a 32 x 32 picture, 2 every
    // image at its own size in a flow layout, 3 only the custom format.
    static constexpr std::uint8_t kDesktopMode = 0;
    static constexpr std::uint8_t kWindowsMode = 1;
    static constexpr std::uint8_t kRawMode = 2;
    static constexpr std::uint8_t kSpecificMode = 3;

    TVNIconList2();
    ~TVNIconList2() override;

    TQVIconList *IconList() const { return m_iconList; }
    // The document's undelete list when one is followed, else the source's own.
    const TQVIconList &UndeleteList() const;
    std::uint16_t CustomWidth() const { return m_customWidth; }
    std::uint16_t CustomHeight() const { return m_customHeight; }
    std::uint16_t CustomBitCount() const { return m_customBitCount; }
    const std::vector<ViewEntry> &Entries() const { return m_entries; }
    const std::vector<ImageFormat> &FormatList() const { return m_formats; }

    int Count() const override;
    int UndeleteCount() const override;
    int SelectedCount() const override;
    bool GetSelected(int Index) const override;
    void SetSelected(int Index, bool Value) override;
    void GetCaption(int Index, QString &S) const override;
    // The icon's name := S, cut to 255 bytes (by the document when one is followed); the icon is marked
    // modified.
    void SetCaption(int Index, const QString &S) override;
    std::uint8_t ViewMode() const override;
    // 99999 for all four outside the entries.
    void GetItemSize(int Index, int &CellWidth, int &CellHeight, int &ImageWidth, int &ImageHeight) const override;
    void DrawItem(QPainter &Canvas, TEditPlacement &EditControl, int Index, int Left, int Top, bool IsEditing) override;
    void SelectAll() override;
    void ClearSelection() override;
    void InvertSelection() override;
    // Deletes the icons of the selected entries from the icon list, in one pass. The undelete list is
    // emptied; unless Discard, it then keeps the deleted icons (marked modified) in view order. Following a
    // document, the document deletes them (LibraryDocument::deleteIcons).
    void DeleteSelected(bool Discard) override;
    // Moves the kept icons back to the end of the icon list, each with an unselected entry at the end;
    // the undelete list is then empty. Following a document, the document moves them back.
    void Undelete() override;
    void ClearUndelete() override;

    // Entries for the whole list, its formats; the undelete list and the selection are emptied. A
    // document followed is let go of.
    void SetIconList(TQVIconList *List);
    // Entries for the whole of `document`'s list, as SetIconList, and from then on the entries follow the
    // document: its opened and closed start them anew (list order, nothing selected), icons added get
    // unselected entries at the end, icons removed lose theirs (the others keep their order and
    // selection), and each change collects the formats again. Null lets go of the document.
    void SetDocument(LibraryDocument *document);
    // An unselected entry at the end for each icon First..Last that the icon list holds.
    void AddItems(int First, int Last);
    void ClearItems();
    void ClearFormats();
    // The distinct (width, height, bit count) of the list's images, in order of first appearance; an
    // image that failed its check ends its icon's walk.
    void RebuildFormats();
    int FormatCount() const;
    const ImageFormat &Formats(int I) const;
    // The icon of entry I; null outside the entries.
    TQVIcon *Icons(int I) const;
    // For the selected entries in view order, the position of each one's icon in the icon list; an icon no
    // longer in the list is left out.
    std::vector<int> GetSelectedIndices() const;
    // The view mode and the custom format of mode 3 and sort kind 3. The owner refreshes the grid.
    void SetViewMode(std::uint8_t Mode, std::uint16_t Width, std::uint16_t Height, std::uint16_t BitCount);
    // Rebuilds the entries, unselected, in an order of the list: 0 list order, 1 by name ignoring ASCII
    // case, 2 by image count (most first), 3 (in mode 3 only) icons holding an image of the custom size and
    // one of the custom depth first; each stable. Any other kind keeps list order.
    void Sort(std::uint8_t Kind);

    // Draws the icon's image of exactly W x H at BitCount (or, with AllowBest, the one the icon picks when it
    // has none) stretched into (X, Y, W, H); fills that rectangle with sky blue otherwise.
    void DrawIconImage(QPainter &Canvas, const TQVIcon &Icon, int X, int Y, int W, int H, int BitCount,
                       bool AllowBest) const;

signals:
    // Following a document: the formats were collected anew after icons came or went, or after an edit of
    // icons changed them.
    void formatsChanged();

private:
    // Following the document.
    void documentReplaced();
    void documentIconsAdded(int first, int last);
    void documentIconsRemoved();
    void documentIconsChanged();
    // The position of entry `index`'s icon in the icon list; -1 when the list does not hold it.
    int positionOf(int index) const;
    bool isEntry(int index) const { return index >= 0 && index < Count(); }
    void drawPictures(QPainter &canvas, const TQVIcon &icon, int left, int top, int cellWidth) const;
    void drawRawImages(QPainter &canvas, const TQVIcon &icon, int left, int top, int cellWidth) const;
    void drawCaption(QPainter &canvas, TEditPlacement &editControl, const ViewEntry &entry, int x, int y,
                     int cellWidth, bool isEditing) const;
    void appendEntry(int listIndex);

    TQVIconList *m_iconList = nullptr;
    QPointer<LibraryDocument> m_document;
    // SetCaption is renaming through the document.
    bool m_renaming = false;
    TQVIconList m_undeleteList;
    std::uint8_t m_viewMode = kWindowsMode;
    std::uint16_t m_customWidth = 0;
    std::uint16_t m_customHeight = 0;
    std::uint16_t m_customBitCount = 0;
    int m_selectedCount = 0;
    std::vector<ViewEntry> m_entries;
    std::vector<ImageFormat> m_formats;
};

} // namespace zelicon::librarian
