#pragma once
// TQVIcon: one named icon with any number of images, each an icon image block; and ColorDepthName, the
// translated name of a colour depth.
//
// An image's block is shared, not copied: with the library file it was read from (one mapping for all its
// images) and with the icon's copies (Assign). A change to an image first gives the icon a block of its
// own, so no other icon sees it. The counts of shared blocks are atomic: an icon, or a whole list, made on
// one thread may be handed to another, and copies may live on different threads.
//
// The icon is the only caller of the icon image library (qvicon/QVIcon.h): it builds images from bitmaps,
// packed bitmaps, drawable icons and legacy library records, draws the best image for a wanted size, adds
// converted images, makes a colour transparent and writes .ico files. Operations return success and keep
// the text of the last failure in LastError; they never throw.
//
// Drawing is cached per image: the drawable image made for an image is kept until the icon changes (every
// change gives the icon a new ChangeCount), so a grid of thousands of icons paints from ready images.
// An icon is used by one thread at a time, drawing included (the cache is filled while drawing); workers
// take copies (Assign).

#include "base/ByteReader.h"
#include "base/SharedBytes.h"
#include "qvicon/DrawableIcon.h"
#include "qvicon/IconImageList.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

namespace zelicon {

class TBitmap;

// Limits of an icon record of the legacy library file.
inline constexpr int kMaxRecordImages = 30;
inline constexpr std::uint32_t kMaxRecordImageBytes = 100000;
inline constexpr std::size_t kMaxIconNameBytes = 255;

class TQVIcon {
public:
    TQVIcon();
    ~TQVIcon();
    TQVIcon(const TQVIcon &) = delete;
    TQVIcon &operator=(const TQVIcon &) = delete;

    const std::string &Name() const { return m_name; }
    // At most 255 bytes, cut on a character boundary; Modified = true.
    void SetName(std::string_view name);
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const std::string &LastError() const { return m_lastError; }
    // A stamp that changes with every change of the images, unique across all icons of the process: a view
    // that keeps pictures of icons keys them by it.
    std::uint64_t ChangeCount() const { return m_changeCount; }

    // Frees every image; Modified = true.
    void Clear();
    // Appends a copy of the block. An empty block appends nothing but still gives true and sets Modified.
    // A block that is not a valid icon image is kept byte for byte and draws as nothing.
    bool AddImage(ByteView bits);
    // Appends each part of `buffer` (views into its bytes) as an image that shares the buffer's bytes
    // instead of copying them, as AddImage otherwise.
    bool AddImages(const SharedBytes &buffer, std::span<const ByteView> parts);
    // The same, each image checked from `heads[i]`: the first qvicon::kBlockHeadBytes of part i (the whole
    // of a shorter part) as read apart from `buffer`, so that adding reaches none of the parts' own bytes
    // (a library's images then map no page of the file until they are drawn). One head per part.
    bool AddImages(const SharedBytes &buffer, std::span<const ByteView> parts, std::span<const ByteView> heads);
    // Removes image `index`; an index outside the images fails with a message and changes nothing.
    bool DeleteImage(int index);
    int ImageCount() const { return static_cast<int>(m_blocks.size()); }
    // The block of image `index`; an empty view outside the images.
    ByteView Image(int index) const;
    // Where the block of image `index` lies in the library file it was read from, while it is shared with
    // that file; nullopt for a block of the icon's own and outside the images.
    std::optional<FilePlace> ImagePlace(int index) const;
    // 0 outside the images.
    std::uint32_t ImageSize(int index) const;
    // The library's entry of image `index` (width, height, depth, kind); nullptr outside the images.
    const qvicon::IconImageEntry *Entry(int index) const;

    // Replaces the icon by a copy of `other`: its name and each image, in order (sharing the blocks until
    // either icon changes one); Modified = true.
    void Assign(const TQVIcon &other);
    // Same image count, and every image the same size and byte-equal to its counterpart.
    bool SameAs(const TQVIcon &other) const;

