#pragma once
// ImageFileLoader: fills a TQVImageFileList with images without decoding on the UI thread: files named by
// (path, name) pairs, or files' bytes already in memory (the images of a saved page). The images are
// decoded on an OrderedWorkerPool, each job with its own TISeeBitmap, and the items are appended on the UI
// thread in the given order, so the list ends up as if Add had been called for each in turn (a path already
// listed, or given twice, is added once; an image that does not decode is left out).
// Each item keeps its decoded picture for making its icon later, as long as the pictures of one load fit
// the picture budget; an image decoded once the budget is spent keeps only its thumbnail frames (and, when
// it came from memory, its file's bytes, which its icon is then made from). So the worker count and the
// budget bound the full-size pictures in memory at once.
//
// stop() lets the jobs under way end and delivers no more after the first job that did not run. A Clear of
// the list ends the load: nothing decoded for it arrives afterwards. The list must outlive the loader.
// UI thread only.

#include "core/jobs/OrderedWorkerPool.h"

#include "base/ByteReader.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelicon::netpick {

class TQVImageFileItem;
class TQVImageFileList;

// One image to load: a file, or a file's bytes in memory.
struct ImageToLoad {
    std::string path;                    // the file; with bytes, what the item is known by
    std::string name;
    std::shared_ptr<const Bytes> bytes;  // null: the file at `path` is read
    std::string ext;                     // with bytes: the format's extension
};

constexpr std::int64_t kDefaultPictureBudgetBytes = std::int64_t(512) * 1024 * 1024;

class ImageFileLoader : public QObject {
    Q_OBJECT
public:
    using PathAndName = std::pair<std::string, std::string>;

    explicit ImageFileLoader(TQVImageFileList &list, QObject *parent = nullptr,
                             int workers = OrderedWorkerPoolBase::defaultWorkerCount(),
                             std::int64_t pictureBudgetBytes = kDefaultPictureBudgetBytes);

    // Starts loading the files, or the images; a load still running is cancelled first.
    void start(const std::vector<PathAndName> &files);
    void start(const std::vector<ImageToLoad> &images);
    void stop() { m_pool.stop(); }
    bool isRunning() const { return m_pool.isRunning(); }

signals:
    // `count` items were appended to the list just now.
    void itemsAdded(int count);
    // The load ended: all files were handled, the load was stopped, or the list was cleared.
    void finished();

private:
    TQVImageFileList &m_list;
    OrderedWorkerPool<std::shared_ptr<TQVImageFileItem>> m_pool;
    std::uint64_t m_listGeneration = 0;
    std::int64_t m_pictureBudget;
};

} // namespace zelicon::netpick
