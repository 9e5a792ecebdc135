/*
 * Supplies the inert defaults that a concrete source overrides, so a source that overrides nothing
 * shows an empty grid. Two helpers hold the real logic: GetCellSize goes through the virtual
 * GetItemSize, and SetBackColor sets both colours together.
 */
#include "ImageList2.h"

#include "core/bitmap/uBitmap.h"
#include "uQVGraphics.h"

namespace zelicon::librarian {

// Going through SetBackColor rather than assigning BackColor gives TextColor its matching value
// too.
TQVImageList2::TQVImageList2() { SetBackColor(0xFFFFFF); }
TQVImageList2::~TQVImageList2() = default;

int TQVImageList2::Count() const { return 0; }
int TQVImageList2::UndeleteCount() const { return 0; }
int TQVImageList2::SelectedCount() const { return 0; }
bool TQVImageList2::GetSelected(int) const { return false; }
void TQVImageList2::SetSelected(int, bool) {}
void TQVImageList2::GetCaption(int, QString &) const {}
void TQVImageList2::SetCaption(int, const QString &) {}
std::uint8_t TQVImageList2::ViewMode() const { return 0; }
void TQVImageList2::GetItemSize(int, int &, int &, int &, int &) const {}
void TQVImageList2::DrawItem(QPainter &, TEditPlacement &, int, int, int, bool) {}
void TQVImageList2::SelectAll() {}
void TQVImageList2::ClearSelection() {}
void TQVImageList2::InvertSelection() {}
void TQVImageList2::DeleteSelected(bool) {}
void TQVImageList2::Undelete() {}
void TQVImageList2::ClearUndelete() {}

void TQVImageList2::GetCellSize(int Index, int &CellWidth, int &CellHeight) const
{
    // A start value for sources whose GetItemSize leaves its out-parameters alone; CellWidth and
    // CellHeight get none here, so callers must initialize their own.
    int imageWidth = 0;
    int imageHeight = 0;
    GetItemSize(Index, CellWidth, CellHeight, imageWidth, imageHeight);
}

void TQVImageList2::SetBackColor(std::uint32_t Color)
{
    const Rgb rgb = rgbFromWindowsColour(Color);
    BackColor = QColor::fromRgb(rgb);
    int h = 0;
    int s = 0;
    int l = 0;
    RGBToHSL(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF), h, s, l);
    TextColor = l <= 50 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace zelicon::librarian
