/*
 * Loads and saves pictures by way of an intermediate record. A load finds a loader by extension,
 * lets it fill a record, brings the record to a depth the bitmap can draw, and moves pixels,
 * frames and play order into this object. A save goes the other way: the bitmap and, for
 * multi-image formats, its frames are copied into a new record that the format's saver writes.
 * Helpers report trouble by throwing ISeeFailure, which the load and save boundaries turn into
 * m_lastError. Update counting makes a whole load look like one change to the listener.
 */
#include "core/formats/ISee.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>

namespace zelicon {

using namespace qvgraph;

namespace {

// A failure inside a load or save, carrying its text to the operation's boundary.
class ISeeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Call this only beneath loadWith or SaveToFile, whose handlers turn the exception into
// m_lastError.
[[noreturn]] void fail(const std::string &text) { throw ISeeFailure(text); }

constexpr int kUnknownErrorCode = -1;

// A save that could not write names the folder it wrote into and the system's reason.
std::string writeFailureText(const std::string &fileName, int errorNumber)
{
    std::error_code ignored;
    // The name is made absolute first because a bare name such as "a.bmp" has no parent path, and
    // the message would then show an empty folder.
    std::filesystem::path folder = std::filesystem::absolute(fileName, ignored).lexically_normal().parent_path();
    if (folder.empty())
        folder = std::filesystem::path(fileName).parent_path();
    const std::string reason = errorNumber != 0 ? std::strerror(errorNumber) : TISeeBitmap::ErrorText(kFileReadWriteFailed);
    return TranslateFormat("Cannot write into the folder %s: %s", {folder.string(), reason});
}

// A record converter's result takes the place of the old record, which goes at once.
void replaceRecord(InfoPtr &record, InfoPtr converted)
{
    // A null result means the conversion failed. The check comes before the old record is freed,
    // and the exception then ends the whole load.
    if (!converted)
        fail(TISeeBitmap::ErrorText(kUnknownErrorCode));
    isirw_free_INFOSTR(record);
    record = std::move(converted);
}

bool hasStandardMasks(const ImageBody &body)
{
    // The alpha mask is not compared, so a 32-bit image counts as standard whatever its alpha mask
    // says.
    return body.redMask == kStandardRedMask && body.greenMask == kStandardGreenMask
        && body.blueMask == kStandardBlueMask;
}

// Brings the main image to a bit count the bitmap draws: 1, 4, 8, 16, or 24/32 with standard masks.
void normaliseMainImage(InfoPtr &record)
{
    // The depth is read once, so the branches test the depth the file had even after a record is
    // replaced. Depth 8, and 24 or 32 with standard masks, match no branch and stay as they are.
    // So does a depth such as 0 or 40, which drawnFormat rejects later.
    const int bits = record->bitCount;
    if (bits == 1) {
        _1_to_cross(*record);
    } else if (bits == 2 || bits == 3) {
        replaceRecord(record, _23to4(*record));
        _4_to_cross(*record);
    } else if (bits == 4) {
        _4_to_cross(*record);
    } else if (bits >= 5 && bits <= 7) {
        replaceRecord(record, _567to8(*record));
    } else if (bits >= 9 && bits <= 16 && isFiveFiveFive(*record)) {
        // A 16-bit image laid out 5-5-5 is handled here, while a 16-bit 5-6-5 image goes on to the
        // next branch and becomes 24 bits, or 32 when it has an alpha mask.
        replaceRecord(record, _9_10_11_12_13_14_15to16(*record));
    } else if (bits >= 9 && bits <= 16) {
        // 5-6-5 and the other layouts keep every bit at the depth that holds them: the bitmap's 16 bits
        // are 5-5-5 alone.
        replaceRecord(record, record->alphaMask != 0 ? _25_26_27_28_29_30_31to32(*record)
                                                     : _17_18_19_20_21_22_23to24(*record));
    } else if ((bits >= 17 && bits <= 23) || (bits == 24 && !hasStandardMasks(*record))) {
        replaceRecord(record, _17_18_19_20_21_22_23to24(*record));
    } else if ((bits >= 25 && bits <= 31) || (bits == 32 && !hasStandardMasks(*record))) {
        replaceRecord(record, _25_26_27_28_29_30_31to32(*record));
    }
}

PixelFormat drawnFormat(int bitCount)
{
    // Depths 5 to 7 have no case because normalising has already raised them to 8. What reaches
    // the default is a depth that no conversion handles, and it ends the load as a bad image.
    switch (bitCount) {
    case 1: case 2: case 3: case 4: return PixelFormat::Bits4;
    case 8: return PixelFormat::Bits8;
    case 16: return PixelFormat::Bits16;
    case 24: return PixelFormat::Bits24;
    case 32: return PixelFormat::Bits32;
    default: fail(TISeeBitmap::ErrorText(kBadImage));
    }
}

// Puts the rows of a body top row first, in place.
void putTopRowFirst(ImageBody &body)
{
    if (body.rowOrder == kTopRowFirst)
        return;
    // Rows are swapped in pairs from both ends, so no second buffer is needed. With 5 rows, 0
    // changes places with 4 and 1 with 3, and row 2 stays where it is.
    const std::size_t stride = body.stride();
    for (int y = 0, other = body.height - 1; y < other; ++y, --other)
        std::swap_ranges(body.pixels.begin() + std::ptrdiff_t(stride * std::size_t(y)),
                         body.pixels.begin() + std::ptrdiff_t(stride * std::size_t(y + 1)),
                         body.pixels.begin() + std::ptrdiff_t(stride * std::size_t(other)));
    body.rowOrder = kTopRowFirst;
}

// A normalised image as a bitmap; the body's pixels move into it when their layout is the bitmap's, so a
// large picture is never held twice. Images below 4 bits are drawn at 4 bits with their own palette, so
// their colours stay exactly what the file says.
TBitmap drawnImage(ImageBody &source)
{
    if (!source.hasPixels())
        fail(TISeeBitmap::ErrorText(kBadImage));
    const PixelFormat format = drawnFormat(source.bitCount);
    // The format was chosen from the old depth, and this conversion makes the pixels agree with
    // it. It has to come before the rows are moved into the bitmap, which reads them as 4-bit
    // data.
    if (source.bitCount < 4 && !convertBody(source, 4))
        fail(TISeeBitmap::ErrorText(kUnknownErrorCode));
    putTopRowFirst(source);
    // From here on source.pixels has been given away and must not be read again. The palette,
    // transparent colour and depth used below are separate fields and still hold.
    TBitmap bitmap = TBitmap::fromRows(source.width, source.height, format, std::move(source.pixels));
    if (bitmap.isEmpty())
        fail(TISeeBitmap::ErrorText(kOutOfResources));
    if (source.bitCount <= 8) {
        // The count comes from the record, so it is held between 0 and 256 before it sizes the
        // span: -3 gives an empty palette and 300 gives 256 entries.
        const int count = std::clamp(source.paletteCount, 0, 256);
        bitmap.setPalette(std::span<const Rgb>(source.palette.data(), std::size_t(count)));
    }
    bitmap.setTransparent(source.transparentColour != kNoTransparentColour);
    if (bitmap.transparent())
        bitmap.setTransparentColour(Rgb(source.transparentColour));
    return bitmap;
}

// The bitmap's picture as a record image, bottom row first.
void fillImage(const TBitmap &bitmap, ImageBody &body)
{
    if (bitmap.isEmpty())
        fail("The image is empty.");
    body.rowOrder = kBottomRowFirst;
    if (!body.allocate(bitmap.width(), bitmap.height(), bitmap.bitCount()))
        fail(TISeeBitmap::ErrorText(kOutOfResources));
    const auto palette = bitmap.palette();
    if (body.bitCount <= 8) {
        // The count follows from the depth, 16 for 4 bits and 256 for 8, and not from the number
        // of entries the bitmap has. The copy below takes at most 256 of those.
        body.paletteCount = 1 << body.bitCount;
        std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256), body.palette.begin());
    } else if (body.bitCount == 16) {
        // The bitmap stores 16 bits as 5-5-5, so the record says so.
        body.redMask = 0x7C00;
        body.greenMask = 0x03E0;
        body.blueMask = 0x001F;
    } else {
        body.setStandardMasks(body.bitCount == 32);
    }
    body.transparentColour = bitmap.transparent() ? std::int32_t(bitmap.transparentColour() & 0xFFFFFF)
                                                  : kNoTransparentColour;
    // The two row lengths may differ, so the shorter one bounds the copy and neither buffer is
    // overrun.
    const std::size_t length = std::min(std::size_t(bitmap.rowBytes()), body.stride());
    for (int y = 0; y < body.height; ++y)
        std::memcpy(body.row(y), bitmap.scanLine(y).data(), length);
}

