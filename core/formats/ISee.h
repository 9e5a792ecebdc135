#pragma once
// TISeeBitmap: a bitmap that loads itself from every image format the image-format library (qvgraph)
// reads and saves itself in every format it writes, keeping the further images of multi-image files
// (animated cursors, GIF animations, icon files) as sub-images with the animation's play order.
//
// Each TISeeBitmap carries its own table of the 26 formats the suite knows (TISeeImageIO rows, registered
// by the constructor); the format registry turns the rows into importers and exporters. Load and save
// failures never throw: they leave their text in LastError(), which a later success does not clear.
//
// A TISeeBitmap owns its table, play order and sub-images. Instances share nothing, so each thread may
// use its own; one instance is used by one thread at a time.

#include "core/bitmap/uBitmap.h"
#include "qvgraph/qvgraph.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelicon {

// Depth indexes; bit n of a row's save-depth set means the format saves images of depth index n.
enum ISeeDepthIndex : std::uint8_t {
    kDepthIndex1 = 0, kDepthIndex2, kDepthIndex4, kDepthIndex8, kDepthIndex16, kDepthIndex24, kDepthIndex32,
};

// One row of the format table.
struct TISeeImageIO {
    std::string Ext;                   // upper case, without dot ("BMP")
    std::string Description;           // shown as it stands, not translated
    std::uint8_t MultiImage = 0;       // 1 = files may hold several images
    qvgraph::LoadFunction Load = nullptr;
    qvgraph::SaveFunction Save = nullptr;  // none for formats that are only read
    std::uint8_t ExtraCount = 0;       // 0 to 5
    std::array<std::string, 5> Extra;  // only the first ExtraCount are set
    std::uint8_t DepthSet = 0;
    std::uint8_t DefaultDepth = 0;     // the depth index used when a wanted depth is not in the set
};

// The frame numbers of an animation in play order (0 = the main image).
class TISeePlayOrder {
public:
    int Add(std::int32_t frame);  // returns its index
    std::int32_t Item(int index) const { return m_frames.at(std::size_t(index)); }
    void Delete(int index);
    void Clear() { m_frames.clear(); }
    int Count() const { return static_cast<int>(m_frames.size()); }
    const std::vector<std::int32_t> &Frames() const { return m_frames; }

private:
    std::vector<std::int32_t> m_frames;
};

// One further image: its position on the animation's screen, the three values the file carries for it
// (kept for a save, not interpreted here) and its bitmap.
struct TISeeSubImage {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Disposal = 0;
    std::int32_t DelayMs = 0;
    std::int32_t UserInput = 0;
    TBitmap Bitmap;
};

// The further images in file order. References returned by Add and GetItem stay valid until that
// record is deleted.
class TISeeSubImageList {
public:
    TISeeSubImage &Add();  // five values 0, an empty bitmap
    TISeeSubImage &GetItem(int index) { return *m_items.at(std::size_t(index)); }
    const TISeeSubImage &GetItem(int index) const { return *m_items.at(std::size_t(index)); }
    void Delete(int index);
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }

private:
    std::vector<std::unique_ptr<TISeeSubImage>> m_items;
};

class TISeeBitmap : public TBitmap {
public:
    TISeeBitmap();
    ~TISeeBitmap() override = default;
    TISeeBitmap(const TISeeBitmap &) = delete;
    TISeeBitmap &operator=(const TISeeBitmap &) = delete;

    // Save options, handed to the save function of their row: JPEG quality 1-100; PBM 0 text, 1 binary;
    // TIF 0 no compression, 1 JPEG compression.
    std::int32_t JpegQuality = 75;
    std::uint8_t PbmType = 0;
    std::uint8_t TifCompression = 0;

    // Called once at the end of each change, never inside an open update bracket.
    std::function<void()> OnChange;

