#pragma once
// TQVImageFileList: the image files Netpick collected from a page, as the thumbnail grid's data source.
// Each TQVImageFileItem keeps its file's path (for an image taken from a saved page in memory, which never
// reaches the disk, the address it was saved from), display name, file size, extension, decoded size and
// depth, and its thumbnail frames prepared once as premultiplied 32-bit QImages (alpha kept), the form the
// painter copies without converting: frame 0 the main picture,
// frame k the k-th further image. GIF frames are composed over the previous frame (offset, transparent
// colour, disposal) before they are scaled; other multi-image files show each image on its own. Painting
// and animation only copy the prepared frames.
//
// The list filters what the grid shows by extension and size class and paints each cell. Paths compare
// exactly. Further frames are bounded: at most kMaxItemFrames per item, and all items' further frames
// share one byte budget; an item added once the budget is spent keeps only its first picture.
//
// Items are decoded on workers by ImageFileLoader (ImageFileLoader.h); Add decodes on the calling thread
// and is meant for one file in tests. The list itself is UI-thread only; TQVImageFileItem::LoadFromFile
// and the pure functions below may run on any thread.

#include "ImageList.h"

#include "base/ByteReader.h"
#include "core/bitmap/uBitmap.h"

#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelicon {
class TISeeBitmap;
} // namespace zelicon

namespace zelicon::netpick {

constexpr int kThumbMaxWidth = 128;
constexpr int kThumbMaxHeight = 96;
constexpr int kImageCellWidth = 138;
constexpr int kImageCellHeight = 141;
constexpr int kMaxItemFrames = 1000;
constexpr std::int64_t kDefaultFrameBudgetBytes = std::int64_t(512) * 1024 * 1024;

// The size an image of w × h takes to fit maxWidth × maxHeight, in integers: images that fit keep their
// size; otherwise maxWidth × ⌊h·maxWidth/w⌋ when w·maxHeight ≥ h·maxWidth, else ⌊w·maxHeight/h⌋ × maxHeight;
// each side at least 1. Empty for an empty image.
QSize thumbnailSize(int width, int height, int maxWidth, int maxHeight);

// The cell text's name of a depth: "1", "16", "256", "15b", "16b", "24b", "32b", else "un".
const char *depthName(int bitCount);
// "WxHxD Nk", N the size in whole KiB, at least 1.
std::string cellInfoText(int width, int height, int bitCount, std::int64_t fileSize);
// The name when it has at most 20 code points, else its first 18 followed by "..".
std::string cellNameText(const std::string &name);

// Where DrawCell paints in `cell` (its right and bottom edges exclusive, as R = x + width): the frame
// lines, the fill, the picture's top-left corner and the tops-left of the two text lines for texts of
// the given sizes.
struct CellGeometry {
    QRect whiteRow, whiteColumn, blackRow, blackColumn, fill;
    QPoint picture, info, name, ext;
};
CellGeometry cellGeometry(const QRect &cell, QSize picture, QSize infoText, QSize nameText);

// The thumbnail frames of a decoded image: see the header comment. `ext` is the file's extension without
// its dot; at most `maxFrames` frames. Throws nothing; an empty decoded image gives no frames.
std::vector<QImage> thumbnailFrames(const TISeeBitmap &decoded, const std::string &ext, int maxWidth,
                                    int maxHeight, int maxFrames = kMaxItemFrames);

class TQVImageFileItem {
public:
    TQVImageFileItem() = default;

    int Frame = 0;
    std::string LastError;
    std::string Path;
    std::string Name;
    std::vector<QImage> Thumbnail;  // frame 0 the main picture, then one per further image
    bool Selected = false;
    std::int64_t FileSize = 0;
    std::string Ext;  // without its dot, letters as in the file name
    bool Animated = false;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    // The decoded main picture, kept so that its icon is made without decoding the file again (it shares
    // its pixels with its copies); empty when it was not kept.
    TBitmap Picture;
    // The file's bytes of an image loaded from memory, kept while its picture is not: its icon is made from
    // them. Empty for an image read from its file, which is read again instead.
    std::shared_ptr<const Bytes> Encoded;