std::string withoutLeadingDot(const std::string &ext)
{
    // Removes a single dot, so ".jpg" and "jpg" find the same row of the format table.
    return !ext.empty() && ext.front() == '.' ? ext.substr(1) : ext;
}

} // namespace

// --- TISeePlayOrder, TISeeSubImageList -------------------------------------------------------------

int TISeePlayOrder::Add(std::int32_t frame)
{
    m_frames.push_back(frame);
    return Count() - 1;
}

void TISeePlayOrder::Delete(int index)
{
    // Erasing at an index outside the list would be undefined behaviour, so a bad index throws
    // instead. This is not an ISeeFailure, and the load and save handlers do not catch it.
    if (index < 0 || index >= Count())
        throw std::out_of_range("play order index");
    m_frames.erase(m_frames.begin() + index);
}

TISeeSubImage &TISeeSubImageList::Add()
{
    // Each item has its own allocation, so the returned reference stays valid while the list
    // grows, until that item is deleted or the list is cleared.
    m_items.push_back(std::make_unique<TISeeSubImage>());
    return *m_items.back();
}

void TISeeSubImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("sub-image index");
    m_items.erase(m_items.begin() + index);
}

// --- TISeeBitmap: the format table -----------------------------------------------------------------

TISeeBitmap::TISeeBitmap()
{
    // The table starts empty and rows are searched in the order they are added. A row with a null
    // saver can be loaded but not saved: FindSaver returns null for it and SaveToFile reports an
    // unsupported type.
    ClearFormats();
    RegisterFormat("ANI", "Animated Cursor", true, ani_load_image, nullptr, 0, 6);
    RegisterFormat("BMP", "Windows Bitmap", false, bmp_load_image, bmp_save_image, 125, 6, "DIB");
    RegisterFormat("BW", "Black and White image", false, bw_load_image, nullptr, 0, 6);
    RegisterFormat("CUR", "Cursor", false, cur_load_image, nullptr, 0, 6);
    RegisterFormat("EMF", "Enhanced Metafile Format", false, emf_load_image, nullptr, 0, 6);
    RegisterFormat("GIF", "Graphics Interchange Format", true, gif_load_image, nullptr, 0, 6);
    RegisterFormat("ICO", "Icon", true, ico_load_image, nullptr, 0, 6);
    RegisterFormat("JBG", "JBIG", false, jbig_load_image, nullptr, 0, 6, "JBIG");
    RegisterFormat("JPG", "JPEG", false, jpeg_load_image, jpeg_save_image, 40, 5, "JPEG");
    RegisterFormat("PCD", "Kodak PhotoCD format", false, pcd_load_image, nullptr, 0, 6, "PCDS");
    RegisterFormat("PCT", "Macintosh PICT", false, pct_load_image, nullptr, 0, 6, "PICT");
    RegisterFormat("PCX", "PCX", false, pcx_load_image, pcx_save_image, 45, 5);
    RegisterFormat("PIC", "SoftImage PIC", false, pics_load_image, pics_save_image, 32, 5);
    RegisterFormat("PIX", "Alias PIX", false, pix_load_image, pix_save_image, 32, 5, "MATTE", "ALPHA", "MASK");
    RegisterFormat("PBM", "Portable Bitmap format", false, pnm_load_image, pnm_save_image, 41, 5, "PGM", "PPM");
    RegisterFormat("PNG", "Portable Network Graphics", false, png_load_image, png_save_image, 47, 5);
    RegisterFormat("PSD", "Adobe Photoshop File", false, psd_load_image, nullptr, 0, 6);
    RegisterFormat("RAS", "Sun Rasterfile Format", false, ras_load_image, ras_save_image, 32, 5);
    RegisterFormat("RLA", "Advanced Visualizer file", false, rla_load_image, rla_save_image, 32, 5);
    RegisterFormat("RLE", "ULAH RLE Format", false, rle_load_image, rle_save_image, 40, 5);
    RegisterFormat("SGI", "SGI Image File Format", false, sgi_load_image, sgi_save_image, 32, 5, "RGB", "RGBA");
    RegisterFormat("TGA", "Targa image file format", false, tga_load_image, tga_save_image, 120, 6);
    RegisterFormat("TIF", "Tagged Image File Format", false, tiff_load_image, tiff_save_image, 45, 5, "TIFF");
    RegisterFormat("WMF", "Windows Metafile Format", false, wmf_load_image, nullptr, 0, 5, "APM");
    RegisterFormat("XBM", "X BitMap Format", false, xbm_load_image, xbm_save_image, 1, 0);
    RegisterFormat("XPM", "X PIxMap Format", false, xpm_load_image, xpm_save_image, 13, 3);
}

