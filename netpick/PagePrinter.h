#pragma once
// The printing seam of the browser window: page setup, print and print preview of the page on display go
// through a replaceable PagePrinter, so tests print to a file without a printer or a dialog. The default
// one asks with the toolkit's page setup, print and preview dialogs and keeps the printer's settings for
// the window's life.
//
// One print job runs at a time: while one runs, print and preview start nothing, and the window disables
// their commands. A PDF file is made by the engine's own PDF writer (text stays text) and saved
// atomically, so a failed job leaves no partial file; a printer gets the page at its own resolution. The
// preview shows pictures of the engine's PDF of the page at the screen's resolution, made without a wait
// inside the preview's request and drawn from the PDF on a WorkerJob of the printer's; the engine's print
// for it counts as a job until the engine answers, also after the preview has closed. The preview's own
// Print takes its settings to this printer's and starts the job once the engine is free. A failed job is
// reported through the dialog hook. UI thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class QImage;
class QPageLayout;
class QPrinter;
class QString;
class QWebEngineView;
class QWidget;

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::netpick {

class PagePrinter : public QObject {
    Q_OBJECT
public:
    PagePrinter();
    virtual ~PagePrinter();
    PagePrinter(const PagePrinter &) = delete;
    PagePrinter &operator=(const PagePrinter &) = delete;

    virtual void pageSetup(QWidget *parent);
    // Prints the view's page; the job ends after the call returns.
    virtual void print(QWebEngineView *view);
    virtual void preview(QWebEngineView *view);

    // Whether a print job runs.
    bool isPrinting() const { return m_printing; }
signals:
    // A job started or ended.
    void jobChanged();

protected:
    QPrinter &printer() { return *m_printer; }
    // Starts the job that prints the view's page as printer() is set: to its PDF file, or on the printer;
    // nothing when a job runs already.
    void startJob(QWebEngineView *view);

private:
    // The job for a PDF file, with the file, layout and pages of `target` as they are now.
    void startPdfJob(QWebEngineView *view, const QPrinter &target);
    // Has the engine print the view's page as a PDF of `layout` for the preview, and draws its pages at
    // `dotsPerInch`; `done` gets them (none when the engine failed or the view has gone) unless this printer
    // has gone.
    void picturesForPreview(QWebEngineView *view, const QPageLayout &layout, int dotsPerInch,
                            std::function<void(std::vector<QImage>)> done);
    void drawPdf(const QByteArray &pdf, int dotsPerInch, std::function<void(std::vector<QImage>)> done);
    void startJobAfterPreview();
    void endJob(QWidget *window, bool succeeded, const QString &reason);
    void setPrinting(bool printing);

    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
    // The view whose page the preview's Print asked for, until its job starts.
    QPointer<QWebEngineView> m_jobAfterPreview;
    // Lives as long as this printer: an engine's answer after it has gone is dropped.
    std::shared_ptr<PagePrinter *> m_self;
    // The preview's pages being drawn from their PDF, each until it has ended.
    std::vector<std::unique_ptr<WorkerJob>> m_drawings;
};

} // namespace zelicon::netpick