    // Decodes the file, keeps its picture and prepares its frames; false with LastError set (the image
    // library's text) when it cannot be decoded.
    bool LoadFromFile(const std::string &path, const std::string &name, int maxWidth, int maxHeight,
                      int maxFrames = kMaxItemFrames);
    // The same from a file's bytes in memory, in the format of `ext`; `path` is what the item is known by.
    // The bytes are kept in Encoded.
    bool LoadFromBytes(std::shared_ptr<const Bytes> bytes, const std::string &ext, const std::string &path,
                       const std::string &name, int maxWidth, int maxHeight, int maxFrames = kMaxItemFrames);
    // The size `stat` gives; 0 when the file is missing. The file is not opened.
    static std::int64_t GetFileSize(const std::string &path);
    // The graphic stretched to thumbnailSize by the nearest-pixel rule, alpha included, premultiplied.
    static QImage DrawScaled(const QImage &graphic, int maxWidth, int maxHeight);
    // 0, 1, …, n, 0, … with n further frames.
    void NextFrame();

    int FurtherFrameCount() const { return Thumbnail.empty() ? 0 : int(Thumbnail.size()) - 1; }
    std::int64_t FurtherFrameBytes() const;
    // Keeps only the first picture; the item no longer animates.
    void DropFurtherFrames();
    std::int64_t PictureBytes() const { return std::int64_t(Picture.rowBytes()) * Picture.height(); }

private:
    // Empties the item for a load of its file at `path`.
    void start(const std::string &path, const std::string &name, const std::string &ext, std::int64_t fileSize);
    // Takes the decoded file's size, depth, picture and frames.
    bool take(const TISeeBitmap &decoded, int maxWidth, int maxHeight, int maxFrames);
};

class TQVImageFileList : public TQVImageList {
public:
    explicit TQVImageFileList(std::int64_t frameBudgetBytes = kDefaultFrameBudgetBytes);
    ~TQVImageFileList() override;

    const int CellWidth = kImageCellWidth;
    const int CellHeight = kImageCellHeight;
    std::vector<std::unique_ptr<TQVImageFileItem>> Items;
    int SelectedCount = 0;
    std::string FilterExt;
    int FilterMax = 0;
    int FilterMin = 0;
    bool FilterActive = false;
    std::vector<int> VisibleIndex;
    int VisibleCount = 0;

    // Decodes and appends the file unless its path is listed; the filter is applied again either way.
    void Add(const std::string &path, const std::string &name);
    // Appends a loaded item unless its path is listed (then false), spending the frame budget on its
    // further frames or dropping them when they do not fit; the filter is applied again.
    bool Append(std::unique_ptr<TQVImageFileItem> item);
    void Remove(const std::string &path);
    int IndexOf(const std::string &path) const;
    // Empties the list; the filter settings stay. Raises Generation.
    void Clear();
    // The item in cell `index`; null outside.
    TQVImageFileItem *GetItem(int index) const;
    void SetFilter(bool active, const std::string &ext, int max, int min);

    // Changes on every Clear, so work begun before it can tell that its list is gone.
    std::uint64_t Generation() const { return m_generation; }
    std::int64_t FrameBytesUsed() const { return m_frameBytesUsed; }

    int GetCount() override;
    bool GetAnimated(int Index) override;
    int GetFrame(int Index) override;
    int GetCellWidth() override { return CellWidth; }
    int GetCellHeight() override { return CellHeight; }
    bool GetSelected(int Index) override;
    void SetSelected(int Index, bool Value) override;
    void DrawCell(QPainter &Canvas, int Index, int Frame, const QRect &Rect) override;
    void NextFrame(int Index) override;
    void SelectAll() override;
    void ClearSelection() override;

private:
    // An item's three cell texts laid out for the font they were painted in, kept for later paints and made
    // again when the font or a text changes.
    struct CellTexts {
        QFont font, bold;
        QStaticText info, name, ext;
        QSize infoSize, nameSize, extSize;
    };
    const CellTexts &cellTexts(const TQVImageFileItem &item, const QFont &font);
    void applyFilter() { SetFilter(FilterActive, FilterExt, FilterMax, FilterMin); }

    std::unordered_map<const TQVImageFileItem *, CellTexts> m_texts;

    std::int64_t m_frameBudget;
    std::int64_t m_frameBytesUsed = 0;
    std::uint64_t m_generation = 0;
};

} // namespace zelicon::netpick
