#pragma once
// The HTML gallery without widgets: one image file per icon and a set of linked pages that show them in a
// grid of rows and columns, with a page list and Prev/Next links at the foot of each page.
//
// The writer works on copies (the icons of the run, taken on the UI thread before it starts), so it may
// run on any thread while the grid keeps painting the live list. Every name of the run is fixed first (a
// name taken earlier in the run counts as taken), then the images are drawn and saved on several threads
// and the pages written, each file atomically, with one flush to disk for the whole run at its end. A failure, or a stop asked for through the stop flag (checked before each icon
// and each page), deletes the files of the names this run chose and nothing else.
//
// Pages are plain ASCII: every text put into them is HTML-escaped (non-ASCII and control characters as
// numeric references) and every link is the full path percent-encoded as a URL path.

#include "core/bitmap/uBitmap.h"
#include "core/icon/uIcon.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon::librarian {

// One icon of the run: its position in the view, its trimmed name and a copy of it.
struct GalleryItem {
    int index = 0;
    std::string name;
    std::shared_ptr<const TQVIcon> icon;
};

struct GallerySettings {
    std::string folder;      // "/" is appended when missing
    int width = 128;         // the size asked of each icon; an icon without it gives its nearest image
    int height = 128;
    int cols = 4;
    int rows = 5;
    std::string libraryName; // the pages are named after it, without folder and extension
    std::string title;
    std::string ext;         // the image format's extension, as the file names carry it
    int defaultDepth = 5;    // the format's default depth index
};

// The pixel format of a gallery image from the format's default depth index: 0 one bit, 2 four, 3 eight,
// 4 sixteen, any other 24.
PixelFormat galleryPixelFormat(int defaultDepthIndex);
// The icon's best image for width × height at 24 bits, drawn at its own size on white at 24 bits, then
// set to the depth of `defaultDepthIndex`.
TBitmap galleryImage(const TQVIcon &icon, int width, int height, int defaultDepthIndex);

// `& < > "` as entities, control characters and everything beyond ASCII (UTF-8) as numeric references.
std::string htmlEscape(std::string_view text);
// A file path as a URL path: UTF-8 bytes other than letters, digits, "-._~" and "/" percent-encoded.
std::string urlPath(std::string_view path);

// Whether a file of that name exists; replaced in tests.
using ExistsFn = std::function<bool(const std::string &path)>;
bool fileExists(const std::string &path);

// folder + "Icon<index>.<ext>" for each index; while the name is taken (exists, or chosen earlier in the
// run) the number 1, 2, ... is appended to the part before the extension (Icon5.jpg, Icon51.jpg, ...).
std::vector<std::string> galleryImageNames(const std::string &folder, const std::vector<int> &indices,
                                           const std::string &ext, const ExistsFn &exists = fileExists);
// folder + base + "_<n>.htm" for `count` pages, n counting from 1 and skipping existing names.
std::vector<std::string> galleryPageNames(const std::string &folder, const std::string &base, int count,
                                          const ExistsFn &exists = fileExists);

// Page `page` (from 0) of the gallery: its cols × rows share of the images with their names, every line
// ended CR LF. `pageLinks` are the pages' links as galleryLink gives them (made once for all pages).
std::string galleryPage(const std::string &title, const std::vector<std::string> &images,
                        const std::vector<std::string> &names, const std::vector<std::string> &pageLinks, int page,
                        int cols, int rows);
// A file's link as an attribute value: urlPath, HTML-escaped.
std::string galleryLink(const std::string &path);

class GalleryWriter {
public:
    // Saves a bitmap in the format to the file; false with `error` set. Called on the writer's threads.
    using Saver = std::function<bool(const TBitmap &bitmap, const std::string &ext, const std::string &path,
                                     std::string &error)>;
    // Message, current step and step total; called on the writer's threads, one call at a time.
    using Progress = std::function<void(const std::string &message, int step, int total)>;

    GalleryWriter(GallerySettings settings, std::vector<GalleryItem> items);

    // The default saves through a TISeeBitmap (atomically).
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // 0: as many as the cores the process may run on, at most 8.
    void setThreads(int threads) { m_threads = threads; }

    // Writes the gallery. False with error() set on failure, or with stopped() when `stop` was raised; both
    // leave nothing of the run on disk. The last progress report has the step at the total.
    bool run(const std::atomic<bool> &stop, const Progress &progress);

    const std::string &error() const { return m_error; }
    bool stopped() const { return m_stopped; }
    const std::vector<std::string> &images() const { return m_images; }
    const std::vector<std::string> &pages() const { return m_pages; }
    int stepTotal() const;

private:
    GallerySettings m_settings;
    std::vector<GalleryItem> m_items;
    Saver m_saver;
    int m_threads = 0;
    std::vector<std::string> m_images;
    std::vector<std::string> m_pages;
    std::string m_error;
    bool m_stopped = false;
};

} // namespace zelicon::librarian
