/*
 * Turns decoded images into small premultiplied frames and keeps the items in a list that filters
 * them and paints the grid's cells. Loading an item resets it, decodes, and then scales the main
 * picture and its further images, composing GIF frames on a full-size canvas first. The list owns
 * the items and keeps two records beside them, the bytes of further frames and a text cache keyed
 * by item address, which have to follow each removal. Adding, removing and selecting all or none
 * end by applying the filter again, which recounts the selection and, while active, rebuilds the
 * map from cells to items.
 */
#include "uImgFileList.h"

#include "base/TextUtil.h"
#include "core/formats/ISee.h"
#include "qvicon/ColourRules.h"
#include "qvicon/IconAlpha.h"

#include <QFontMetrics>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace zelicon::netpick {

namespace {

// GIF disposal methods as the file gives them.
constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;

const QColor kSelectedFill(0x00, 0x00, 0x80);
const QColor kFill(0xC0, 0xC0, 0xC0);

// Whether a 32-bit bitmap's fourth byte is alpha in use (the icon core's rule): then it is kept.
bool alphaInUse(const TBitmap &bitmap)
{
    // Only 32-bit pixels have a fourth byte, and scanLine(0) below needs at least one row.
    if (bitmap.pixelFormat() != PixelFormat::Bits32 || bitmap.isEmpty())
        return false;
    qvicon::DibLayout layout;
    layout.width = bitmap.width();
    layout.height = bitmap.height();
    layout.bitCount = 32;
    layout.rowBytes = std::size_t(bitmap.rowBytes());
    const auto *rows = reinterpret_cast<const std::byte *>(bitmap.scanLine(0).data());
    return qvicon::alphaUse(rows, layout) == qvicon::AlphaUse::InUse;
}

// Reads a bitmap's pixels as non-premultiplied ARGB: alpha in use kept, the transparent colour of a
// transparent bitmap made fully transparent, everything else opaque.
class ArgbReader {
public:
    // The alpha scan covers the whole bitmap, so it runs once here and not per pixel. The reader
    // keeps a reference: the bitmap must outlive it.
    explicit ArgbReader(const TBitmap &bitmap)
        : m_bitmap(bitmap), m_alpha(alphaInUse(bitmap)), m_transparent(bitmap.transparent()),
          m_transparentColour(bitmap.transparent() ? bitmap.transparentColour() : 0)
    {
    }

    QRgb at(int x, int y) const
    {
        // Alpha in use takes precedence over a transparent colour. The bytes lie in memory as
        // blue, green, red, alpha, hence p[2] for red.
        if (m_alpha) {
            const std::uint8_t *p = m_bitmap.scanLine(y).data() + std::size_t(x) * 4;
            return qRgba(p[2], p[1], p[0], p[3]);
        }
        const Rgb colour = m_bitmap.pixel(x, y);
        if (m_transparent && colour == m_transparentColour)
            return 0;
        return 0xFF000000u | colour;
    }

private:
    const TBitmap &m_bitmap;
    bool m_alpha;
    bool m_transparent;
    Rgb m_transparentColour;
};

// The nearest-pixel stretch of a bitmap to `size`, in the premultiplied form the painter draws without
// converting.
QImage scaledBitmap(const TBitmap &bitmap, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A null image, from an empty size or a failed allocation, is handed on as it is; take()
    // rejects an item that holds one.
    if (out.isNull())
        return out;
    const ArgbReader reader(bitmap);
    for (int y = 0; y < size.height(); ++y) {
        // The source row is the same for the whole line, so it is worked out once per line and
        // only the column per pixel.
        const int sy = qvicon::sourcePosition(y, bitmap.height(), size.height());
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qPremultiply(reader.at(qvicon::sourcePosition(x, bitmap.width(), size.width()), sy));
    }
    return out;
}

// The whole bitmap, not premultiplied: the canvas GIF frames are composed on.
QImage fullImage(const TBitmap &bitmap)
{
    // Composing replaces whole pixels, so the canvas keeps plain colour values; DrawScaled
    // premultiplies them when a frame is made.
    QImage out(bitmap.width(), bitmap.height(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const ArgbReader reader(bitmap);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = reader.at(x, y);
    }
    return out;
}

// Draws a further GIF image over the canvas at its offset: its transparent pixels leave the canvas as it is.
void composeOnto(QImage &canvas, const TISeeSubImage &sub)
{
    const ArgbReader reader(sub.Bitmap);
    // Clips the image to the canvas. With Left -5 and a 20-pixel-wide image on a canvas 100 wide,
    // x runs from 0 to 14 and reads source columns 5 to 19. The right and bottom edges are summed
    // in 64 bits because offset plus size can exceed an int.
    const int x0 = std::max(0, sub.Left), y0 = std::max(0, sub.Top);
    const int x1 = int(std::min<std::int64_t>(canvas.width(), std::int64_t(sub.Left) + sub.Bitmap.width()));
    const int y1 = int(std::min<std::int64_t>(canvas.height(), std::int64_t(sub.Top) + sub.Bitmap.height()));
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const QRgb pixel = reader.at(x - sub.Left, y - sub.Top);
            // No blending: a pixel with any alpha replaces the canvas pixel, alpha included.
            if (qAlpha(pixel) != 0)
                line[x] = pixel;
        }
    }
}