void TISeeBitmap::RegisterFormat(const std::string &ext, const std::string &description, bool multiImage,
                                 LoadFunction load, SaveFunction save, std::uint8_t depthSet,
                                 std::uint8_t defaultDepth, const std::string &extra1, const std::string &extra2,
                                 const std::string &extra3, const std::string &extra4, const std::string &extra5)
{
    auto row = std::make_unique<TISeeImageIO>();
    row->Ext = ext;
    row->Description = description;
    row->MultiImage = multiImage ? 1 : 0;
    row->Load = load;
    row->Save = save;
    row->DepthSet = depthSet;
    row->DefaultDepth = defaultDepth;
    // The first empty extra name ends the list, so any name after a gap is dropped: "A", "", "B"
    // registers "A" alone.
    for (const std::string *extra : {&extra1, &extra2, &extra3, &extra4, &extra5}) {
        if (extra->empty())
            break;
        row->Extra[row->ExtraCount++] = *extra;
    }
    m_formats.push_back(std::move(row));
}

const TISeeImageIO *TISeeBitmap::findRow(const std::string &ext) const
{
    // A file name without an extension arrives here as an empty text and finds no format.
    if (ext.empty())
        return nullptr;
    for (const auto &row : m_formats) {
        // Case is ignored, and a row's main extension is tried before its extra ones. When two
        // rows share a name, the one registered first wins.
        if (sameTextAscii(row->Ext, ext))
            return row.get();
        for (int i = 0; i < row->ExtraCount; ++i)
            if (sameTextAscii(row->Extra[std::size_t(i)], ext))
                return row.get();
    }
    return nullptr;
}

