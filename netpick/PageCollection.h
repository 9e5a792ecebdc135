#pragma once
// PageCollection: gathering the images of the page on display for the Create icons dialog, for the
// browser window's Create icons command or for an image hand-over, as one run through explicit states:
//
//   Idle → Listing → [WaitingForLoad →] SavingPage → SplittingCopy → LoadingImages → ShowingDialog → Idle
//
// Listing: a script in the page lists its images. WaitingForLoad: the page still loads, and saving it
// would stop the load, so the copy is asked for once the load has ended. SavingPage: the engine writes the
// page's copy (one MHTML file, or the image itself for a page that is an image) into a fresh folder.
// SplittingCopy: a WorkerJob takes the wanted images out of the copy, as their files' bytes in memory, and
// removes the copy's folder. LoadingImages: the images are decoded on workers into the image list, each
// item keeping its decoded picture so that its icon is made from it without a second decode. ShowingDialog:
// the Create icons dialog is open on the list (its icons are made there). A run ends early only before
// LoadingImages: cancelled by the user, or failed (the listing finds no HTML document, the copy or its split
// fails, the time runs out before the copy is written), back to Idle; a failure says why. A hand-over while
// no page is on display goes from Idle to LoadingImages at once and finds no images.
//
// The collection does what needs no web engine (the copy's folder, the split, the images of the addresses,
// the load); the browser window runs the engine's parts when asked (copyWanted) and reports back. A step
// asked for in another state is refused and changes nothing. The image list is borrowed and outlives the
// collection; the window owns the collection, which waits for its split when it goes. UI thread only.

#include "netpick/BrowserRules.h"
#include "netpick/harvest/MhtmlSplitter.h"
#include "netpick/views/ImageFileLoader.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::netpick {

class TQVImageFileList;

class PageCollection : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Listing, WaitingForLoad, SavingPage, SplittingCopy, LoadingImages, ShowingDialog };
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
    // The run waits for the page, its copy or its split: the states that cancel ends.
    bool isWaiting() const
    {
        return m_state == State::Listing || m_state == State::WaitingForLoad || m_state == State::SavingPage
            || m_state == State::SplittingCopy;
    }
    // A split runs: this run's, or that of a run that has ended, until it has stopped.
    bool isSplitting() const { return !m_splits.empty(); }
    // Raised by every run that starts, so that a late answer of an earlier run can be told apart.
    std::uint64_t run() const { return m_run; }
    // How long a run may take until its copy is written; a run that takes longer fails.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // Idle → Listing, emptying the list: the Create icons command, over the images the page lists.
    bool startPage();
    // Idle → Listing, emptying the list: a hand-over, over the addresses it names that the page holds.
    bool startHandover(const PokedImages &request);
    // Idle → LoadingImages, emptying the list: a hand-over while no page is on display: none of its
    // addresses is found.
    bool startHandoverWithoutPage(const PokedImages &request);

    // Listing → SavingPage, or WaitingForLoad while the page loads.
    bool listed(ListedPage page, bool pageLoading);
    // Listing → Idle: the document on display is no HTML page.
    bool notHtml();
    // WaitingForLoad → SavingPage; refused in any other state.
    bool pageLoadEnded();
    // SavingPage → SplittingCopy: the copy at `path` was written (`completed`); or → Idle: it failed
    // (`reason`). A copy that is itself an image is the image of `pageAddress`. A path other than the one
    // asked for is refused. The split goes on to LoadingImages by itself, or fails.
    bool copySaved(const QString &path, bool completed, const QString &reason, const QString &pageAddress);
    // ShowingDialog → Idle.
    bool dialogClosed();
    // Any waiting state (isWaiting) → Idle without a word.
    bool cancel();

    // The copy asked for while SavingPage; empty otherwise.
    QString copyPath() const { return m_state == State::SavingPage ? m_copyPath : QString(); }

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
    // The images a split took out of the copy, by their key.
    using Harvest = std::unordered_map<std::string, HarvestedImage>;

    bool begin(State next, bool isHandover, const PokedImages &request);
    void setState(State next);
    void fail(const QString &reason);
    void saveCopy();
    void startSplit(const QString &pageAddress);
    void splitDone(std::uint64_t run, const Harvest &images, const std::string &failure);
    std::unordered_set<std::string> wantedKeys() const;
    std::vector<ImageToLoad> pageImages(const Harvest &images) const;
    std::vector<ImageToLoad> handoverImages(const Harvest &images) const;
    void loadImages(const std::vector<ImageToLoad> &images);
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
    // The folder of the copy asked for, until its split takes it over.
    std::string m_folder;

    // The splits under way, each until it has ended (a cancelled one stops at its next part); last, so that
    // they go first and wait for work that reports to the members above.
    std::vector<std::unique_ptr<WorkerJob>> m_splits;
};

} // namespace zelicon::netpick
