/*
 * Moves icons between files and the in-memory list: an importer turns what a file holds into
 * TQVIcon objects and appends them to a TQVIconList, and an exporter writes the icons chosen by
 * index. Picture formats pass through a TISeeBitmap both ways, while library formats are left to a
 * reader or writer object whose error text is copied out. Failure is a false return, and the count
 * of icons done comes back in an output parameter. A progress callback that returns false ends an
 * export early, which is no failure. Save options go into the bitmap just before saving.
 */
#include "uPlugInImp.h"

#include "FormatDialogHook.h"
#include "ISee.h"

#include "base/AtomicFile.h"
#include "base/IconDirectory.h"
#include "base/MappedFile.h"
#include "base/TextUtil.h"
#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/UResourceFunction.h"
#include "core/library/uICL.h"
#include "core/library/uQVIlb.h"
#include "qvicon/DibLayout.h"
#include "qvicon/DrawableIcon.h"
#include "qvicon/LastError.h"
#include "qvicon/QVIcon.h"

#include <QPainter>

namespace zelicon {

namespace {

// Copies the first ExtraCount entries of the row's fixed table into strings the plug-in owns.
// ExtraCount must not exceed the table's length.
std::vector<std::string> extrasOf(const TISeeImageIO &row)
{
    return std::vector<std::string>(row.Extra.begin(), row.Extra.begin() + row.ExtraCount);
}

} // namespace

// ---- importers ---------------------------------------------------------------------------------------

TIconImport_ScnCap::TIconImport_ScnCap()
{
    Description = Translate("Screen Capture");
    Flags = kPaged;
}

// Here the page is a result, not a request: its value on entry is not read, and a cancelled
// capture leaves it as it was.
bool TIconImport_ScnCap::LoadPage(const std::string &, int &page, TBitmap *bitmap)
{
    // The hook takes a bitmap by reference, so a caller that passes null gets this scratch bitmap
    // and the capture runs all the same.
    TBitmap unused;
    TCaptureStyle style = TCaptureStyle::Desktop;
    if (!formatDialogHook().captureScreen(bitmap ? *bitmap : unused, style)) {
        LastError = Translate("User canceled.");
        return false;
    }
    page = static_cast<int>(style);
    return true;
}

TIconImport_Icon::TIconImport_Icon()
{
    Ext = "ICO";
    Extras = {"CUR"};
    Description = Translate("Icon");
    Flags = kWholeFile;
}

bool TIconImport_Icon::Import(TQVIconList &list, const std::string &fileName, int &count)
{
    count = 0;
    // A notice from an earlier import through the same object must not be taken for one about this
    // file.
    Notice.clear();
    Bytes file;
    if (!readWholeFile(fileName, file, LastError))
        return false;
    const ReadResult<IconDirectory> directory = readIconDirectory(file);
    if (!directory) {
        LastError = Translate("The file is not icon file.");
        return false;
    }
    if (directory->entries.empty()) {
        LastError = Translate("The file holds no icon images.");
        return false;
    }
    auto icon = std::make_unique<TQVIcon>();
    for (const IconDirectoryEntry &entry : directory->entries) {
        // The entry's block is tested before it is dereferenced, because an entry can come without
        // one. AddImage then copies the bytes, so the icon does not depend on the file buffer.
        if (entry.block && qvicon::inspectBlock(*entry.block).kind != qvicon::BlockKind::Invalid)
            icon->AddImage(*entry.block);
    }
    // Counts the directory's entries, readable or not, so that the difference from ImageCount
    // gives the images left out. With 5 entries of which 3 were added, the notice speaks of 2 out
    // of 5.
    const int images = static_cast<int>(directory->entries.size());
    if (icon->ImageCount() == 0) {
        LastError = noImageReadText(fileName);
        return false;
    }
    if (icon->ImageCount() < images)
        Notice = leftOutImagesText(images - icon->ImageCount(), images, fileName);
    // The name has to be set before the move below, after which the pointer is null.
    icon->SetName(fileStem(fileName));
    list.Add(std::move(icon));
    count = 1;
    return true;
}

TIconImport_Apps::TIconImport_Apps()
{
    Ext = "CPL";
    Extras = {"OCX"};
    Description = Translate("Application, Library");
    Flags = kWholeFile;
}

bool TIconImport_Apps::Import(TQVIconList &list, const std::string &fileName, int &count)
{
    count = 0;
    // The mapping stays open until the end of the function, since the groups found in it are
    // handled as byte views and not as copies.
    MappedFile file;
    if (!file.map(fileName, LastError))
        return false;
    std::string notPe;
    const ReadResult<ExecutableIcons> found = readExecutableIcons(file.bytes(), notPe);
    if (!found)
        return true;  // what is no executable holds no icons, as the system's extraction finds none
    for (const ResourceIcon &group : found->icons) {
        auto icon = std::make_unique<TQVIcon>();
        addSystemImages(group, *icon);
        // A group that gave no image at either size is passed over and not counted, so count can
        // be lower than the number of groups.
        if (icon->ImageCount() == 0)
            continue;
        icon->SetName(fileStem(fileName));
        list.Add(std::move(icon));
        ++count;
    }
    return true;
}

void TIconImport_Apps::addSystemImages(const ResourceIcon &group, TQVIcon &icon)
{
    // What the system's extraction gives: a 16 × 16 small and a 32 × 32 large icon, each drawn from the
    // group's image nearest that size, each added as a 16-colour image.
    TQVIcon source;
    for (const ByteView block : group.images)
        source.AddImage(block);
    if (source.ImageCount() == 0)
        return;
    for (const int side : {16, 32}) {
        // FindImage prefers the wanted size at 32 bits, then the deepest image of that size, then
        // the nearest area. With 32 × 32 images of 4 and 8 bits, side 32 takes the 8-bit one just
        // as it is.
        int index = source.FindImage(side, side, 32);
        const qvicon::IconImageEntry *entry = source.Entry(index);
        // FindImage gives an index even when no image has the wanted size, so the entry's real
        // size decides whether a rendering is needed.
        if (!entry || entry->Width != side || entry->Height != side) {
            if (!source.AddRenderedImage(index, side, side, 32))
                continue;
            // A rendered image is appended to the source, so it is the last one. The entry pointer
            // fetched above may be stale by now and is not used again.
            index = source.ImageCount() - 1;
        }
        if (auto drawable = qvicon::DrawableIcon::fromBlock(source.Image(index)))
            icon.AddFromIconHandle(drawable.get());
    }
}

TIconImport_Icl::TIconImport_Icl()
{
    Ext = "ICL";
    Extras = {"DLL", "EXE"};
    Description = Translate("Icon Library");
    Flags = kWholeFile;
}

bool TIconImport_Icl::Import(TQVIconList &list, const std::string &fileName, int &count)
{
    TQVIcl reader;
    // The reader fills the list and the count itself; its error text has to be copied before the
    // reader goes out of scope.
    const bool ok = reader.LoadFromFile(fileName, list, count);
    if (!ok)
        LastError = reader.LastError;
    return ok;
}

TIconImport_Ilb::TIconImport_Ilb()
{
    Ext = "ILB";
    Description = Translate("Brightmark Library");
    Flags = kWholeFile;
}

bool TIconImport_Ilb::Import(TQVIconList &list, const std::string &fileName, int &count)
{
    TQVIlb reader(fileName);
    const bool ok = reader.Load(fileName, list, count);
    if (!ok)
        LastError = reader.LastError;
    return ok;
}

TIconImport_Imagefile::TIconImport_Imagefile(const TISeeImageIO &row)
{
    Ext = row.Ext;
    Extras = extrasOf(row);
    Description = row.Description;
    // LoadPage and LoadPages serve both kinds of row; a multi-image format also gets kNumberPages.
    Flags = row.MultiImage ? kPaged | kWholeFile | kNumberPages : kPaged | kWholeFile;
}

// Success is judged by whether the bitmap holds a picture after the call, and the error text is
// taken from the bitmap, which is local to the callers.
bool TIconImport_Imagefile::load(const std::string &fileName, TISeeBitmap &image)
{
    image.LoadFromFile(fileName);
    if (image.isEmpty()) {
        LastError = image.LastError();
        return false;
    }
    return true;
}

bool TIconImport_Imagefile::LoadPages(const std::string &fileName, std::vector<TBitmap> &pages)
{
    TISeeBitmap image;
    if (!load(fileName, image))
        return false;
    // The caller's pages are cleared once the file has loaded, so a failed load leaves them as
    // they were.
    pages.clear();
    // Page 0 is the image itself, cut down to its TBitmap part; the sub-images follow as pages 1
    // and up, the same numbering as in LoadPage.
    pages.push_back(static_cast<const TBitmap &>(image));
    for (int i = 0; i < image.SubImages().Count(); ++i)
        pages.push_back(image.SubImages().GetItem(i).Bitmap);
    return true;
}

bool TIconImport_Imagefile::Import(TQVIconList &list, const std::string &fileName, int &count)
{
    count = 0;
    std::vector<TBitmap> pages;
    if (!LoadPages(fileName, pages))
        return false;
    for (TBitmap &page : pages) {
        auto icon = std::make_unique<TQVIcon>();
        // With exact false the zero sizes are ignored: the page keeps its own depth, and a side
        // longer than 128 is cut to 128 on its own account, so a 300 × 200 page becomes 128 × 128.
        // The call may change the page's pixel format, which is why the loop takes it by plain
        // reference.
        if (!icon->AddFromBitmap(page, false, 0, 0, false, 0, 0)) {
            LastError = icon->LastError();
            // Icons of earlier pages stay in the list when a later page fails, and count tells how
            // many there are.
            return false;
        }
        icon->SetName(fileStem(fileName));
        list.Add(std::move(icon));
        ++count;
    }
    return true;
}

bool TIconImport_Imagefile::LoadPage(const std::string &fileName, int &page, TBitmap *bitmap)
{
    TISeeBitmap image;
    if (!load(fileName, image))
        return false;
    // The main image is no sub-image, hence the one added. Three sub-images make four pages, 0 to
    // 3, and page 3 is sub-image 2.
    const int pages = image.SubImages().Count() + 1;
    // A null bitmap turns the call into a query: page is not read but set to the number of pages.
    if (!bitmap) {
        page = pages;
        return true;
    }
    // A file of one image gives it for every page asked; a multi-image file fails beyond its last page.
    if (page < 0 || (pages > 1 && page >= pages)) {
        LastError = Translate("Icon image page no overflow");
        return false;
    }
    *bitmap = page == 0 || pages == 1 ? static_cast<const TBitmap &>(image)
                                      : image.SubImages().GetItem(page - 1).Bitmap;
    return true;
}

// ---- exporters ---------------------------------------------------------------------------------------

TIconExport_Icon::TIconExport_Icon()
{
    Ext = "ICO";
    Description = Translate("Icon");
}

// Writes one file for each chosen icon. On a failure, exported holds the number of files written
// before it, and those files stay on disk.
bool TIconExport_Icon::Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon,
                              int width, int height, const std::string &folder, const std::string &baseName,
                              int &exported, const ExportProgress &progress)
{
    exported = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const TQVIcon *found = iconAt(list, indices[i]);
        if (!found)
            return false;
        const TQVIcon &icon = *found;
        // The number handed over is the place in the selection, counted from 1, and not the index
        // in the list: indices 4 and 7 give numbers 1 and 2. The last argument is -1 because the
        // file does not stand for one image of the icon.
        const std::string fileName = ExportFileName(icon, folder, baseName, "ico", static_cast<int>(i) + 1, -1);
        if (!icon.SaveToIco(fileName, wholeIcon, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height))) {
            LastError = icon.LastError();
            // The library's fixed text names neither the file nor the cause; its reason gives both.
            const std::string reason = qvicon::lastErrorReason();
            // Equal texts show that the failure came from the library. A text the icon set itself,
            // as for an icon without images, gets no reason added.
            if (LastError == qvicon::lastError() && !reason.empty())
                LastError += "\n" + reason;
            return false;
        }
        ++exported;
        if (progress && !progress(exported))
            break;
    }
    return true;
}