LoadFunction TISeeBitmap::FindLoader(const std::string &fileName) const
{
    // The extension alone decides the loader; the content of the file is not looked at here.
    const TISeeImageIO *row = findRow(withoutLeadingDot(std::string(fileExtension(fileName))));
    return row ? row->Load : nullptr;
}

SaveFunction TISeeBitmap::FindSaver(const std::string &formatExt, std::int32_t &saveOption, int &multiImageMode) const
{
    const TISeeImageIO *row = findRow(withoutLeadingDot(formatExt));
    if (!row)
        return nullptr;
    // Mode 2 tells recordForSave to include the frames and the play order, and mode 1 the main
    // image alone. It is set even when the row has no saver, so the returned pointer is what tells
    // whether saving is possible.
    multiImageMode = row->MultiImage ? 2 : 1;
    // The row's main extension is compared, not the caller's text, so "jpeg" also gets JpegQuality
    // and "ppm" gets PbmType. For other formats saveOption keeps the value it came with.
    if (sameTextAscii(row->Ext, "JPG"))
        saveOption = JpegQuality;
    else if (sameTextAscii(row->Ext, "PBM"))
        saveOption = PbmType;
    else if (sameTextAscii(row->Ext, "TIF"))
        saveOption = TifCompression;
    return row->Save;
}

bool TISeeBitmap::GetSaveDepths(const std::string &formatExt, std::uint8_t &depthSet, std::uint8_t &defaultDepth) const
{
    const TISeeImageIO *row = findRow(withoutLeadingDot(formatExt));
    // An unknown format leaves both outputs untouched.
    if (!row)
        return false;
    depthSet = row->DepthSet;
    defaultDepth = row->DefaultDepth;
    return true;
}

std::string TISeeBitmap::ErrorText(int code)
{
    // The texts are returned in English, without a lookup in the current language.
    switch (code) {
    case kCancelled: return "Canceled by user.";
    case kBadImage: return "The file is bad image.";
    case kNotThisFormat: return "The file is not image file.";
    case kOutOfResources: return "Out of system resource.";
    case kFileReadWriteFailed: return "File read/write failed.";
    case kSystemFailed: return "OS failed.";
    case kCommandNotSupported: return "Not support this command.";
    case kFileTypeNotSupported: return "Not support this file type.";
    default: return "Unknown error.";
    }
}

// --- TISeeBitmap: change notification and Assign ---------------------------------------------------

