#pragma once
// PageCollection: gathering the images of the page on display for the Create icons dialog, for the
// browser window's Create icons command or for an image hand-over, as one run through explicit states:
//
//   Idle → Listing → [WaitingForLoad →] SavingPage → LoadingImages → ShowingDialog → Idle
//
// Listing: a script in the page lists its images. WaitingForLoad: the page still loads, and saving it
// would stop the load, so the copy is asked for once the load has ended. SavingPage: the engine writes the
// page's copy (one MHTML file, or the image itself for a page that is an image) into a fresh folder; once
// it is written, the copy is split into image files there and then. LoadingImages: the files are decoded
// on workers into the image list, each item keeping its decoded picture so that its icon is made from it
// without a second decode. ShowingDialog: the Create icons dialog is open on the list (its icons are made
// there). A run ends early only before LoadingImages: cancelled by the user, or failed (the listing finds
// no HTML document, the copy or its split fails, the time runs out), back to Idle; a failure says why. A
// hand-over while no page is on display goes from Idle to LoadingImages at once and finds no files.
//
// The collection does what needs no web engine (the copy's folder, the split, the file of each address,
// the load); the browser window runs the engine's parts when asked (copyWanted) and reports back. A step
// asked for in another state is refused and changes nothing. A run's files stay until the next run saves
// its copy, as the list shows them. The image list is borrowed and outlives the collection; the window
// owns the collection. UI thread only.

#include "netpick/BrowserRules.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelicon::netpick {

class ImageFileLoader;
class TQVImageFileList;

class PageCollection : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Listing, WaitingForLoad, SavingPage, LoadingImages, ShowingDialog };
    Q_ENUM(State)

    // One IMG of the page: its current source and its resolved src attribute (either may be empty).
    struct PageImage {
        QString currentSrc;
        QString src;
    };
    // What the listing script found.
    struct ListedPage {
        QString title;
        bool isImagePage = false;  // the document is itself an image
        std::vector<PageImage> images;
    };

    static constexpr int kDefaultTimeoutMs = 60000;

    explicit PageCollection(TQVImageFileList &list, QObject *parent = nullptr);
    ~PageCollection() override;

    State state() const { return m_state; }
    bool isCollecting() const { return m_state != State::Idle; }
    // Raised by every run that starts, so that a late answer of an earlier run can be told apart.
    std::uint64_t run() const { return m_run; }
    // How long a run may take until its images load; a run that takes longer fails.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // Idle → Listing, emptying the list: the Create icons command, over the images the page lists.
    bool startPage();
    // Idle → Listing, emptying the list: a hand-over, over the addresses it names that the page holds.
    bool startHandover(const PokedImages &request);
    // Idle → LoadingImages, emptying the list: a hand-over while no page is on display. The files of the
    // last run are forgotten, so none of its addresses is found.
    bool startHandoverWithoutPage(const PokedImages &request);

    // Listing → SavingPage, or WaitingForLoad while the page loads.
    bool listed(ListedPage page, bool pageLoading);
    // Listing → Idle: the document on display is no HTML page.
    bool notHtml();
    // WaitingForLoad → SavingPage; refused in any other state.
    bool pageLoadEnded();
    // SavingPage → LoadingImages: the copy at `path` was written (`completed`) or failed (`reason`). A copy
    // that is itself an image is the image of `pageAddress`. A path other than the one asked for is refused.
    bool copySaved(const QString &path, bool completed, const QString &reason, const QString &pageAddress);
    // ShowingDialog → Idle.
    bool dialogClosed();
    // Listing, WaitingForLoad or SavingPage → Idle without a word.
    bool cancel();

    // The copy asked for while SavingPage; empty otherwise.
    QString copyPath() const { return m_state == State::SavingPage ? m_copyPath : QString(); }
    // The file the image at `address` was written to by the last split.
    bool cachedFile(const QString &address, std::string &file) const;

signals:
    void stateChanged(zelicon::netpick::PageCollection::State state);
    // SavingPage entered: the engine is to write the page's copy to `path` (a page that is itself an image
    // is fetched there as a plain download instead).
    void copyWanted(const QString &path, bool isImagePage);
    // The run failed and is back in Idle: the message for the user.
    void failed(const QString &message);
    // ShowingDialog entered: the list holds the images; dialogClosed is to follow when the dialog closes.
    void imagesReady(const QString &title);

private:
    using Files = std::vector<std::pair<std::string, std::string>>;  // file, display name

    bool begin(State next, bool isHandover, const PokedImages &request);
    void setState(State next);
    void fail(const QString &reason);
    void saveCopy();
    bool splitCopy(const QString &pageAddress, QString &reason);
    Files pageFiles() const;
    Files handoverFiles() const;
    void loadImages(const Files &files);
    void imagesLoaded();

    TQVImageFileList &m_list;
    std::unique_ptr<ImageFileLoader> m_loader;
    QTimer m_timeout;
    int m_timeoutMs = kDefaultTimeoutMs;
    State m_state = State::Idle;
    std::uint64_t m_run = 0;

    // The run under way.
    bool m_isHandover = false;
    PokedImages m_request;
    ListedPage m_page;
    QString m_copyPath;

    // The files of the last split: key of the address → file, in the folder they were written to.
    std::unordered_map<std::string, std::string> m_cached;
    std::string m_folder;
};

} // namespace zelicon::netpick
