/*
 * Writes a gallery of icons: an image file for each item, then numbered HTML pages that show the
 * images in a grid and link to one another. run() first fixes the file names, then saves the
 * images on several threads, and starts the pages once the images are done. The worker tasks share
 * a step counter, the first failure's text and a flag per file telling whether saving it was
 * attempted. On a failure or a stop, those flags decide which files are deleted again, so the
 * result is a complete gallery or a cleaned-up one.
 */
#include "librarian/model/GalleryWriter.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/formats/ISee.h"
#include "core/jobs/FanOut.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

namespace zelicon::librarian {

namespace {

constexpr const char *kFont = "<FONT face=\"Verdana, Arial, Helvetica, Sans-Serif\"";

std::string withSlash(std::string folder)
{
    // Applying this twice changes nothing, so the constructor and the naming functions can each
    // call it on the same folder.
    folder = trimmed(folder);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

void line(std::string &out, const std::string &text)
{
    out += text;
    out += "\r\n";
}

// The saver that the constructor installs; a failure comes back as text in `error`, which run()
// records.
bool saveThroughISee(const TBitmap &bitmap, const std::string &ext, const std::string &path, std::string &error)
{
    TISeeBitmap picture;
    picture.Assign(&bitmap);
    if (picture.SaveToFile(ext, path))
        return true;
    error = picture.LastError();
    return false;
}

} // namespace

// Any index other than the four listed gives 24 bits.
PixelFormat galleryPixelFormat(int defaultDepthIndex)
{
    switch (defaultDepthIndex) {
    case kDepthIndex1: return PixelFormat::Bits1;
    case kDepthIndex4: return PixelFormat::Bits4;
    case kDepthIndex8: return PixelFormat::Bits8;
    case kDepthIndex16: return PixelFormat::Bits16;
    default: return PixelFormat::Bits24;
    }
}

TBitmap galleryImage(const TQVIcon &icon, int width, int height, int defaultDepthIndex)
{
    TBitmap bitmap;
    const qvicon::IconImageEntry *entry = icon.Entry(icon.FindImage(width, height, 24));
    // The bitmap takes the size of the image that was found, not the requested one. With no entry
    // it is 0 by 0 and the drawing is skipped.
    const int w = entry ? entry->Width : 0;
    const int h = entry ? entry->Height : 0;
    bitmap = TBitmap(w, h, PixelFormat::Bits24);
    if (!bitmap.isEmpty()) {
        BitmapCanvas canvas(bitmap);
        int drawW = w, drawH = h, bits = 24;
        icon.Draw(canvas.painter(), QRect(0, 0, w, h), drawW, drawH, bits);
    }
    // Converted only after drawing, so the icon is painted in 24 bits and reduced to the target
    // depth in one step.
    bitmap.setPixelFormat(galleryPixelFormat(defaultDepthIndex));
    return bitmap;
}

std::string htmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Decoded to code points so that a character of several UTF-8 bytes gives one reference: "é"
    // becomes "&#233;". The output is plain ASCII and reads the same whatever encoding a browser
    // assumes.
    const std::u32string codes = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU32String();
    for (const char32_t c : codes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (c < 0x20 || c >= 0x7F)
                out += "&#" + std::to_string(std::uint32_t(c)) + ';';
            else
                out += char(c);
        }
    }
    return out;
}

std::string urlPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        // Plain char may be signed; without this a byte such as 0xC3 could be negative and index
        // outside kHex. As unsigned it gives "%C3", and a blank gives "%20".
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~' || b == '/') {
            out += ch;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