void TISeeBitmap::EndUpdate()
{
    // Calls nest: with a count of 2 the first EndUpdate is silent and the second notifies. A
    // surplus call at 0 does nothing, so the count never goes negative here.
    if (m_updateCount > 0 && --m_updateCount == 0)
        Changed();
}

void TISeeBitmap::Changed()
{
    // Inside an update the call is dropped, because the EndUpdate that brings the count to 0 makes
    // it again.
    if (m_updateCount == 0 && OnChange)
        OnChange();
}

void TISeeBitmap::Assign(const TBitmap *source)
{
    // A null source empties the bitmap. The listener is told in every case, even when the bitmap
    // is assigned to itself and nothing is copied.
    BeginUpdate();
    // Assigning a bitmap to itself would clear its sub-images before copying them.
    if (source != this) {
        // Taken before anything is cleared: the source may be one of this bitmap's own frames.
        TBitmap picture = source ? *source : TBitmap();
        clearContent();
        if (const auto *other = dynamic_cast<const TISeeBitmap *>(source)) {
            m_bitCount = other->m_bitCount;
            m_formatCode = other->m_formatCode;
            m_imageKind = other->m_imageKind;
            m_userValue = other->m_userValue;
            m_frameDelay = other->m_frameDelay;
            m_leftOut = other->m_leftOut;
            for (const std::int32_t frame : other->m_playOrder.Frames())
                m_playOrder.Add(frame);
            for (int i = 0; i < other->m_subImages.Count(); ++i)
                m_subImages.Add() = other->m_subImages.GetItem(i);
        }
        static_cast<TBitmap &>(*this) = std::move(picture);
    }
    EndUpdate();
}

void TISeeBitmap::clearContent()
{
    // Neither notifies nor touches m_lastError, so a caller can set the error text before
    // clearing. Callers wrap it in BeginUpdate and EndUpdate.
    m_subImages.Clear();
    m_playOrder.Clear();
    m_bitCount = m_formatCode = m_imageKind = m_userValue = m_frameDelay = m_leftOut = 0;
    static_cast<TBitmap &>(*this) = TBitmap();
}

// --- TISeeBitmap: load -----------------------------------------------------------------------------

void TISeeBitmap::LoadFromFile(const std::string &fileName)
{
    // The name is checked inside the callback, after loadWith has emptied the bitmap, so a blank
    // name or an unknown type also removes the old picture.
    loadWith([this, &fileName] {
        if (trimmedView(fileName).empty())
            fail("File name is empty.");
        const LoadFunction loader = FindLoader(fileName);
        if (!loader)
            fail("Not support this file type.");
        InfoPtr record = isirw_alloc_INFOSTR();
        if (const int code = loader(fileName, *record); code != kOk)
            fail(ErrorText(code));
        return record;
    });
}

void TISeeBitmap::LoadFromBytes(ByteView bytes, const std::string &ext)
{
    loadWith([this, bytes, &ext] {
        // Bytes carry no file name, so the caller has to name the format by its extension, with or
        // without the dot.
        const TISeeImageIO *row = findRow(withoutLeadingDot(ext));
        if (!row || !row->Load)
            fail("Not support this file type.");
        InfoPtr record = isirw_alloc_INFOSTR();
        if (const int code = load_image_bytes(row->Load, bytes, *record); code != kOk)
            fail(ErrorText(code));
        return record;
    });
}

void TISeeBitmap::loadWith(const std::function<InfoPtr()> &read)
{
    // The outer update holds back the notification that Assign would send, so the listener hears
    // once, when the new picture or the empty one is in place.
    BeginUpdate();
    Assign(nullptr);
    try {
        takeRecord(read());
    } catch (const ISeeFailure &failure) {
        m_lastError = failure.what();
        // The failure may come halfway, say at the third frame, when the main image and two frames
        // are already stored. Clearing again leaves an empty bitmap instead of a partial one.
        clearContent();
    } catch (const std::bad_alloc &) {
        m_lastError = ErrorText(kOutOfResources);
        clearContent();
    }
    EndUpdate();
}

