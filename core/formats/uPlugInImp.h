#pragma once
// The importers and exporters of the format registry: icon and cursor files, applications, icon
// libraries, the legacy library format, screen captures, and every format of the image-format table.

#include "uPlugIn.h"

#include "core/bitmap/uBitmap.h"

#include <memory>
#include <utility>

namespace zelicon {

class TISeeBitmap;
struct TISeeImageIO;
struct ResourceIcon;

class TIconImport_ScnCap : public TIconImport {
public:
    TIconImport_ScnCap();
    // Runs the screen capture into the bitmap through the format dialog hook; `page` = the capture style.
    // Without an installed hook it fails as cancelled. The file name is unused.
    bool LoadPage(const std::string &fileName, int &page, TBitmap *bitmap) override;
};

// Icon and cursor files: one icon of every image block that reads (a bitmap that passes the icon code's
// check, or a PNG image). The blocks that do not, or that do not lie in the file, are left out and told in
// Notice; a file whose directory names images but none reads fails with a text naming it. Unlike a
// library's, the blocks need not be kept byte for byte: the import never writes the file back.
class TIconImport_Icon : public TIconImport {
public:
    TIconImport_Icon();
    bool Import(TQVIconList &list, const std::string &fileName, int &count) override;
};

// Control-panel and control files are executables: their icons come through the icon library reader,
// per icon group a 16 × 16 and a 32 × 32 image drawn from the images nearest those sizes, each as a
// 16-colour image. A file that is no executable holds no icons.
class TIconImport_Apps : public TIconImport {
public:
    TIconImport_Apps();
    bool Import(TQVIconList &list, const std::string &fileName, int &count) override;

private:
    static void addSystemImages(const ResourceIcon &group, TQVIcon &icon);
};

class TIconImport_Icl : public TIconImport {
public:
    TIconImport_Icl();
    bool Import(TQVIconList &list, const std::string &fileName, int &count) override;
};

class TIconImport_Ilb : public TIconImport {
public:
    TIconImport_Ilb();
    bool Import(TQVIconList &list, const std::string &fileName, int &count) override;
};

class TIconImport_Imagefile : public TIconImport {
public:
    explicit TIconImport_Imagefile(const TISeeImageIO &row);
    bool Import(TQVIconList &list, const std::string &fileName, int &count) override;
    bool LoadPage(const std::string &fileName, int &page, TBitmap *bitmap) override;
    bool LoadPages(const std::string &fileName, std::vector<TBitmap> &pages) override;

private:
    bool load(const std::string &fileName, TISeeBitmap &image);
};

class TIconExport_Icon : public TIconExport {
public:
    TIconExport_Icon();
    bool Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon, int width,
                int height, const std::string &folder, const std::string &baseName, int &exported,
                const ExportProgress &progress = {}) override;
};

class TIconExport_Icl : public TIconExport {
public:
    TIconExport_Icl();
    // Writes the icons into the one library file `baseName` (a full path).
    bool Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon, int width,
                int height, const std::string &folder, const std::string &baseName, int &exported,
                const ExportProgress &progress = {}) override;
};

class TIconExport_Imagefile : public TIconExport {
public:
    explicit TIconExport_Imagefile(const TISeeImageIO &row);
    bool Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon, int width,
                int height, const std::string &folder, const std::string &baseName, int &exported,
                const ExportProgress &progress = {}) override;

    // The pixel format an image of `bitCount` bits is saved with in format `extension`.
    bool SavePixelFormat(const std::string &extension, int bitCount, PixelFormat &format);
    bool SaveWholeIcon(const TQVIcon &icon, const std::string &fileName, int width, int height);
    bool SaveIconImage(const TQVIcon &icon, int imageIndex, const std::string &fileName);
    // Puts the format's save option into the bitmap before it is saved.
    virtual void GetSaveParam(TISeeBitmap &bitmap) const;

private:
    bool saveDrawn(TISeeBitmap &bitmap, int drawnBits, const std::string &fileName);
};

// The save option of the three formats that have one.
enum class SaveOption { JpegQuality, TiffCompression, PnmStoreType };

// A format with a save option: the option is read from the registry's options file at every save, and
// Options() edits it through the format dialog hook.
class TIconExport_Optioned : public TIconExport_Imagefile {
public:
    TIconExport_Optioned(const TISeeImageIO &row, std::string optionsFile, SaveOption option);
    void Options() override;
    void GetSaveParam(TISeeBitmap &bitmap) const override;
    std::string OptionsFile;

private:
    SaveOption m_option;
};

// Each format with a save option is a type of its own, so that callers can tell them apart.
template <SaveOption kOption> class TIconExport_WithOption final : public TIconExport_Optioned {
public:
    TIconExport_WithOption(const TISeeImageIO &row, std::string optionsFile)
        : TIconExport_Optioned(row, std::move(optionsFile), kOption)
    {
    }
};

using TIconExport_Jpeg = TIconExport_WithOption<SaveOption::JpegQuality>;
using TIconExport_Tiff = TIconExport_WithOption<SaveOption::TiffCompression>;
using TIconExport_Pbm = TIconExport_WithOption<SaveOption::PnmStoreType>;

} // namespace zelicon
