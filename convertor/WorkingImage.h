#pragma once
// WorkingImage: what Convertor works on, without widgets. It holds the picture loaded (its main image and
// sub-images are its pages, each shown over the fill colour), the page on display, the working image (the
// whole page, or the part of the display last selected on it), the target size and pixel format, the
// preview (the working image stretched to the target and reduced to the format) with the transparent
// colour picked in it, and the load of a file on a worker: "Loading…" until it ends, cancelled by Esc or by
// the next load, its picture then dropped.
//
// The main window owns it; GraphView draws it and listens to its signals. Each change of the working image,
// the target or the format makes the preview again and clears the transparent colour. UI thread only;
// readFile runs on any thread. Each load's read is a WorkerJob of the working image's: a cancelled read runs
// on to its end (a decoder cannot be stopped halfway) without holding the window up, and the working image
// waits for its reads when it goes.

#include "core/bitmap/uBitmap.h"
#include "core/jobs/WorkerJob.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelicon {
class TISeeBitmap;
} // namespace zelicon

namespace zelicon::convertor {


class WorkingImage : public QObject {
    Q_OBJECT
public:
    // A picture read from a file, every page shown over the fill; or the reader's text.
    struct Loaded {
        std::shared_ptr<TISeeBitmap> picture;
        std::string error;
    };
    // Reads a file on any thread: everything it touches is its own.
    static Loaded readFile(const std::string &fileName, Rgb fill);

    explicit WorkingImage(QObject *parent = nullptr);
    ~WorkingImage() override;

    // The picture: empty until one is set. Its pages are the main image (0) and each sub-image (1 …).
    void setPicture(std::shared_ptr<TISeeBitmap> picture);
    const TISeeBitmap &picture() const { return *m_picture; }
    int pageCount() const;
    int currentPage() const { return m_currentPage; }
    // Page `index` of the picture as it stands (the main image outside the pages).
    const TBitmap &pictureOfPage(int index) const;
    // Shows page `index` of the picture; the working image stays.
    void selectPage(int index, Rgb fill);

    // The page on display: a copy of the bitmap given, a page with alpha composed over `fill`.
    void showPage(const TBitmap &page, Rgb fill);
    const TBitmap &page() const { return m_page; }

    // The working image: the whole page, with the target and format the page gives (takeWholePage), or a
    // part selected on the display, the target and format kept (takeSelection).
    void takeWholePage();
    void takeSelection(const TBitmap &part);
    const TBitmap &work() const { return m_work; }

    QSize target() const { return m_target; }
    void setTarget(QSize target);
    // The pixel format entry (0 to 5; -1 none).
    int formatEntry() const { return m_formatEntry; }
    void setFormatEntry(int entry);
    // Makes the preview again from the working image, the transparent colour cleared.
    void remakePreview();

    const TBitmap &preview() const { return m_preview; }
    // Picks the preview's colour at (x, y) as the transparent colour; outside the preview nothing changes.
    bool pickTransparent(int x, int y);
    bool usesTransparent() const { return m_transparent.has_value(); }
    std::optional<Rgb> transparentColour() const { return m_transparent; }
    QPoint pickedAt() const { return m_pickedAt; }

    // The load on a worker.
    void startLoad(const std::string &fileName, Rgb fill);
    void cancelLoad();
    bool isLoading() const { return m_loading; }
    // A read runs: the current load's, or a cancelled one's that has not ended yet.
    bool isReading() const { return !m_reads.empty(); }

signals:
    void loadingChanged(bool loading);
    // A load has ended (not cancelled): its picture, or the reader's text.
    void loadFinished(const std::string &fileName, const zelicon::convertor::WorkingImage::Loaded &loaded);
    // The page on display changed.
    void pageChanged();
    // The target or the format changed with the working image taken from the whole page.
    void targetChanged();
    // The preview or its transparent colour changed.
    void previewChanged();

private:
    void setLoading(bool loading);
    void readDone(std::uint64_t number, const std::string &fileName, const Loaded &loaded);
    void readEnded(const WorkerJob *read);

    std::shared_ptr<TISeeBitmap> m_picture;
    int m_currentPage = 0;
    TBitmap m_page;
    TBitmap m_work;
    QSize m_target {32, 32};
    int m_formatEntry = 2;
    TBitmap m_preview;
    std::optional<Rgb> m_transparent;
    QPoint m_pickedAt;
    // Raised by each start and cancel: a worker's result counts only while its number is the current one.
    std::uint64_t m_loadNumber = 0;
    bool m_loading = false;
    // The reads under way, the newest last; each goes when it has ended.
    std::vector<std::unique_ptr<WorkerJob>> m_reads;
};

} // namespace zelicon::convertor