// Makes the image's rectangle, clipped as in composeOnto, fully transparent, including pixels the
// image itself left alone.
void clearArea(QImage &canvas, const TISeeSubImage &sub)
{
    const int x0 = std::max(0, sub.Left), y0 = std::max(0, sub.Top);
    const int x1 = int(std::min<std::int64_t>(canvas.width(), std::int64_t(sub.Left) + sub.Bitmap.width()));
    const int y1 = int(std::min<std::int64_t>(canvas.height(), std::int64_t(sub.Top) + sub.Bitmap.height()));
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        // For an image wholly left of the canvas x1 falls below x0: Left -50 and width 20 give x0
        // = 0 and x1 = -30. The max turns that into an empty range instead of a backward one.
        std::fill(line + x0, line + std::max(x0, x1), QRgb(0));
    }
}

} // namespace

QSize thumbnailSize(int width, int height, int maxWidth, int maxHeight)
{
    if (width <= 0 || height <= 0)
        return {};
    if (width <= maxWidth && height <= maxHeight)
        return {width, height};
    // Products of two ints may overflow an int, so the comparison and the scaling use 64 bits.
    const std::int64_t w = width, h = height;
    // Compares the proportions without dividing. For 1000x500 into 128x96, 96000 >= 64000, so the
    // width is the limit and the result is 128x64. For 500x1000, 48000 < 128000, so the height is,
    // giving 48x96. A 5000x10 strip would get height 0, which the max raises to 1.
    if (w * maxHeight >= h * maxWidth)
        return {maxWidth, int(std::max<std::int64_t>(1, h * maxWidth / w))};
    return {int(std::max<std::int64_t>(1, w * maxHeight / h)), maxHeight};
}

const char *depthName(int bitCount)
{
    // Up to 8 bits the name is the number of colours, except that depth 1 stays "1"; above that it
    // is the bit count.
    switch (bitCount) {
    case 1: return "1";
    case 4: return "16";
    case 8: return "256";
    case 15: return "15b";
    case 16: return "16b";
    case 24: return "24b";
    case 32: return "32b";
    default: return "un";
    }
}

std::string cellInfoText(int width, int height, int bitCount, std::int64_t fileSize)
{
    char text[96];
    // The division drops the remainder: 640x480 at 24 bits with 2560 bytes gives "640x480x24b 2k".
    // An empty file, or one whose size could not be read, shows 1k.
    std::snprintf(text, sizeof text, "%dx%dx%s %lldk", width, height, depthName(bitCount),
                  static_cast<long long>(std::max<std::int64_t>(1, fileSize / 1024)));
    return text;
}

std::string cellNameText(const std::string &name)
{
    // Counted in code points, since cutting the UTF-8 bytes could split a character. A name of 21
    // points becomes 18 plus the two dots, so the result never exceeds 20.
    const QList<uint> points = QString::fromStdString(name).toUcs4();
    if (points.size() <= 20)
        return name;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), 18).toStdString() + "..";
}

