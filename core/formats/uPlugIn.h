#pragma once
// The importer and exporter base classes of the format registry, the file naming of exported icons and
// images, and the creation of missing folders.
//
// An importer turns a file into icons appended to a TQVIconList; an exporter writes chosen icons of a list
// into files. They keep no state between calls but LastError, and are used on the user-interface thread.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zelicon {

class TBitmap;
class TQVIcon;
class TQVIconList;

class TIconImport {
public:
    static constexpr std::uint8_t kPaged = 2;        // reads a file page by page (LoadPage)
    static constexpr std::uint8_t kWholeFile = 4;    // reads a whole file at once (Import)
    static constexpr std::uint8_t kNumberPages = 8;  // icons of the pages are named with their page number

    virtual ~TIconImport() = default;

    std::string Ext;                  // upper case, without dot; empty for the screen capture
    std::vector<std::string> Extras;  // further extensions
    std::string Description;
    std::string LastError;
    // What an import that succeeded says of images it left out because they could not be read; empty
    // when it took them all. Each Import of an importer that can leave images out sets it afresh.
    std::string Notice;
    std::uint8_t Flags = 0;

    virtual void Options() {}
    // Appends the file's icons to `list`; `count` = how many were appended.
    virtual bool Import(TQVIconList &list, const std::string &fileName, int &count);
    // Without a bitmap: `page` = the number of pages. With one: page `page` (0 = first) into the bitmap.
    virtual bool LoadPage(const std::string &fileName, int &page, TBitmap *bitmap);
    // Every page of the file, in order. The image-file importer decodes the file once for all of them.
    virtual bool LoadPages(const std::string &fileName, std::vector<TBitmap> &pages);

    // Whether `extension` ("ico", ".ICO") is this importer's main or extra extension.
    bool Serves(std::string_view extension) const;
};

// Told the number of icons an export has finished, after each one; answering false stops the export after
// that icon (it then succeeds with the icons finished so far). Called on the thread that runs the export.
using ExportProgress = std::function<bool(int exported)>;

class TIconExport {
public:
    static constexpr std::uint8_t kHasOptions = 1;

    virtual ~TIconExport() = default;

    std::string Ext;
    std::vector<std::string> Extras;
    std::string Description;
    std::uint8_t Flags = 0;
    std::string LastError;

    // Shows the exporter's options dialog.
    virtual void Options() {}
    // Writes the icons at `indices` (positions in `list`) into `folder`; `exported` = the icons finished.
    // wholeIcon: one picture of each icon at width × height; otherwise every image at its own size.
    // `progress`, when given, hears of each finished icon and may stop the export.
    virtual bool Export(const TQVIconList &list, std::span<const int> indices, bool wholeIcon,
                        int width, int height, const std::string &folder, const std::string &baseName,
                        int &exported, const ExportProgress &progress = {});

protected:
    // The icon at `index` of `list`, or null with LastError set when the list no longer holds it.
    const TQVIcon *iconAt(const TQVIconList &list, int index);
};

// What a reader of a file of several images says when `leftOut` of its `total` images could not be read,
// and when none could; both name the file (`path` without its folder).
std::string leftOutImagesText(int leftOut, int total, std::string_view path);
std::string noImageReadText(std::string_view path);

constexpr std::size_t kMaxFileNameBytes = 255;  // one path component on Linux file systems

// A file name not yet taken for an exported icon (imageIndex < 0) or one of its images: the folder
// (created when missing), the icon's name reduced to safe characters (or the base name and `number`),
// "_width_height_depth" for an image, then "_1", "_2", … while the name is taken, and the extension.
// The name part is cut so that the file name, counter included, stays within kMaxFileNameBytes.
std::string ExportFileName(const TQVIcon &icon, const std::string &folder, const std::string &baseName,
                           const std::string &extension, int number, int imageIndex);

// Creates every missing folder level of `path` from the level that holds position `start`; failures to
// create are ignored.
void ForceFolderPath(const std::string &path, std::size_t start = 0);

} // namespace zelicon
