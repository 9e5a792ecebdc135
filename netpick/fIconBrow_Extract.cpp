// The browser window's Create icons command and the image hand-over. Both take the images the page on
// display holds, without a new request: a script lists the page's images at once, the engine saves the
// page (once its load has ended, as saving stops a load) as one MHTML file into a fresh folder of the
// private temporary folder, and the splitter writes the wanted images out of it. GetCachedFile then finds
// an address's file; the pairs go to the image file loader in document order, and the Create icons dialog
// opens when it is done.

#include "netpick/fIconBrow.h"

#include "base/MappedFile.h"
#include "base/TempFolder.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "netpick/BrowserRules.h"
#include "netpick/MhtmlSplitter.h"
#include "netpick/views/ImageFileLoader.h"
#include "netpick/views/uImgFileList.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <filesystem>
#include <unordered_set>

namespace zelicon {

Q_LOGGING_CATEGORY(lcPageImages, "zelicon.netpick.pageimages")

namespace {

namespace fs = std::filesystem;

// A file or folder of a collection that cannot go now stays in the private temp folder, which goes at exit.
void removeLeftover(const std::string &path)
{
    std::error_code error;
    fs::remove_all(path, error);
    if (error)
        qCWarning(lcPageImages) << "not removed:" << path.c_str() << "-" << error.message().c_str();
}

constexpr int kMaxListedImages = 4096;
constexpr int kMaxAddressBytes = 8 * 1024;

// The page's title and each IMG's currentSrc and resolved src, in document order; null when the document
// is not HTML. Runs in its own world, so the page's scripts cannot change what it sees.
const char kListScript[] = R"((function () {
    if (!(document.documentElement instanceof HTMLElement)) return null;
    var images = [];
    var all = document.getElementsByTagName('img');
    for (var i = 0; i < all.length && images.length < %1; ++i) {
        var current = all[i].currentSrc || '', src = all[i].src || '';
        if (/^data:/i.test(current)) current = '';
        if (/^data:/i.test(src)) src = '';
        if (current.length > %2) current = '';
        if (src.length > %2) src = '';
        if (current || src) images.push([current, src]);
    }
    return {title: document.title, type: document.contentType, images: images};
})())";

} // namespace

bool TfrmIconBrow::isCollecting() const { return m_handingOver; }

bool TfrmIconBrow::GetCachedFile(const QString &Address, std::string &LocalFile) const
{
    if (Address.isEmpty())
        return false;
    const auto found = m_cached.find(harvestKey(Address.toStdString()));
    if (found == m_cached.end())
        return false;
    LocalFile = found->second;
    return true;
}

void TfrmIconBrow::atExtract_IconExecute()
{
    if (!m_hasDocument || isCollecting())
        return;
    ImageList->Clear();
    collectPageImages({}, [this](const QString &title, const std::vector<PageImage> &images) {
        std::vector<std::pair<std::string, std::string>> files;
        std::unordered_set<std::string> listed;
        for (const PageImage &image : images) {
            std::string file;
            QString address;
            if (GetCachedFile(image.currentSrc, file))
                address = image.currentSrc;
            else if (GetCachedFile(image.src, file))
                address = image.src;
            if (address.isEmpty() || !listed.insert(file).second)
                continue;
            files.emplace_back(file, imageDisplayName(QUrl(address), int(files.size()) + 1).toStdString());
        }
        loadImages(title, files);
    });
}

void TfrmIconBrow::ddeServerItemPokeData(const QStringList &lines)
{
    // The hand-over is acknowledged when this returns, which is once its images are collected and the
    // Create icons dialog has closed (the dialog runs inside one of these event rounds); the gate holds
    // other requests meanwhile. A Create icons of the user's under way ends first.
    const auto waitForTheDialog = [this] {
        while (isCollecting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    waitForTheDialog();
    ImportPokedLines(lines);
    waitForTheDialog();
}

void TfrmIconBrow::ImportPokedLines(const QStringList &Lines)
{
    // A poke without a line has no title to show: it is ignored, as is one while a collection runs.
    const std::optional<PokedImages> poked = pokedImages(Lines);
    if (!poked || isCollecting())
        return;
    ImageList->Clear();
    QStringList addresses;
    for (const auto &image : poked->images)
        addresses.append(image.first);
    const PokedImages request = *poked;
    const auto pairUp = [this, request](const QString &, const std::vector<PageImage> &) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto &[address, name] : request.images) {
            std::string file;
            if (GetCachedFile(address, file))
                files.emplace_back(file, name.toStdString());
        }
        loadImages(request.title, files);
    };
    if (!m_hasDocument) {
        m_cached.clear();
        pairUp(QString(), {});
        return;
    }
    collectPageImages(addresses, pairUp);
}