    // Appends an image made from a packed bitmap (header, colour table, rows). Exact: Width × Height at
    // BitCount. Otherwise the bitmap's own size capped at 128 a side, at BitCount when above 0, else at the
    // bitmap's own depth. A 32-bit bitmap whose alpha is in use (neither all 0 nor all 255) gives the
    // image its mask at every depth (alpha below 128 transparent, transparent pixels black below 32 bits);
    // a 32-bit image whose alpha would be all 0, as one made from another depth, takes its mask into its
    // alpha. SetTransparent: the colour at (X, Y), from the top left, becomes transparent in the image
    // just added.
    bool AddFromDib(ByteView dib, bool exact, int width, int height, int bitCount, bool setTransparent = false,
                    int x = 0, int y = 0);
    // As AddFromDib, from a bitmap. Its depth comes from the pixel format (1, 4, 8, 16, 32; any other 24);
    // the bitmap itself is changed to 24 bits on the way. A 32-bit bitmap whose alpha is in use is taken
    // as it is instead, and left unchanged, so that its image keeps the alpha (stretched with the colours)
    // and takes its mask from it.
    bool AddFromBitmap(TBitmap &bitmap, bool exact, int width, int height, bool setTransparent = false, int x = 0,
                       int y = 0);
    // Appends the image of a drawable icon, always at 4 bits with the standard 16 colours. False without a
    // message for a null icon.
    bool AddFromIconHandle(const qvicon::DrawableIcon *icon);
    // Writes the icon image block of a drawable icon (4 bits, 16 colours, its mask) to `out`.
    static bool IconHandleToImage(ByteWriter &out, const qvicon::DrawableIcon *icon);
    // Appends a Width × Height image at BitCount drawn from image `index` (kept to 128 a side).
    bool AddRenderedImage(int index, int width, int height, int bitCount);

    // Replaces the icon by one icon record of the legacy library file: an image count (1..30), per image a
    // size (at most 100000) and its bytes, then the name. A record outside these limits, or cut short,
    // fails with "The icon's image count is failed."; the images read before stay, and a cut image is
    // not appended.
    bool LoadFromStream(ByteReader &in);

    // The best image for a wanted size and depth: the first exact match; else the deepest image of that
    // size; else the image nearest in area (a difference below 99999); else 0.
    int FindImage(int width, int height, int bitCount) const;
    // Draws the image the library chooses for the wanted values, stretched over `rect`, and writes the
    // chosen image's size and depth back (unchanged when the icon has no image).
    void Draw(QPainter &painter, const QRect &rect, int &width, int &height, int &bitCount) const;
    bool HasImageSize(int width, int height) const;
    // Some image is not square, or its whole width is none of 16, 24, 32, 48, 64, 80, 96, 128.
    bool HasNonStandardSize() const;
    bool HasBitCount(int bitCount) const;

    // Single: SaveImageToIco. Otherwise every image, in order, as one .ico file.
    bool SaveToIco(const std::string &fileName, bool single = false, int width = 0, int height = 0) const;
    // One image of Width × Height as a one-image .ico file: the image FindImage(Width, Height, 32) gives,
    // as it is when it has that size, else stretched (colours and mask alike).
    bool SaveImageToIco(const std::string &fileName, int width, int height) const;
    // Rebuilds the mask of image `index` from the colour at `point`; Modified = true.
    bool SetTransparentPixel(int index, QPoint point);

private:
    struct DrawCache;

    void changed();
    bool fail(std::string message) const;
    bool checkIndex(int index);
    // Builds the library's list anew from the blocks, in order.
    void rebuildImages();
    // Takes over a block the library made in place of an image (a PNG image turned into a bitmap).
    void adoptOwnedBits(int index);
    // Gives image `index` a block of the icon's own before the library writes into it.
    void makeImageWritable(int index);
    static std::byte *entryBits(const SharedBytes &block);
    // Appends the block, checked from its own bytes or, when given, from `head` (see AddImages).
    bool appendBlock(SharedBytes block, std::optional<ByteView> head = std::nullopt);
    // Makes a block just made from the packed bitmap `dib` (through `source`, its conversion or itself) show
    // one shape by alpha and by mask: a bitmap whose alpha is in use gives the mask at every depth; a
    // 32-bit image whose alpha is all 0 (as every one made from another depth) takes its mask into its alpha.
    bool matchAlphaAndMask(Bytes &block, ByteView dib, ByteView source);

    std::string m_name;
    mutable std::string m_lastError;  // saving leaves the icon as it is and still reports its failure
    bool m_modified = false;
    std::uint64_t m_changeCount = 0;
    std::vector<SharedBytes> m_blocks;
    qvicon::IconImageList m_images;
    mutable std::unique_ptr<DrawCache> m_drawCache;
};

// The translated name of a colour depth: 1 "Monochrome", 4 "16 colors", 8 "256 colors", 16 "16 bits colors",
// 24 "True Color", 32 "Windows XP", any other "Unknown".
std::string ColorDepthName(int bitCount);

} // namespace zelicon
