#include "netpick/PageCollection.h"

#include "base/MappedFile.h"
#include "base/TempFolder.h"
#include "core/config/uLanguage.h"
#include "core/jobs/WorkerJob.h"
#include "netpick/views/uImgFileList.h"

#include <QLoggingCategory>
#include <QUrl>

#include <filesystem>
#include <unordered_set>

namespace zelicon::netpick {

namespace {

namespace fs = std::filesystem;

Q_LOGGING_CATEGORY(lcPageImages, "zelicon.netpick.pageimages")

// A file or folder of a run that cannot go now stays in the private temp folder, which goes at exit.
void removeLeftover(const std::string &path)
{
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        qCWarning(lcPageImages) << "not removed:" << path.c_str() << "-" << error.message().c_str();
}

// The largest copy of a page that is read for its images.
constexpr std::size_t kMaxCopyBytes = std::size_t(4) << 30;

// What a split of a page's copy gives: its wanted images by key, or why there are none.
struct Split {
    std::unordered_map<std::string, HarvestedImage> images;
    std::string failure;
};

// Takes the wanted images out of the copy at `copy` (a page that is itself an image is the image of
// `pageKey`), then removes the copy's folder. Any thread; `stop` is checked before each part of the copy.
Split splitCopy(const std::string &copy, const std::string &folder, const std::unordered_set<std::string> &wanted,
                const std::string &pageKey, const std::atomic<bool> &stop)
{
    Split split;
    MappedFile mapped;
    if (!mapped.map(copy, split.failure, kMaxCopyBytes)) {
        removeLeftover(folder);
        return split;
    }
    const ByteView bytes = mapped.bytes();
    if (const std::string_view extension = imageExtensionOf(bytes); !extension.empty()) {
        // A page that is itself an image is its own image, under the same cap as an image of a page.
        if (bytes.size() <= MhtmlLimits {}.maxImageBytes)
            split.images.emplace(pageKey, HarvestedImage {pageKey, std::string(extension),
                                                         std::make_shared<const Bytes>(bytes.begin(), bytes.end())});
    } else if (auto images = splitMhtmlImages(bytes, wanted, {}, &stop)) {
        for (HarvestedImage &image : images.value())
            split.images.emplace(image.key, std::move(image));
    } else {
        split.failure = images.failure().message;
    }
    mapped.unmap();
    removeLeftover(folder);
    return split;
}

} // namespace

PageCollection::PageCollection(TQVImageFileList &list, QObject *parent)
    : QObject(parent), m_list(list), m_loader(std::make_unique<ImageFileLoader>(list))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(Translate(QStringLiteral("the page was not saved in time"))); });
    connect(m_loader.get(), &ImageFileLoader::finished, this, &PageCollection::imagesLoaded);
}

// The split and the loader's jobs end before what they report to may go.
PageCollection::~PageCollection() = default;

bool PageCollection::begin(State next, bool isHandover, const PokedImages &request)
{
    if (m_state != State::Idle)
        return false;
    ++m_run;
    m_list.Clear();
    m_isHandover = isHandover;
    m_request = request;
    m_page = {};
    m_copyPath.clear();
    if (next == State::Listing)
        m_timeout.start(m_timeoutMs);
    setState(next);
    return true;
}

bool PageCollection::startPage() { return begin(State::Listing, false, {}); }

bool PageCollection::startHandover(const PokedImages &request) { return begin(State::Listing, true, request); }

bool PageCollection::startHandoverWithoutPage(const PokedImages &request)
{
    if (!begin(State::LoadingImages, true, request))
        return false;
    loadImages({});
    return true;
}

bool PageCollection::listed(ListedPage page, bool pageLoading)
{
    if (m_state != State::Listing)
        return false;
    m_page = std::move(page);
    if (pageLoading)
        setState(State::WaitingForLoad);
    else
        saveCopy();
    return true;
}

bool PageCollection::notHtml()
{
    if (m_state != State::Listing)
        return false;
    m_timeout.stop();
    setState(State::Idle);
    emit failed(Translate(QStringLiteral("The page is not an HTML document.")));
    return true;
}

bool PageCollection::pageLoadEnded()
{
    if (m_state != State::WaitingForLoad)
        return false;
    saveCopy();
    return true;
}

void PageCollection::saveCopy()
{
    // What the last run left (its copy, when it ended before the split) goes now: this run needs a fresh
    // folder.
    if (!m_folder.empty())
        removeLeftover(m_folder);
    m_folder = TempFolder::newFileName("images", "");
    std::error_code error;
    if (m_folder.empty() || !fs::create_directory(m_folder, error)) {
        fail(QString::fromStdString(error.message()));
        return;
    }
    m_copyPath = QString::fromStdString(m_folder + "/page.mhtml");
    setState(State::SavingPage);
    emit copyWanted(m_copyPath, m_page.isImagePage);
}