    // On failure the bitmap is empty, with no sub-images and no play order, and LastError() says why.
    void LoadFromFile(const std::string &fileName);
    // The same from a file's bytes already in memory, its format named by an extension of its row ("png",
    // ".JPEG").
    void LoadFromBytes(ByteView bytes, const std::string &ext);
    // Saves in the format the first argument names ("png", ".TIFF"), whatever the file name's extension.
    // False with LastError() set on failure.
    bool SaveToFile(const std::string &formatExt, const std::string &fileName);

    // The picture, play order, sub-images, BitCount and kept values of the source; none clears them. The
    // format table and the save options stay as they are.
    void Assign(const TBitmap *source);

    const std::string &LastError() const { return m_lastError; }
    // The bit count of the loaded main image after normalisation (1 for a 1-bit file drawn at 4 bits);
    // 0 when nothing is loaded.
    std::int32_t BitCount() const { return m_bitCount; }
    // Values the file's record carries for the library, kept from a load for the next save.
    std::int32_t FormatCode() const { return m_formatCode; }
    std::int32_t ImageKind() const { return m_imageKind; }
    std::int32_t UserValue() const { return m_userValue; }
    std::int32_t FrameDelay() const { return m_frameDelay; }
    // The images of the file that could not be read and were left out of a load that succeeded.
    std::int32_t LeftOutImages() const { return m_leftOut; }

    TISeePlayOrder &PlayOrder() { return m_playOrder; }
    const TISeePlayOrder &PlayOrder() const { return m_playOrder; }
    TISeeSubImageList &SubImages() { return m_subImages; }
    const TISeeSubImageList &SubImages() const { return m_subImages; }

    // The update bracket: while it is open, Changed() sends nothing; closing the outermost sends one.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Changed();

    int FormatCount() const { return static_cast<int>(m_formats.size()); }
    const TISeeImageIO &Format(int index) const { return *m_formats.at(std::size_t(index)); }
    void ClearFormats() { m_formats.clear(); }
    // Appends a row; the extra extensions count up to the first empty one.
    void RegisterFormat(const std::string &ext, const std::string &description, bool multiImage,
                        qvgraph::LoadFunction load, qvgraph::SaveFunction save, std::uint8_t depthSet,
                        std::uint8_t defaultDepth, const std::string &extra1 = {}, const std::string &extra2 = {},
                        const std::string &extra3 = {}, const std::string &extra4 = {},
                        const std::string &extra5 = {});

    // The load function for the file name's extension; none without an extension or for an unknown one.
    qvgraph::LoadFunction FindLoader(const std::string &fileName) const;
    // The save function of the row the extension names (with or without its dot, any case); none for an
    // unknown or read-only format. For a known row, `multiImageMode` becomes 2 for a multi-image row and 1
    // otherwise, and `saveOption` this bitmap's option for JPG, PBM and TIF rows; unknown: both unchanged.
    qvgraph::SaveFunction FindSaver(const std::string &formatExt, std::int32_t &saveOption, int &multiImageMode) const;
    bool GetSaveDepths(const std::string &formatExt, std::uint8_t &depthSet, std::uint8_t &defaultDepth) const;

    // The message of a library error code, in English ("Unknown error." for a code it does not know).
    static std::string ErrorText(int code);

private:
    const TISeeImageIO *findRow(const std::string &ext) const;
    // Loads the record `read` gives (it throws its failure) in place of the bitmap's content.
    void loadWith(const std::function<qvgraph::InfoPtr()> &read);
    void takeRecord(qvgraph::InfoPtr record);
    void clearContent();
    qvgraph::InfoPtr recordForSave(int multiImageMode) const;

    std::vector<std::unique_ptr<TISeeImageIO>> m_formats;
    std::string m_lastError;
    std::int32_t m_bitCount = 0;
    std::int32_t m_formatCode = 0;
    std::int32_t m_imageKind = 0;
    std::int32_t m_userValue = 0;
    TISeePlayOrder m_playOrder;
    TISeeSubImageList m_subImages;
    std::int32_t m_frameDelay = 0;
    std::int32_t m_leftOut = 0;
    int m_updateCount = 0;
};

} // namespace zelicon