TIconExport_Icl::TIconExport_Icl()
{
    Ext = "ICL";
    Description = Translate("Icon Library");
}

bool TIconExport_Icl::Export(const TQVIconList &list, std::span<const int> indices, bool, int, int,
                             const std::string &, const std::string &baseName, int &exported,
                             const ExportProgress &progress)
{
    exported = 0;
    if (trimmedView(baseName).empty()) {
        LastError = Translate("The file name is empty.");
        return false;
    }
    TQVIconList copies;
    for (const int index : indices) {
        const TQVIcon *icon = iconAt(list, index);
        if (!icon)
            return false;
        // The new list takes ownership of what it is given, while the source list is const and
        // keeps its icons, so copies go in.
        auto copy = std::make_unique<TQVIcon>();
        copy->Assign(*icon);
        copies.Add(std::move(copy));
        // The library is written once at the end: a stop ends the gathering, and the icons gathered so
        // far make the library.
        if (progress && !progress(copies.Count()))
            break;
    }
    TQVIcl writer;
    if (!writer.SaveToFile(baseName, copies)) {
        LastError = writer.LastError;
        return false;
    }
    // Set after the file is written: a failed save reports 0, although the progress callback has
    // already been called with higher numbers.
    exported = copies.Count();
    return true;
}

TIconExport_Imagefile::TIconExport_Imagefile(const TISeeImageIO &row)
{
    Ext = row.Ext;
    Extras = extrasOf(row);
    Description = row.Description;
}