void TfrmIconBrow::collectPageImages(const QStringList &otherAddresses, Collected then)
{
    m_handingOver = true;
    m_collection = std::make_unique<Collection>();
    m_collection->otherAddresses = otherAddresses;
    m_collection->then = std::move(then);
    m_collecting = new QProgressDialog(Translate(QStringLiteral("Collecting images...")), Translate(QStringLiteral("Cancel")),
                                       0, 0, this);
    m_collecting->setWindowModality(Qt::WindowModal);
    m_collecting->setMinimumDuration(0);
    connect(m_collecting, &QProgressDialog::canceled, this, [this] {
        endCollection();
        m_handingOver = false;
    });
    m_collecting->show();
    QTimer::singleShot(collectTimeoutMs, m_collecting, [this] { failCollection(Translate(QStringLiteral("the page was not saved in time"))); });

    const QString script = QString::fromLatin1(kListScript).arg(kMaxListedImages).arg(kMaxAddressBytes);
    Collection *collection = m_collection.get();
    WebBrowser1->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this, collection](const QVariant &result) {
        if (m_destroying || m_collection.get() != collection)
            return; // cancelled meanwhile, or the window is going
        if (!result.isValid() || result.isNull() || result.typeId() != QMetaType::QVariantMap) {
            endCollection();
            m_handingOver = false;
            showMessage(Translate(QStringLiteral("The page is not an HTML document.")), MessageKind::Error, this);
            return;
        }
        const QVariantMap page = result.toMap();
        std::vector<PageImage> images;
        for (const QVariant &entry : page.value(QStringLiteral("images")).toList()) {
            const QVariantList pair = entry.toList();
            if (pair.size() == 2)
                images.push_back({pair[0].toString(), pair[1].toString()});
        }
        m_collection->isImagePage = page.value(QStringLiteral("type")).toString().startsWith(QStringLiteral("image/"));
        m_collection->title = page.value(QStringLiteral("title")).toString();
        m_collection->images = std::move(images);
        // The engine stops a page's load to save it: a page still loading is saved once its load has
        // ended, and the collecting bar (with its Cancel) stays meanwhile.
        if (m_loading)
            m_collection->waitsForTheLoad = true;
        else
            savePageCopy();
    });
}

