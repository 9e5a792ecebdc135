#pragma once
// What the icon grid shows, without widgets: its option set, the abstract data source TQVImageList2 and the
// placement object through which a source puts the rename box over a caption.
//
// The grid knows nothing of icons: every item's cell size, caption, picture and selected flag come from a
// TQVImageList2 that a concrete source derives from. The grid never owns its source; a source that follows
// what it shows by itself tells the grid by `changed`. UI thread only.

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>

namespace zelicon::librarian {

enum TQVImageListView2Option : std::uint8_t {
    voMultiSelect = 1, // rubber band, Ctrl+click and Shift+click select more than one item
    voReadonly = 2,    // no in-place rename
    voDragEnter = 4,   // a drag that offers no file list is refused on entry
    voDragOut = 8,     // a left press may start dragging the selected items out
    voDragSelect = 16, // while files are dragged over the grid, the item under the pointer becomes the selection
};

// A set of TQVImageListView2Option, stored in one byte.
class TQVImageListView2Options {
public:
    constexpr TQVImageListView2Options() = default;
    constexpr explicit TQVImageListView2Options(std::uint8_t bits) : m_bits(bits) {}
    constexpr TQVImageListView2Options(TQVImageListView2Option option) : m_bits(option) {}

    constexpr bool has(TQVImageListView2Option option) const { return (m_bits & option) != 0; }
    constexpr std::uint8_t bits() const { return m_bits; }
    constexpr TQVImageListView2Options operator|(TQVImageListView2Options other) const
    {
        return TQVImageListView2Options(std::uint8_t(m_bits | other.m_bits));
    }
    constexpr TQVImageListView2Options without(TQVImageListView2Option option) const
    {
        return TQVImageListView2Options(std::uint8_t(m_bits & ~option));
    }
    constexpr bool operator==(const TQVImageListView2Options &) const = default;

private:
    std::uint8_t m_bits = 0;
};

// The options of a new grid: multi-select, drag enter and drag out (13).
inline constexpr TQVImageListView2Options kDefaultGridOptions =
    TQVImageListView2Options(voMultiSelect) | voDragEnter | voDragOut;

// Where DrawItem wants the rename box: the source calls Place with the box's rectangle in the grid's client
// coordinates; the grid moves, shows and focuses its box once painting has ended (a widget must not be
// moved while it is painted).
class TEditPlacement {
public:
    void Place(const QRect &rect)
    {
        m_rect = rect;
        m_placed = true;
    }
    bool isPlaced() const { return m_placed; }
    QRect rect() const { return m_rect; }

private:
    QRect m_rect;
    bool m_placed = false;
};

// The grid's abstract data source. Each virtual operation does nothing in this base: functions answer 0 or
// false and out-parameters are left as they are.
class TQVImageList2 : public QObject {
    Q_OBJECT
public:
    TQVImageList2();
    ~TQVImageList2() override;
    TQVImageList2(const TQVImageList2 &) = delete;
    TQVImageList2 &operator=(const TQVImageList2 &) = delete;

    // Background of the grid and of unselected captions, and the caption text colour derived from it.
    QColor BackColor;
    QColor TextColor;

    // The sixteen operations, in slot order.
    virtual int Count() const;
    virtual int UndeleteCount() const;
    virtual int SelectedCount() const;
    virtual bool GetSelected(int Index) const;
    virtual void SetSelected(int Index, bool Value);
    virtual void GetCaption(int Index, QString &S) const;
    virtual void SetCaption(int Index, const QString &S);
    // 2 lays the grid out in rows of varying width; every other value in fixed columns.
    virtual std::uint8_t ViewMode() const;
    virtual void GetItemSize(int Index, int &CellWidth, int &CellHeight, int &ImageWidth, int &ImageHeight) const;
    // Draws one item with its cell's top left corner at (Left, Top). When IsEditing, the source places
    // EditControl over the caption line instead of drawing the caption.
    virtual void DrawItem(QPainter &Canvas, TEditPlacement &EditControl, int Index, int Left, int Top,
                          bool IsEditing);
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual void InvertSelection();
    virtual void DeleteSelected(bool Discard);
    virtual void Undelete();
    virtual void ClearUndelete();

    // GetItemSize without the picture's size.
    void GetCellSize(int Index, int &CellWidth, int &CellHeight) const;
    // Takes a Windows colour value (0x00BBGGRR); captions are white on colours whose lightness is 50 or
    // less, black on lighter ones.
    void SetBackColor(std::uint32_t Color);

signals:
    // The items, their order, their sizes or their pictures changed by themselves (not by a call of the
    // grid's owner, who refreshes the grid after its own calls): the grid lays out again and repaints.
    void changed();
};

} // namespace zelicon::librarian