// In whole-icon mode an icon gives one picture of the asked size; otherwise it gives a file for
// each of its images, at the image's own size. The exported count is of icons, not files, so an
// icon with three images writes three files and adds one.
bool TIconExport_Imagefile::Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon,
                                   int width, int height, const std::string &folder, const std::string &baseName,
                                   int &exported, const ExportProgress &progress)
{
    exported = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const TQVIcon *found = iconAt(list, indices[i]);
        if (!found)
            return false;
        const TQVIcon &icon = *found;
        const int number = static_cast<int>(i) + 1;
        if (wholeIcon) {
            if (!SaveWholeIcon(icon, ExportFileName(icon, folder, baseName, Ext, number, -1), width, height))
                return false;
        } else {
            for (int n = 0; n < icon.ImageCount(); ++n) {
                if (!SaveIconImage(icon, n, ExportFileName(icon, folder, baseName, Ext, number, n)))
                    return false;
            }
        }
        ++exported;
        if (progress && !progress(exported))
            break;
    }
    return true;
}

// Turns the bit count into a depth number, which is also a bit position in the format's depth set,
// and falls back to the format's default if that bit is clear. With 16 bits the number is 4; a set
// of 0x0C holds just 2 and 3, so a default of 3 gives Bits8.
bool TIconExport_Imagefile::SavePixelFormat(const std::string &extension, int bitCount, PixelFormat &format)
{
    int depth = 5;
    switch (bitCount) {
    case 1: depth = 0; break;
    case 4: depth = 2; break;
    case 8: depth = 3; break;
    case 16: depth = 4; break;
    default: depth = 5; break;
    }
    // An empty bitmap, made just to ask for the depths the format can be saved with.
    TISeeBitmap probe;
    std::uint8_t depthSet = 0, defaultDepth = 0;
    if (!probe.GetSaveDepths(extension, depthSet, defaultDepth)) {
        LastError = Translate("Save not support this format");
        return false;
    }
    if ((depthSet & (1u << depth)) == 0)
        depth = defaultDepth;
    switch (depth) {
    case 0: format = PixelFormat::Bits1; break;
    case 2: format = PixelFormat::Bits4; break;
    case 3: format = PixelFormat::Bits8; break;
    case 4: format = PixelFormat::Bits16; break;
    // Covers depth 5 and any default number that has no case above.
    default: format = PixelFormat::Bits24; break;
    }
    return true;
}