CellGeometry cellGeometry(const QRect &cell, QSize picture, QSize infoText, QSize nameText)
{
    // R and B are one past the cell, while QRect built from two points includes both. A 138x141
    // cell at the origin has R = 138 and B = 141, and its fill covers x 2 to 136 and y 2 to 120.
    const int L = cell.left(), T = cell.top(), R = L + cell.width(), B = T + cell.height();
    CellGeometry g;
    g.whiteRow = QRect(QPoint(L + 1, T + 1), QPoint(R - 1, T + 1));
    // Ends one row above the black row, which owns the lower left corner; likewise the black
    // column starts below the white row.
    g.whiteColumn = QRect(QPoint(L + 1, T + 1), QPoint(L + 1, B - 21));
    g.blackRow = QRect(QPoint(L + 1, B - 20), QPoint(R - 1, B - 20));
    g.blackColumn = QRect(QPoint(R - 1, T + 2), QPoint(R - 1, B - 20));
    g.fill = QRect(QPoint(L + 2, T + 2), QPoint(R - 2, B - 21));
    // Centred in the cell less its bottom 39 rows, which belong to the texts: a 128x96 picture in
    // a 138x141 cell lands at (5, 3).
    g.picture = QPoint(L + (R - L - picture.width()) / 2, T + (B - T - 39 - picture.height()) / 2);
    // The info line has the 19 rows just above the black row, the name the 19 below it. For text
    // 13 high in a 141-high cell the tops are 105 and 125.
    g.info = QPoint(L + (R - L - infoText.width()) / 2, B - 39 + (19 - infoText.height()) / 2);
    g.name = QPoint(L + (R - L - nameText.width()) / 2, B - 19 + (19 - nameText.height()) / 2);
    g.ext = QPoint(L + 2, T + 2);
    return g;
}

std::vector<QImage> thumbnailFrames(const TISeeBitmap &decoded, const std::string &ext, int maxWidth,
                                    int maxHeight, int maxFrames)
{
    std::vector<QImage> frames;
    if (decoded.isEmpty() || maxFrames < 1)
        return frames;
    // The main picture counts towards maxFrames, which is why at most maxFrames - 1 further images
    // follow.
    frames.push_back(scaledBitmap(decoded, thumbnailSize(decoded.width(), decoded.height(), maxWidth, maxHeight)));
    const TISeeSubImageList &subs = decoded.SubImages();
    const int further = std::min(subs.Count(), maxFrames - 1);
    if (upperAscii(ext) != "GIF") {
        for (int k = 0; k < further; ++k) {
            const TBitmap &bitmap = subs.GetItem(k).Bitmap;
            // Each image is scaled from its own dimensions, so frames of one item can differ in
            // size; DrawCell centres each by its own.
            frames.push_back(scaledBitmap(bitmap, thumbnailSize(bitmap.width(), bitmap.height(), maxWidth, maxHeight)));
        }
        return frames;
    }
    // GIF: each further image goes over the frame before it, which its disposal then prepares for the next.
    QImage canvas = further > 0 ? fullImage(decoded) : QImage();
    // If the canvas could not be allocated the loop does not run and the main picture remains the
    // only frame.
    for (int k = 0; k < further && !canvas.isNull(); ++k) {
        const TISeeSubImage &sub = subs.GetItem(k);
        // Has to be copied before the image is drawn. Only this disposal pays for a full-size
        // copy.
        const QImage before = sub.Disposal == kDisposePrevious ? canvas.copy() : QImage();
        composeOnto(canvas, sub);
        // Scaled from the whole canvas, not the partial image, so each GIF frame gets the size of
        // the main thumbnail.
        frames.push_back(TQVImageFileItem::DrawScaled(canvas, maxWidth, maxHeight));
        // Disposal comes after the frame is stored and so shows only in the next one. Other
        // disposal values leave the image on the canvas, as does a failed copy.
        if (sub.Disposal == kDisposeBackground)
            clearArea(canvas, sub);
        else if (sub.Disposal == kDisposePrevious && !before.isNull())
            canvas = before;
    }
    return frames;
}

// --- TQVImageFileItem ------------------------------------------------------------------------------

bool TQVImageFileItem::LoadFromFile(const std::string &path, const std::string &name, int maxWidth, int maxHeight,
                                    int maxFrames)
{
    const std::string_view ext = fileExtension(path);
    // Runs before decoding, so a file that fails to decode still has its path, name and size set.
    // The extension loses its leading dot here.
    start(path, name, ext.empty() ? std::string() : std::string(ext.substr(1)), GetFileSize(path));
    TISeeBitmap decoded;
    decoded.LoadFromFile(path);
    return take(decoded, maxWidth, maxHeight, maxFrames);
}

bool TQVImageFileItem::LoadFromBytes(std::shared_ptr<const Bytes> bytes, const std::string &ext,
                                     const std::string &path, const std::string &name, int maxWidth, int maxHeight,
                                     int maxFrames)
{
    // The bytes are dereferenced at once, so the pointer must not be null.
    start(path, name, ext, std::int64_t(bytes->size()));
    TISeeBitmap decoded;
    decoded.LoadFromBytes(*bytes, ext);
    // Comes after start(), which resets Encoded, and after decoding, which still reads through the
    // pointer being moved. The bytes stay with the item even when take() fails.
    Encoded = std::move(bytes);
    return take(decoded, maxWidth, maxHeight, maxFrames);
}