void TISeeBitmap::takeRecord(InfoPtr record)
{
    // Needs an emptied bitmap, as loadWith provides: the play order and frames below are appended
    // to what is there.
    normaliseMainImage(record);

    m_formatCode = record->formatCode;
    m_imageKind = record->imageKind;
    m_userValue = record->userValue;
    // Taken after normalising but before drawnImage, which may raise an image below 4 bits to 4.
    // The value can therefore be lower than the depth of the bitmap itself.
    m_bitCount = record->bitCount;
    m_frameDelay = record->frameDelay;
    m_leftOut = record->leftOut;
    for (const std::int32_t frame : record->playOrder)
        m_playOrder.Add(frame);
    static_cast<TBitmap &>(*this) = drawnImage(*record);

    // Frames are normalised like the main image: a 2-bit frame has no depth a bitmap draws.
    const std::size_t frames = record->imageCount > 1 ? std::size_t(record->imageCount - 1) : 0;
    // imageCount includes the main image, so a count of 4 means 3 frames, and 0 or 1 means none.
    // The second limit stops the loop when the record holds fewer blocks than it announces.
    for (std::size_t i = 0; i < frames && i < record->subImages.size(); ++i) {
        SUBIMGBLOCK &block = record->subImages[i];
        if (!normaliseBody(block))
            fail(ErrorText(kUnknownErrorCode));
        TISeeSubImage &sub = m_subImages.Add();
        sub.Left = block.left;
        sub.Top = block.top;
        sub.Disposal = block.disposal;
        sub.DelayMs = block.delayMs;
        sub.UserInput = block.userInput;
        // This moves the block's pixels out, so the block cannot be drawn a second time.
        sub.Bitmap = drawnImage(block);
    }
    isirw_free_INFOSTR(record);
}

// --- TISeeBitmap: save -----------------------------------------------------------------------------

bool TISeeBitmap::SaveToFile(const std::string &formatExt, const std::string &fileName)
{
    try {
        // The product is formed in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for
        // an empty image.
        if (std::int64_t(width()) * height() == 0)
            fail("The image is empty.");
        if (trimmedView(fileName).empty())
            fail("The file name is empty.");
        SAVESTR params;
        int multiImageMode = 1;
        // params.option is passed by reference, so the stored JPEG, PBM or TIF option goes
        // straight into the parameters the saver receives.
        const SaveFunction save = FindSaver(formatExt, params.option, multiImageMode);
        if (!save)
            fail("No support this file type.");
        InfoPtr record = recordForSave(multiImageMode);
        // The same step normaliseMainImage applies to 1-bit and 4-bit images on loading. It works
        // on the record, which is a copy, so the bitmap does not change.
        if (record->bitCount == 1)
            _1_to_cross(*record);
        else if (record->bitCount == 4)
            _4_to_cross(*record);
        // The system's error number is fetched right after the saver returns, before other work
        // could replace it, and is used for read and write failures alone.
        if (const int code = save(fileName, *record, params); code != kOk)
            fail(code == kFileReadWriteFailed ? writeFailureText(fileName, lastSaveErrorNumber()) : ErrorText(code));
        isirw_free_INFOSTR(record);
        return true;
    } catch (const ISeeFailure &failure) {
        m_lastError = failure.what();
    } catch (const std::bad_alloc &) {
        m_lastError = ErrorText(kOutOfResources);
    }
    // A failed save leaves the picture as it was and the reason in m_lastError; no change is
    // notified either way.
    return false;
}

InfoPtr TISeeBitmap::recordForSave(int multiImageMode) const
{
    InfoPtr record = isirw_alloc_INFOSTR();
    fillImage(*this, *record);
    record->state = 2;
    record->formatCode = m_formatCode;
    record->imageKind = m_imageKind;
    record->userValue = m_userValue;
    record->frameDelay = m_frameDelay;
    record->imageCount = 1;
    // A format for one image stops here, so saving an animation as BMP writes the main image and
    // drops frames and play order without an error.
    if (multiImageMode != 2)
        return record;
    record->playOrder = m_playOrder.Frames();
    // The main image counts too, the reverse of the subtraction in takeRecord: 3 frames give an
    // imageCount of 4 and blocks numbered 1 to 3.
    record->imageCount = m_subImages.Count() + 1;
    for (int i = 0; i < m_subImages.Count(); ++i) {
        const TISeeSubImage &sub = m_subImages.GetItem(i);
        SUBIMGBLOCK block = isirw_alloc_SUBIMGBLOCK();
        block.number = i + 1;
        block.left = sub.Left;
        block.top = sub.Top;
        block.disposal = sub.Disposal;
        block.delayMs = sub.DelayMs;
        block.userInput = sub.UserInput;
        // A frame with an empty bitmap throws here, which fails the whole save before the saver
        // has been called.
        fillImage(sub.Bitmap, block);
        record->subImages.push_back(std::move(block));
    }
    return record;
}

} // namespace zelicon