bool TIconExport_Imagefile::saveDrawn(TISeeBitmap &bitmap, int drawnBits, const std::string &fileName)
{
    PixelFormat format = PixelFormat::Bits24;
    if (!SavePixelFormat(Ext, drawnBits, format))
        return false;
    // The size is noted before the pixel format changes and set again afterwards, so that the file
    // gets the size that was drawn.
    const int width = bitmap.width(), height = bitmap.height();
    bitmap.setPixelFormat(format);
    bitmap.setSize(width, height);
    // A virtual call: a format with a save option fills in its field here. It has to come before
    // SaveToFile, which is given no option of its own.
    GetSaveParam(bitmap);
    if (!bitmap.SaveToFile(Ext, fileName)) {
        LastError = bitmap.LastError();
        return false;
    }
    return true;
}

bool TIconExport_Imagefile::SaveWholeIcon(const TQVIcon &icon, const std::string &fileName, int width, int height)
{
    TISeeBitmap bitmap;
    bitmap.setSize(width, height);
    // These go in as the wanted figures and come back as those of the image drawn, so bits then
    // tells the depth to save with. For an icon without images bits stays 0, which SavePixelFormat
    // treats like 24.
    int w = width, h = height, bits = 0;
    {
        // The canvas lives in a block of its own, so that painting has ended before saveDrawn
        // changes the bitmap.
        BitmapCanvas canvas(bitmap);
        icon.Draw(canvas.painter(), QRect(0, 0, width, height), w, h, bits);
    }
    return saveDrawn(bitmap, bits, fileName);
}