void TQVImageFileItem::start(const std::string &path, const std::string &name, const std::string &ext,
                             std::int64_t fileSize)
{
    Path = path;
    Name = name;
    // LastError is not touched here and take() writes it only on failure, so success is told by
    // the return value, not by an empty LastError.
    Selected = false;
    Animated = false;
    Frame = 0;
    Thumbnail.clear();
    Picture = TBitmap();
    Encoded.reset();
    FileSize = fileSize;
    Ext = ext;
}

bool TQVImageFileItem::take(const TISeeBitmap &decoded, int maxWidth, int maxHeight, int maxFrames)
{
    if (decoded.isEmpty()) {
        LastError = decoded.LastError();
        return false;
    }
    Width = decoded.width();
    Height = decoded.height();
    BitCount = decoded.BitCount();
    Thumbnail = thumbnailFrames(decoded, Ext, maxWidth, maxHeight, maxFrames);
    // One null frame fails the whole item, so a successfully loaded one has at least one frame and
    // no null ones to paint. A maxFrames below 1 ends here too.
    if (Thumbnail.empty() || std::any_of(Thumbnail.begin(), Thumbnail.end(), [](const QImage &f) { return f.isNull(); })) {
        Thumbnail.clear();
        LastError = TISeeBitmap::ErrorText(qvgraph::kOutOfResources);
        return false;
    }
    // An icon's further images are alternative sizes, not a sequence, so they do not play; they
    // stay in Thumbnail and count as further frames.
    Animated = Thumbnail.size() > 1 && upperAscii(Ext) != "ICO";
    // Only the main bitmap is kept; the sub-images go with the decoded object.
    Picture = decoded;
    return true;
}

std::int64_t TQVImageFileItem::GetFileSize(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return std::int64_t(st.st_size);
}

QImage TQVImageFileItem::DrawScaled(const QImage &graphic, int maxWidth, int maxHeight)
{
    // Brought to plain 32-bit ARGB so that the rows can be read as QRgb and a premultiplied input
    // is not multiplied twice.
    const QImage source = graphic.convertToFormat(QImage::Format_ARGB32);
    const QSize size = thumbnailSize(source.width(), source.height(), maxWidth, maxHeight);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    for (int y = 0; y < size.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(
            source.constScanLine(qvicon::sourcePosition(y, source.height(), size.height())));
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qPremultiply(from[qvicon::sourcePosition(x, source.width(), size.width())]);
    }
    return out;
}

// With two further frames this steps 0, 1, 2, 0; with none it stays at 0.
void TQVImageFileItem::NextFrame() { Frame = Frame < FurtherFrameCount() ? Frame + 1 : 0; }

std::int64_t TQVImageFileItem::FurtherFrameBytes() const
{
    std::int64_t bytes = 0;
    // Starts at 1 because the main picture is not charged to the list's budget.
    for (std::size_t i = 1; i < Thumbnail.size(); ++i)
        bytes += Thumbnail[i].sizeInBytes();
    return bytes;
}

// Changes no list total. Append calls it before the item is charged; on a listed item whose frames
// were charged, the list's byte count would stay too high.
void TQVImageFileItem::DropFurtherFrames()
{
    if (Thumbnail.size() > 1)
        Thumbnail.resize(1);
    Frame = 0;
    Animated = false;
}

// --- TQVImageFileList ------------------------------------------------------------------------------

TQVImageFileList::TQVImageFileList(std::int64_t frameBudgetBytes) : m_frameBudget(frameBudgetBytes) {}

TQVImageFileList::~TQVImageFileList() { Clear(); }

void TQVImageFileList::Add(const std::string &path, const std::string &name)
{
    // Checked before loading so that a listed path costs no decoding. Append checks again for
    // callers that bring a loaded item.
    if (IndexOf(path) < 0) {
        auto item = std::make_unique<TQVImageFileItem>();
        if (item->LoadFromFile(path, name, kThumbMaxWidth, kThumbMaxHeight))
            Append(std::move(item));
    }
    applyFilter();
}

