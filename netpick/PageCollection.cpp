#include "netpick/PageCollection.h"

#include "base/MappedFile.h"
#include "base/TempFolder.h"
#include "core/config/uLanguage.h"
#include "netpick/harvest/MhtmlSplitter.h"
#include "netpick/views/ImageFileLoader.h"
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

} // namespace

PageCollection::PageCollection(TQVImageFileList &list, QObject *parent)
    : QObject(parent), m_list(list), m_loader(std::make_unique<ImageFileLoader>(list))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(Translate(QStringLiteral("the page was not saved in time"))); });
    connect(m_loader.get(), &ImageFileLoader::finished, this, &PageCollection::imagesLoaded);
}

// The loader's jobs end before the list they fill may go.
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
    m_cached.clear();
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
    // The files of the last run go now: its dialog has closed, and this run needs a fresh folder.
    m_cached.clear();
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
    QString failure = reason;
    if (!completed || !splitCopy(pageAddress, failure)) {
        fail(failure);
        return true;
    }
    m_timeout.stop();
    setState(State::LoadingImages);
    loadImages(m_isHandover ? handoverFiles() : pageFiles());
    return true;
}

// Writes the wanted images of the copy into the run's folder and records the file of each address.
bool PageCollection::splitCopy(const QString &pageAddress, QString &reason)
{
    std::unordered_set<std::string> wanted;
    for (const PageImage &image : m_page.images)
        for (const QString &address : {image.currentSrc, image.src})
            if (!address.isEmpty())
                wanted.insert(harvestKey(address.toStdString()));
    for (const auto &image : m_request.images)
        wanted.insert(harvestKey(image.first.toStdString()));

    const std::string copy = m_copyPath.toStdString();
    MappedFile mapped;
    std::string error;
    if (!mapped.map(copy, error, kMaxCopyBytes)) {
        reason = QString::fromStdString(error);
        return false;
    }
    const ByteView bytes = mapped.bytes();
    const std::string_view extension = imageExtensionOf(bytes);
    if (!extension.empty()) {
        // A page that is itself an image is saved as the image, under the same cap as an image of a page.
        const bool withinCap = bytes.size() <= MhtmlLimits {}.maxImageBytes;
        const std::string image = m_folder + "/0000." + std::string(extension);
        mapped.unmap();
        if (withinCap) {
            std::error_code renamed;
            fs::rename(copy, image, renamed);
            if (renamed) {
                reason = QString::fromStdString(renamed.message());
                return false;
            }
            m_cached[harvestKey(pageAddress.toStdString())] = image;
        } else {
            removeLeftover(copy);
        }
        return true;
    }
    const auto images = splitMhtmlImages(bytes, wanted, m_folder);
    if (!images) {
        reason = QString::fromStdString(images.failure().message);
        return false;
    }
    for (const HarvestedImage &image : images.value())
        m_cached.emplace(image.key, image.path);
    mapped.unmap();
    removeLeftover(copy);
    return true;
}

// The files of the page's images in document order, each file once, named after the address found.
PageCollection::Files PageCollection::pageFiles() const
{
    Files files;
    std::unordered_set<std::string> listed;
    for (const PageImage &image : m_page.images) {
        std::string file;
        QString address;
        if (cachedFile(image.currentSrc, file))
            address = image.currentSrc;
        else if (cachedFile(image.src, file))
            address = image.src;
        if (address.isEmpty() || !listed.insert(file).second)
            continue;
        files.emplace_back(file, imageDisplayName(QUrl(address), int(files.size()) + 1).toStdString());
    }
    return files;
}

// The files of the hand-over's addresses the page held, in its order and under its names.
PageCollection::Files PageCollection::handoverFiles() const
{
    Files files;
    for (const auto &[address, name] : m_request.images) {
        std::string file;
        if (cachedFile(address, file))
            files.emplace_back(file, name.toStdString());
    }
    return files;
}

void PageCollection::loadImages(const Files &files)
{
    // With no files the loader ends at once, inside start.
    m_loader->start(files);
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
    if (m_state != State::Listing && m_state != State::WaitingForLoad && m_state != State::SavingPage)
        return false;
    m_timeout.stop();
    setState(State::Idle);
    return true;
}

void PageCollection::fail(const QString &reason)
{
    if (!cancel())
        return;
    emit failed(TranslateFormatQ("The images of this page could not be collected: %s", {reason.toStdString()}));
}

bool PageCollection::cachedFile(const QString &address, std::string &file) const
{
    if (address.isEmpty())
        return false;
    const auto found = m_cached.find(harvestKey(address.toStdString()));
    if (found == m_cached.end())
        return false;
    file = found->second;
    return true;
}

void PageCollection::setState(State next)
{
    if (m_state == next)
        return;
    m_state = next;
    emit stateChanged(next);
}

} // namespace zelicon::netpick