bool TIconExport_Imagefile::SaveIconImage(const TQVIcon &icon, int imageIndex, const std::string &fileName)
{
    const qvicon::IconImageEntry *entry = icon.Entry(imageIndex);
    if (!entry) {
        LastError = Translate("Icon image page no overflow");
        return false;
    }
    // Draw takes no image index, so the image is asked for by its own size and depth.
    int w = entry->Width, h = entry->Height, bits = entry->BitCount;
    TISeeBitmap bitmap;
    bitmap.setSize(w, h);
    {
        BitmapCanvas canvas(bitmap);
        icon.Draw(canvas.painter(), QRect(0, 0, entry->Width, entry->Height), w, h, bits);
    }
    return saveDrawn(bitmap, bits, fileName);
}

// Does nothing for a format without a save option; TIconExport_Optioned overrides it.
void TIconExport_Imagefile::GetSaveParam(TISeeBitmap &) const {}

namespace {

std::int32_t readOption(const std::string &file, const char *section, const char *key, std::int32_t fallback)
{
    // The file is opened anew on each call, so a value written by Options is found by the next
    // save.
    return IniFile(file).readInt(section, key, fallback);
}

void writeOption(const std::string &file, const char *section, const char *key, std::int32_t value)
{
    IniFile ini(file);
    ini.writeInt(section, key, value);
    ini.save();
}

// Where each option is kept and what it is before it is first set, with its format's extension and name.
struct OptionPlace {
    const char *ext;
    const char *description;
    const char *section;
    const char *key;
    std::int32_t fallback;
};

// The one place that ties an option to its section and key. Options and GetSaveParam both go
// through it, so what the dialog writes is what a save reads.
OptionPlace placeOf(SaveOption option)
{
    switch (option) {
    case SaveOption::JpegQuality: return {"JPG", "JPEG", "PlugIn_Jpeg_SavePara", "Quality", 75};
    case SaveOption::TiffCompression: return {"TIF", "Tagged Image File Format", "PlugIn_Tiff_SavePara", "Compress", 0};
    case SaveOption::PnmStoreType: return {"PBM", "Portable Bitmap format", "PlugIn_Pnm_SavePara", "StoredType", 0};
    }
    return {};
}

// The option's own dialog; the TIFF and PNM options are one byte each.
bool editOption(SaveOption option, std::int32_t &value)
{
    FormatDialogHook &hook = formatDialogHook();
    if (option == SaveOption::JpegQuality)
        return hook.editJpegQuality(value);
    // The value is narrowed to its low byte for the dialog, so a stored 258 is shown as 2. It is
    // copied back even if nothing changed, which does no harm, as Options writes on true alone.
    auto byte = static_cast<std::uint8_t>(value);
    const bool changed = option == SaveOption::TiffCompression ? hook.editTiffCompression(byte)
                                                               : hook.editPnmStoreType(byte);
    value = byte;
    return changed;
}

} // namespace

TIconExport_Optioned::TIconExport_Optioned(const TISeeImageIO &row, std::string optionsFile, SaveOption option)
    : TIconExport_Imagefile(row), OptionsFile(std::move(optionsFile)), m_option(option)
{
    const OptionPlace place = placeOf(option);
    // Replaces the row's extension and description set by the base class; Extras stay as the row
    // gave them.
    Ext = place.ext;
    Description = place.description;
    Flags = kHasOptions;
}

void TIconExport_Optioned::Options()
{
    const OptionPlace place = placeOf(m_option);
    std::int32_t value = readOption(OptionsFile, place.section, place.key, place.fallback);
    // A dialog that reports no change leaves the options file untouched, so a fallback value is
    // not written into it.
    if (editOption(m_option, value))
        writeOption(OptionsFile, place.section, place.key, value);
}

void TIconExport_Optioned::GetSaveParam(TISeeBitmap &bitmap) const
{
    const OptionPlace place = placeOf(m_option);
    const std::int32_t value = readOption(OptionsFile, place.section, place.key, place.fallback);
    switch (m_option) {
    case SaveOption::JpegQuality: bitmap.JpegQuality = value; break;
    case SaveOption::TiffCompression: bitmap.TifCompression = static_cast<std::uint8_t>(value); break;
    case SaveOption::PnmStoreType: bitmap.PbmType = static_cast<std::uint8_t>(value); break;
    }
}

} // namespace zelicon