bool TQVImageFileList::Append(std::unique_ptr<TQVImageFileItem> item)
{
    if (!item || IndexOf(item->Path) >= 0) {
        applyFilter();
        return false;
    }
    // All or nothing: a 128x96 frame takes 49152 bytes, so ten further ones need 491520, and if
    // that would pass the budget all ten go. A smaller item added later may still fit.
    const std::int64_t bytes = item->FurtherFrameBytes();
    if (m_frameBytesUsed + bytes > m_frameBudget)
        item->DropFurtherFrames();
    else
        m_frameBytesUsed += bytes;
    // The items live on the heap, so their addresses, the keys of m_texts, survive growth of the
    // vector.
    Items.push_back(std::move(item));
    applyFilter();
    return true;
}

void TQVImageFileList::Remove(const std::string &path)
{
    const int index = IndexOf(path);
    if (index >= 0) {
        // The bytes and the cache entry are looked up through the item, so both are settled before
        // the erase frees it. Items after it move down by one, which leaves VisibleIndex out of
        // step until the filter is applied.
        m_frameBytesUsed -= Items[std::size_t(index)]->FurtherFrameBytes();
        m_texts.erase(Items[std::size_t(index)].get());
        Items.erase(Items.begin() + index);
    }
    applyFilter();
}

// Gives a position in Items, which under an active filter is not the cell number that GetItem
// expects.
int TQVImageFileList::IndexOf(const std::string &path) const
{
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Path == path)
            return int(i);
    return -1;
}

void TQVImageFileList::Clear()
{
    m_texts.clear();
    Items.clear();
    VisibleIndex.clear();
    VisibleCount = 0;
    SelectedCount = 0;
    m_frameBytesUsed = 0;
    ++m_generation;
}

TQVImageFileItem *TQVImageFileList::GetItem(int index) const
{
    // Under a filter the cell number is translated first: with VisibleIndex {2, 5}, cell 1 is item
    // 5 and cell 2 gives null. The translated position then passes the same bounds check as an
    // unfiltered one.
    if (FilterActive) {
        if (index < 0 || index >= VisibleCount)
            return nullptr;
        index = VisibleIndex[std::size_t(index)];
    }
    if (index < 0 || std::size_t(index) >= Items.size())
        return nullptr;
    return Items[std::size_t(index)].get();
}

void TQVImageFileList::SetFilter(bool active, const std::string &ext, int max, int min)
{
    FilterActive = active;
    // applyFilter passes FilterExt itself as ext, so this can be a self-assignment, which
    // std::string allows.
    FilterExt = ext;
    FilterMax = max;
    FilterMin = min;
    SelectedCount = 0;
    // VisibleIndex and VisibleCount keep their old contents here; GetItem and GetCount read them
    // only while the filter is active.
    if (!active) {
        SelectedCount = int(std::count_if(Items.begin(), Items.end(), [](const auto &i) { return i->Selected; }));
        return;
    }
    // From here SelectedCount covers only items that pass. Hidden ones keep their Selected flag
    // and count again once they show.
    VisibleIndex.clear();
    const std::string wanted = upperAscii(ext);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TQVImageFileItem &item = *Items[i];
        if (!wanted.empty() && upperAscii(item.Ext) != wanted)
            continue;
        // Both limits at 0 switch the size test off. Otherwise neither side may exceed max, and at
        // least one must reach min: with max 500 and min 100, 300x50 stays while 80x90 and 600x200
        // go. A max of 0 with a min set excludes each decoded picture.
        if ((max != 0 || min != 0) &&
            (item.Width > max || item.Height > max || (item.Width < min && item.Height < min)))
            continue;
        VisibleIndex.push_back(int(i));
        if (item.Selected)
            ++SelectedCount;
    }
    VisibleCount = int(VisibleIndex.size());
}

int TQVImageFileList::GetCount() { return FilterActive ? VisibleCount : int(Items.size()); }

bool TQVImageFileList::GetAnimated(int Index)
{
    const TQVImageFileItem *item = GetItem(Index);
    return item && item->Animated;
}

int TQVImageFileList::GetFrame(int Index)
{
    const TQVImageFileItem *item = GetItem(Index);
    return item ? item->Frame : 0;
}

bool TQVImageFileList::GetSelected(int Index)
{
    const TQVImageFileItem *item = GetItem(Index);
    return item && item->Selected;
}

void TQVImageFileList::SetSelected(int Index, bool Value)
{
    TQVImageFileItem *item = GetItem(Index);
    // Setting the same value again must not move SelectedCount.
    if (!item || item->Selected == Value)
        return;
    item->Selected = Value;
    SelectedCount += Value ? 1 : -1;
}