bool fileExists(const std::string &path)
{
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing still counts as an existing
    // name.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> galleryImageNames(const std::string &folder, const std::vector<int> &indices,
                                           const std::string &ext, const ExistsFn &exists)
{
    const std::string dir = withSlash(folder);
    std::unordered_set<std::string> taken;
    std::vector<std::string> names;
    names.reserve(indices.size());
    for (const int index : indices) {
        const std::string stem = dir + "Icon" + std::to_string(index);
        std::string name = stem + "." + ext;
        // `taken` is needed because names chosen here are not on disk yet. Repeated indexes
        // collide, and so do suffixed names: in an empty folder, indexes 1, 1, 11 with "png" give
        // Icon1.png, Icon11.png and, as that is now taken, Icon111.png.
        for (int n = 1; taken.count(name) || exists(name); ++n)
            name = stem + std::to_string(n) + "." + ext;
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> galleryPageNames(const std::string &folder, const std::string &base, int count,
                                          const ExistsFn &exists)
{
    const std::string dir = withSlash(folder);
    std::vector<std::string> names;
    // One counter runs across the pages and never goes back, so the names differ without a set of
    // taken ones. With base "lib", two pages and an existing lib_2.htm, the result is lib_1.htm
    // and lib_3.htm.
    int counter = 1;
    for (int p = 0; p < count; ++p) {
        std::string name;
        for (;; ++counter) {
            name = dir + base + "_" + std::to_string(counter) + ".htm";
            if (!exists(name))
                break;
        }
        ++counter;
        names.push_back(std::move(name));
    }
    return names;
}

std::string galleryLink(const std::string &path)
{
    // The order matters: escaping first would let urlPath encode the "&" and ";" of the entities.
    return htmlEscape(urlPath(path));
}

std::string galleryPage(const std::string &title, const std::vector<std::string> &images,
                        const std::vector<std::string> &names, const std::vector<std::string> &pageLinks, int page,
                        int cols, int rows)
{
    const std::string font = kFont;
    const std::string safeTitle = htmlEscape(title);
    const int per = cols * rows;
    // With 4 columns, 3 rows and 20 images, page 1 covers images 12 to 19, as the end is cut from
    // 24 to 20. Pages count from 0 here and are shown from 1. `cols` must not be 0, since the loop
    // divides by it, and `names` needs an entry for each image.
    const int first = page * per;
    const int last = std::min<int>(first + per, int(images.size()));
    const int pageCount = int(pageLinks.size());
    std::string out;

    line(out, "<HTML><HEAD><TITLE>" + safeTitle + "</TITLE></HEAD>");
    line(out, "<BODY bgcolor=\"#ffffff\" text=\"#000099\" link=\"#660066\" vlink=\"#cc99cc\" alink=\"#33ff99\">");
    line(out, "<TABLE>");
    line(out, "<TR><TD ALIGN=CENTER>" + font + " size=\"+1\"><B>" + safeTitle + "</B></FONT></TD></TR>");
    line(out, "<P><TR><TD ALIGN=CENTER><TABLE>");
    for (int j = first; j < last; ++j) {
        // Counted from the page's first image, so a row starts there whatever its overall index.
        // The last row is closed after the loop.
        if ((j - first) % cols == 0) {
            if (j != first)
                line(out, "</TR>");
            line(out, "<TR>");
        }
        const std::string &image = images[std::size_t(j)];
        line(out, "<TD ALIGN=CENTER VALIGN=BOTTOM>" + font + " size=\"-2\"><IMG SRC=\"" + galleryLink(image) +
                      "\" ALT=\"" + htmlEscape(image) + "\"><BR>" + htmlEscape(names[std::size_t(j)]) +
                      "</FONT></TD>");
    }
    line(out, "</TR>");
    line(out, "</TABLE></TD></TR>");
    line(out, "<TR><TD ALIGN=CENTER><BR>" + font + "> <B>Page:</B>&nbsp;&nbsp;</FONT>");
    for (int q = 0; q < pageCount; ++q) {
        const std::string number = std::to_string(q + 1);
        if (q == page)
            line(out, font + "><B>" + number + "</B></FONT>&nbsp;");
        else
            line(out, "<A HREF=\"" + pageLinks[std::size_t(q)] + "\">" + font + ">" + number +
                          "</FONT></A>&nbsp;");
    }
    line(out, "</TD></TR>");
    line(out, "<P><TR><TD ALIGN=CENTER><TR><TD ALIGN=CENTER>[ " + font + ">");
    line(out, page > 0 ? "<A HREF=\"" + pageLinks[std::size_t(page - 1)] + "\">Prev</A>"
                       : std::string("Prev"));
    line(out, "</FONT> ]&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;[ " + font + ">");
    line(out, page < pageCount - 1 ? "<A HREF=\"" + pageLinks[std::size_t(page + 1)] + "\">Next</A>"
                                   : std::string("Next"));
    line(out, "</FONT> ]</TD></TR></TABLE></BODY></HTML>");
    return out;
}

GalleryWriter::GalleryWriter(GallerySettings settings, std::vector<GalleryItem> items)
    : m_settings(std::move(settings)), m_items(std::move(items)), m_saver(saveThroughISee)
{
    m_settings.folder = withSlash(m_settings.folder);
}

int GalleryWriter::stepTotal() const
{
    const int per = std::max(1, m_settings.cols * m_settings.rows);
    const int n = int(m_items.size());
    // One step per image plus one per page, the pages rounded up: 25 items at 12 a page give 25 +
    // 3 = 28. The lower bound of 1 on `per` keeps a zero grid from dividing by zero.
    return n + (n + per - 1) / per;
}

bool GalleryWriter::run(const std::atomic<bool> &stop, const Progress &progress)
{
    const int total = stepTotal();
    const int per = std::max(1, m_settings.cols * m_settings.rows);
    const int n = int(m_items.size());
    m_error.clear();
    m_stopped = false;

    std::vector<int> indices;
    std::vector<std::string> names;
    for (const GalleryItem &item : m_items) {
        indices.push_back(item.index);
        names.push_back(item.name);
    }
    // The names are settled before a task starts: each page needs the names of the others for its
    // links, and the threads then only read these lists.
    m_images = galleryImageNames(m_settings.folder, indices, m_settings.ext);
    m_pages = galleryPageNames(m_settings.folder, fileStem(m_settings.libraryName), (n + per - 1) / per);

    // Only the names this run saved to are deleted again: a name chosen but never saved to may meanwhile
    // have been taken by someone else.
    std::vector<std::atomic<bool>> written(m_images.size() + m_pages.size());
    std::mutex mutex;  // guards the step, the reports and the first failure
    int step = 0;
    std::string failure;
    std::atomic<bool> failed{false};
    auto report = [&](const std::string &message) {
        // Held during the callback too, so reports arrive one at a time with rising steps, though
        // possibly on different threads.
        std::lock_guard lock(mutex);
        ++step;
        if (progress)
            progress(message, step, total);
    };
    auto fail = [&](const std::string &text) {
        std::lock_guard lock(mutex);
        // Later failures are dropped; exchange lets just the first one store its text.
        if (!failed.exchange(true))
            failure = text;
    };
    auto halted = [&] { return failed.load() || stop.load(); };

    // Runs task(0..count-1) on the run's threads (this one among them), each thread with one flush for the
    // whole run (below); the pages start once every image is done. A task is skipped once the run halts.
    const std::size_t threads = std::size_t(m_threads > 0 ? m_threads : int(std::min(8u, availableCores())));
    auto runTasks = [&](int count, const std::function<void(int)> &task) {
        fanOut<BatchedFlush>(std::size_t(count), threads, [&](BatchedFlush &, std::size_t t) {
            // Checked before a task starts; one already running finishes its file.
            if (!halted())
                task(int(t));
        });
    };

    runTasks(n, [&](int i) {
        const std::string &file = m_images[std::size_t(i)];
        report(TranslateFormat("Copy icon to %s", {std::string(fileName(file))}));
        const TBitmap bitmap =
            galleryImage(*m_items[std::size_t(i)].icon, m_settings.width, m_settings.height, m_settings.defaultDepth);
        std::string error;
        // Set before saving, so a file left half written by a failed save is deleted as well.
        written[std::size_t(i)] = true;
        if (!m_saver(bitmap, m_settings.ext, file, error))
            fail(error.empty() ? "Cannot write " + file : error);
    });

    std::vector<std::string> pageLinks;
    for (const std::string &page : m_pages)
        pageLinks.push_back(galleryLink(page));
    runTasks(int(m_pages.size()), [&](int p) {
        const std::string &file = m_pages[std::size_t(p)];
        report(TranslateFormat("Generate html file %s", {std::string(fileName(file))}));
        const std::string page = galleryPage(m_settings.title, m_images, names, pageLinks, p, m_settings.cols, m_settings.rows);
        std::string error;
        written[m_images.size() + std::size_t(p)] = true;
        if (!writeFileAtomically(file, std::as_bytes(std::span(page.data(), page.size())), error))
            fail(error);
    });

    // Skipped when the run has halted, as its files are about to be deleted. A failed flush counts
    // as a failure of the run and leads to the same clean-up.
    if (!failed && !stop) {
        std::string error;
        if (!flushFileSystem(m_settings.folder, error))
            fail(error);
    }
    if (failed || stop) {
        // A failure outranks a stop: m_stopped is true only when nothing failed, and m_error is
        // then empty.
        m_stopped = !failed;
        m_error = failed ? failure : std::string();
        for (std::size_t f = 0; f < written.size(); ++f)
            if (written[f])
                ::unlink((f < m_images.size() ? m_images[f] : m_pages[f - m_images.size()]).c_str());
        // Reports the full step count though steps were skipped, so a progress display ends
        // complete; after a stop the message is empty.
        if (progress)
            progress(m_stopped ? std::string() : m_error, total, total);
        return false;
    }
    if (progress)
        progress(Translate("Finished"), total, total);
    return true;
}

} // namespace zelicon::librarian