bool PageCollection::copySaved(const QString &path, bool completed, const QString &reason, const QString &pageAddress)
{
    if (m_state != State::SavingPage || path != m_copyPath)
        return false;
    if (!completed) {
        fail(reason);
        return true;
    }
    m_timeout.stop();
    setState(State::SplittingCopy);
    startSplit(pageAddress);
    return true;
}

// A copy of hundreds of megabytes takes a while to split: the window goes on meanwhile.
void PageCollection::startSplit(const QString &pageAddress)
{
    auto job = std::make_unique<WorkerJob>();
    const WorkerJob *const started = job.get();
    const std::uint64_t run = m_run;
    connect(started, &WorkerJob::failed, this,
            [this, run](const QString &error) { splitDone(run, {}, error.toStdString()); });
    connect(started, &WorkerJob::finished, this, [this, started] {
        std::erase_if(m_splits, [started](const std::unique_ptr<WorkerJob> &split) { return split.get() == started; });
    });
    // The folder is the split's from now on: it removes it when it is done.
    job->start([this, run, copy = m_copyPath.toStdString(), folder = std::exchange(m_folder, {}), wanted = wantedKeys(),
                pageKey = harvestKey(pageAddress.toStdString())](JobControl &control) {
        auto split = std::make_shared<const Split>(splitCopy(copy, folder, wanted, pageKey, control.stopFlag()));
        control.post([this, run, split] { splitDone(run, split->images, split->failure); });
    });
    m_splits.push_back(std::move(job));
}

void PageCollection::splitDone(std::uint64_t run, const Harvest &images, const std::string &failure)
{
    if (run != m_run || m_state != State::SplittingCopy)
        return;  // cancelled, or failed meanwhile
    if (!failure.empty()) {
        fail(QString::fromStdString(failure));
        return;
    }
    setState(State::LoadingImages);
    loadImages(m_isHandover ? handoverImages(images) : pageImages(images));
}

// The keys of every address the run looks for.
std::unordered_set<std::string> PageCollection::wantedKeys() const
{
    std::unordered_set<std::string> wanted;
    for (const PageImage &image : m_page.images)
        for (const QString &address : {image.currentSrc, image.src})
            if (!address.isEmpty())
                wanted.insert(harvestKey(address.toStdString()));
    for (const auto &image : m_request.images)
        wanted.insert(harvestKey(image.first.toStdString()));
    return wanted;
}

namespace {

const HarvestedImage *harvested(const std::unordered_map<std::string, HarvestedImage> &images, const QString &address)
{
    if (address.isEmpty())
        return nullptr;
    const auto found = images.find(harvestKey(address.toStdString()));
    return found == images.end() ? nullptr : &found->second;
}

} // namespace

// The page's images in document order, each image once, named after the address found.
std::vector<ImageToLoad> PageCollection::pageImages(const Harvest &images) const
{
    std::vector<ImageToLoad> out;
    std::unordered_set<std::string> listed;
    for (const PageImage &image : m_page.images) {
        const HarvestedImage *found = nullptr;
        QString address;
        for (const QString &candidate : {image.currentSrc, image.src}) {
            if ((found = harvested(images, candidate))) {
                address = candidate;
                break;
            }
        }
        if (!found || !listed.insert(found->key).second)
            continue;
        out.push_back({found->key, imageDisplayName(QUrl(address), int(out.size()) + 1).toStdString(), found->bytes,
                       found->ext});
    }
    return out;
}

// The images of the hand-over's addresses the page held, in its order and under its names.
std::vector<ImageToLoad> PageCollection::handoverImages(const Harvest &images) const
{
    std::vector<ImageToLoad> out;
    for (const auto &[address, name] : m_request.images)
        if (const HarvestedImage *found = harvested(images, address))
            out.push_back({found->key, name.toStdString(), found->bytes, found->ext});
    return out;
}

void PageCollection::loadImages(const std::vector<ImageToLoad> &images)
{
    // With no images the loader ends at once, inside start.
    m_loader->start(images);
}

void PageCollection::imagesLoaded()
{
    if (m_state != State::LoadingImages)
        return;
    setState(State::ShowingDialog);
    emit imagesReady(m_isHandover ? m_request.title : m_page.title);
}

bool PageCollection::dialogClosed()
{
    if (m_state != State::ShowingDialog)
        return false;
    setState(State::Idle);
    return true;
}

bool PageCollection::cancel()
{
    if (!isWaiting())
        return false;
    m_timeout.stop();
    for (const std::unique_ptr<WorkerJob> &split : m_splits)
        split->requestStop();
    setState(State::Idle);
    return true;
}

void PageCollection::fail(const QString &reason)
{
    if (!cancel())
        return;
    emit failed(TranslateFormatQ("The images of this page could not be collected: %s", {reason.toStdString()}));
}

void PageCollection::setState(State next)
{
    if (m_state == next)
        return;
    m_state = next;
    emit stateChanged(next);
}

} // namespace zelicon::netpick