void TQVImageFileList::DrawCell(QPainter &Canvas, int Index, int Frame, const QRect &Rect)
{
    const TQVImageFileItem *item = GetItem(Index);
    if (!item)
        return;
    const QImage *picture = nullptr;
    // A frame number outside the prepared frames falls back to the main picture.
    if (!item->Thumbnail.empty())
        picture = &item->Thumbnail[Frame > 0 && Frame < int(item->Thumbnail.size()) ? std::size_t(Frame) : 0];
    // Taken while the canvas still has the caller's font, which the cache compares against.
    const CellTexts &texts = cellTexts(*item, Canvas.font());
    const CellGeometry g = cellGeometry(Rect, picture ? picture->size() : QSize(), texts.infoSize, texts.nameSize);
    const QColor fill = item->Selected ? kSelectedFill : kFill;
    Canvas.save();
    // Lets the fill, blue when selected, show through transparent parts of the thumbnail.
    Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    Canvas.fillRect(g.whiteRow, Qt::white);
    Canvas.fillRect(g.whiteColumn, Qt::white);
    Canvas.fillRect(g.blackRow, Qt::black);
    Canvas.fillRect(g.blackColumn, Qt::black);
    Canvas.fillRect(g.fill, fill);
    if (picture)
        Canvas.drawImage(g.picture, *picture);
    // Each text on a box of the fill as large as the text, as the canvas's opaque text background.
    Canvas.fillRect(QRect(g.info, texts.infoSize), fill);
    Canvas.fillRect(QRect(g.name, texts.nameSize), fill);
    Canvas.fillRect(QRect(g.ext, texts.extSize), fill);
    Canvas.setPen(item->Selected ? Qt::white : Qt::black);
    Canvas.drawStaticText(g.info, texts.info);
    Canvas.drawStaticText(g.name, texts.name);
    // Must be the font the extension was laid out in, or Qt would lay the text out again.
    Canvas.setFont(texts.bold);
    Canvas.setPen(QColor(0xFF, 0x00, 0x00));
    Canvas.drawStaticText(g.ext, texts.ext);
    // Also puts back the font, so the next cell does not take the bold one as its base.
    Canvas.restore();
}

const TQVImageFileList::CellTexts &TQVImageFileList::cellTexts(const TQVImageFileItem &item, const QFont &font)
{
    const QString info = QString::fromStdString(cellInfoText(item.Width, item.Height, item.BitCount, item.FileSize));
    const QString name = QString::fromStdString(cellNameText(item.Name));
    const QString ext = QString::fromStdString(item.Ext);
    // The strings are built at each paint and compared with the cached ones; what the cache saves
    // is the layout and measuring. An entry left by an earlier item at the same address is caught
    // by this comparison too.
    auto found = m_texts.find(&item);
    if (found != m_texts.end() && found->second.font == font && found->second.info.text() == info &&
        found->second.name.text() == name && found->second.ext.text() == ext)
        return found->second;
    CellTexts &texts = m_texts[&item];
    texts.font = font;
    texts.bold = font;
    texts.bold.setBold(true);
    // The extension is drawn bold and needs its own metrics, or its background box would not match
    // the text.
    const QFontMetrics metrics(font), boldMetrics(texts.bold);
    auto prepare = [](QStaticText &text, const QString &value, const QFont &inFont) {
        text.setText(value);
        // Keeps a file name that contains markup from being drawn as rich text.
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), inFont);
    };
    prepare(texts.info, info, font);
    prepare(texts.name, name, font);
    prepare(texts.ext, ext, texts.bold);
    texts.infoSize = QSize(metrics.horizontalAdvance(info), metrics.height());
    texts.nameSize = QSize(metrics.horizontalAdvance(name), metrics.height());
    texts.extSize = QSize(boldMetrics.horizontalAdvance(ext), boldMetrics.height());
    return texts;
}

void TQVImageFileList::NextFrame(int Index)
{
    if (TQVImageFileItem *item = GetItem(Index))
        item->NextFrame();
}

void TQVImageFileList::SelectAll()
{
    // Marks items hidden by the filter as well; applyFilter then sets SelectedCount to the visible
    // ones.
    for (const auto &item : Items)
        item->Selected = true;
    applyFilter();
}

void TQVImageFileList::ClearSelection()
{
    for (const auto &item : Items)
        item->Selected = false;
    applyFilter();
}

} // namespace zelicon::netpick
