// The browser window's Create icons command and the image hand-over. Both take the images the page on
// display holds, without a new request, through the window's PageCollection: a script lists the page's
// images at once, the engine saves the page (once its load has ended, as saving stops a load) as one MHTML
// file into the fresh folder the collection names, and the collection splits the wanted images out of it on
// a worker, loads them from memory into the image list and says that they are there. The window runs the
// engine's parts and shows the collecting bar while the collection waits for them.

#include "netpick/fIconBrow.h"

#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "netpick/BrowserRules.h"
#include "netpick/PageCollection.h"
#include "netpick/views/uImgFileList.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace zelicon::netpick {


namespace {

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

bool TfrmIconBrow::isCollecting() const { return m_pages->isCollecting(); }

void TfrmIconBrow::atExtract_IconExecute()
{
    if (!m_hasDocument)
        return;
    m_pages->setTimeoutMs(collectTimeoutMs);
    if (m_pages->startPage())
        listPageImages();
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
    if (!poked)
        return;
    if (!m_hasDocument) {
        m_pages->startHandoverWithoutPage(*poked);
        return;
    }
    m_pages->setTimeoutMs(collectTimeoutMs);
    if (m_pages->startHandover(*poked))
        listPageImages();
}

void TfrmIconBrow::listPageImages()
{
    const QString script = QString::fromLatin1(kListScript).arg(kMaxListedImages).arg(kMaxAddressBytes);
    const std::uint64_t run = m_pages->run();
    WebBrowser1->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this, run](const QVariant &result) {
        if (m_destroying || m_pages->run() != run)
            return; // the window is going, or another run has begun since
        if (!result.isValid() || result.isNull() || result.typeId() != QMetaType::QVariantMap) {
            m_pages->notHtml();
            return;
        }
        const QVariantMap page = result.toMap();
        PageCollection::ListedPage listed;
        for (const QVariant &entry : page.value(QStringLiteral("images")).toList()) {
            const QVariantList pair = entry.toList();
            if (pair.size() == 2)
                listed.images.push_back({pair[0].toString(), pair[1].toString()});
        }
        listed.isImagePage = page.value(QStringLiteral("type")).toString().startsWith(QStringLiteral("image/"));
        listed.title = page.value(QStringLiteral("title")).toString();
        // The engine stops a page's load to save it: a page still loading is saved once its load has
        // ended, and the collecting bar (with its Cancel) stays meanwhile.
        m_pages->listed(std::move(listed), m_loading);
    });
}

void TfrmIconBrow::savePageCopy(const QString &path, bool isImagePage)
{
    // The engine does not save a page that is itself an image; that one is fetched as a plain download.
    if (isImagePage) {
        WebBrowser1->page()->download(WebBrowser1->url(), path);
    } else {
        savePageStarting();
        WebBrowser1->page()->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    }
}

// The engine's page saver makes the user's download folder when it is missing, before it asks where the
// page goes, although each save here names its own file: the folder it made goes again when the request
// comes, if it is still empty.
void TfrmIconBrow::savePageStarting()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!folder.isEmpty() && !QFileInfo::exists(folder))
        m_missingDownloadFolder = folder;
}

void TfrmIconBrow::downloadRequested(QWebEngineDownloadRequest *download)
{
    if (download->isSavePageDownload() && !m_missingDownloadFolder.isEmpty()) {
        QDir().rmdir(m_missingDownloadFolder);
        m_missingDownloadFolder.clear();
    }
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    // The copy of a collection, known by its path; a page that is itself an image comes as a plain download
    // of its address, which goes to the same place.
    const QString copyPath = m_pages->copyPath();
    if (!copyPath.isEmpty()
        && (path == copyPath || (!download->isSavePageDownload() && download->url() == WebBrowser1->url()))) {
        // The page's own save request comes accepted, to the path it was given.
        if (download->state() == QWebEngineDownloadRequest::DownloadRequested) {
            const QFileInfo copy(copyPath);
            download->setDownloadDirectory(copy.absolutePath());
            download->setDownloadFileName(copy.fileName());
            download->accept();
        }
        connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, copyPath] {
            if (download->isFinished())
                pageCopySaved(download, copyPath);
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

// The copy of a collection has been written, or has failed; a copy of a run that has ended is ignored.
void TfrmIconBrow::pageCopySaved(QWebEngineDownloadRequest *download, const QString &copyPath)
{
    m_pages->copySaved(copyPath, download->state() == QWebEngineDownloadRequest::DownloadCompleted,
                       download->interruptReasonString(), WebBrowser1->url().toString());
}

// The collecting bar, with its Cancel, stays while the collection waits for the page, its copy and its split.
void TfrmIconBrow::collectionStateChanged()
{
    const bool waits = m_pages->isWaiting();
    if (waits && !m_collecting) {
        m_collecting = new QProgressDialog(Translate(QStringLiteral("Collecting images...")),
                                           Translate(QStringLiteral("Cancel")), 0, 0, this);
        m_collecting->setWindowModality(Qt::WindowModal);
        m_collecting->setMinimumDuration(0);
        connect(m_collecting, &QProgressDialog::canceled, m_pages.get(), &PageCollection::cancel);
        m_collecting->show();
    } else if (!waits && m_collecting) {
        m_collecting->disconnect(m_pages.get());
        m_collecting->deleteLater();
        m_collecting = nullptr;
    }
}

void TfrmIconBrow::collectionFailed(const QString &message) { showMessage(message, MessageKind::Error, this); }

void TfrmIconBrow::showCollectedImages(const QString &title)
{
    emit imagesCollected(title);
    m_pages->dialogClosed();
}

} // namespace zelicon::netpick