void TfrmIconBrow::savePageCopy()
{
    // The files of the last collection go now: its dialog has closed, and this one needs a fresh folder.
    m_cached.clear();
    if (!m_cacheFolder.empty())
        removeLeftover(m_cacheFolder);
    m_cacheFolder = TempFolder::newFileName("images", "");
    std::error_code error;
    if (m_cacheFolder.empty() || !fs::create_directory(m_cacheFolder, error)) {
        failCollection(QString::fromStdString(error.message()));
        return;
    }
    m_collection->folder = m_cacheFolder;
    m_collection->copyPath = QString::fromStdString(m_cacheFolder + "/page.mhtml");
    // The engine does not save a page that is itself an image; that one is fetched as a plain download.
    if (m_collection->isImagePage)
        WebBrowser1->page()->download(WebBrowser1->url(), m_collection->copyPath);
    else
        WebBrowser1->page()->save(m_collection->copyPath, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

void TfrmIconBrow::downloadRequested(QWebEngineDownloadRequest *download)
{
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    // The copy of a collection, known by its path; a page that is itself an image comes as a plain download
    // of its address, which goes to the same place.
    if (m_collection && !m_collection->copyPath.isEmpty()
        && (path == m_collection->copyPath || (!download->isSavePageDownload() && download->url() == WebBrowser1->url()))) {
        // The page's own save request comes accepted, to the path it was given.
        if (download->state() == QWebEngineDownloadRequest::DownloadRequested) {
            const QFileInfo copy(m_collection->copyPath);
            download->setDownloadDirectory(copy.absolutePath());
            download->setDownloadFileName(copy.fileName());
            download->accept();
        }
        connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
            if (download->isFinished())
                pageCopySaved(download);
        });
        return;
    }
    const QString filter = download->isSavePageDownload() ? QStringLiteral("Web Archive, single file|*.mht;*.mhtml")
                                                          : QStringLiteral("All Files|*.*");
    const QString chosen = chooseSaveFile(this, Translate(QStringLiteral("Save As")), download->downloadFileName(),
                                          dialogFilter(Translate(filter)));
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    if (download->isSavePageDownload())
        download->setSavePageFormat(QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    download->accept();
}

// The copy of the collection under way has been written, or has failed.
void TfrmIconBrow::pageCopySaved(QWebEngineDownloadRequest *download)
{
    if (!m_collection)
        return;
    if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        failCollection(download->interruptReasonString());
        return;
    }
    std::unordered_set<std::string> wanted;
    for (const PageImage &image : m_collection->images)
        for (const QString &address : {image.currentSrc, image.src})
            if (!address.isEmpty())
                wanted.insert(harvestKey(address.toStdString()));
    for (const QString &address : m_collection->otherAddresses)
        wanted.insert(harvestKey(address.toStdString()));

    const std::string copy = m_collection->copyPath.toStdString();
    MappedFile mapped;
    std::string error;
    if (!mapped.map(copy, error, std::size_t(4) << 30)) {
        failCollection(QString::fromStdString(error));
        return;
    }
    const ByteView bytes = mapped.bytes();
    const std::string_view extension = imageExtensionOf(bytes);
    if (!extension.empty()) {
        // A page that is itself an image is saved as the image, under the same cap as an image of a page.
        const bool withinCap = bytes.size() <= MhtmlLimits{}.maxImageBytes;
        const std::string image = m_collection->folder + "/0000." + std::string(extension);
        mapped.unmap();
        if (withinCap) {
            std::error_code error;
            fs::rename(copy, image, error);
            if (error) {
                failCollection(QString::fromStdString(error.message()));
                return;
            }
            m_cached[harvestKey(WebBrowser1->url().toString().toStdString())] = image;
        } else {
            removeLeftover(copy);
        }
    } else {
        const auto images = splitMhtmlImages(bytes, wanted, m_collection->folder);
        if (!images) {
            failCollection(QString::fromStdString(images.failure().message));
            return;
        }
        for (const HarvestedImage &image : images.value())
            m_cached.emplace(image.key, image.path);
        mapped.unmap();
        removeLeftover(copy);
    }
    const Collection done = std::move(*m_collection);
    endCollection();
    done.then(done.title, done.images);
}

void TfrmIconBrow::failCollection(const QString &reason)
{
    if (!m_collection)
        return;
    endCollection();
    m_handingOver = false;
    showMessage(TranslateFormatQ("The images of this page could not be collected: %s", {reason.toStdString()}),
                MessageKind::Error, this);
}

void TfrmIconBrow::endCollection()
{
    m_collection.reset();
    if (m_collecting) {
        m_collecting->deleteLater();
        m_collecting = nullptr;
    }
}

void TfrmIconBrow::loadImages(const QString &title, const std::vector<std::pair<std::string, std::string>> &files)
{
    m_handingOver = true;
    if (!m_loader)
        m_loader = std::make_unique<ImageFileLoader>(*ImageList);
    m_loader->disconnect(this);
    connect(m_loader.get(), &ImageFileLoader::finished, this, [this, title] {
        m_loader->disconnect(this);
        if (showCreateIcons)
            showCreateIcons(title);
        m_handingOver = false;
    });
    m_loader->start(files);
}

} // namespace zelicon
