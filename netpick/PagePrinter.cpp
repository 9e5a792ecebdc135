#include "netpick/PagePrinter.h"

#include "base/AtomicFile.h"
#include "core/config/uLanguage.h"
#include "core/jobs/WorkerJob.h"
#include "core/ui/DialogHook.h"

#include <QBuffer>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPaintEngine>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>
#include <vector>

namespace zelicon::netpick {

namespace {

bool printsToPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The preview asks for its pages on a printer whose paint engine records pictures; its Print button asks
// on the printer itself.
bool drawsForThePreview(QPrinter &printer)
{
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
}

// What a print from the preview takes to the window's printer.
void takeSettings(const QPrinter &from, QPrinter &to)
{
    to.setOutputFormat(from.outputFormat());
    to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPageOrder(from.pageOrder());
    to.setPrintRange(from.printRange());
    to.setPageRanges(from.pageRanges());
}

// The pages of a PDF as pictures at `dotsPerInch`; none when it cannot be read. Runs on a worker.
std::vector<QImage> pdfPictures(const QByteArray &pdf, int dotsPerInch)
{
    std::vector<QImage> pictures;
    QBuffer buffer;
    buffer.setData(pdf);
    if (!buffer.open(QIODevice::ReadOnly))
        return pictures;
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return pictures;
    for (int page = 0; page < document.pageCount(); ++page)
        pictures.push_back(document.render(page, (document.pagePointSize(page) * dotsPerInch / 72.0).toSize()));
    return pictures;
}

// The preview's pages. The preview asks for them whenever its layout changes and has to have them when the
// request returns, while the engine prints only asynchronously: a wait for the engine inside the request
// let a second request start inside the first (a button pressed meanwhile), which the preview does not
// survive. So a request draws the pictures made for the layout it asks for and returns; when there are
// none, it draws nothing and has them made: the engine prints the page as a PDF of that layout, a worker
// draws its pages, and the preview asks again once they are there. One set is made at a time; the requests
// meanwhile wait for it, and then the layout the preview has by then is made, once.
class PreviewPages final : public QObject {
public:
    // Has the page drawn as pictures of a layout at a resolution, and hands them over (none when the engine
    // failed).
    using MakePictures = std::function<void(const QPageLayout &, int dotsPerInch,
                                            std::function<void(std::vector<QImage>)>)>;

    PreviewPages(MakePictures makePictures, QPrinter &printer, QPrintPreviewWidget *preview)
        : m_makePictures(std::move(makePictures)), m_printer(printer), m_preview(preview),
          m_self(std::make_shared<PreviewPages *>(this))
    {
    }

    void paint(QPrinter &printer)
    {
        const QPageLayout layout = printer.pageLayout();
        if (m_layout && *m_layout == layout) {
            draw(printer);
            return;
        }
        if (!m_making)
            make(layout);
    }

private:
    void make(const QPageLayout &layout)
    {
        m_making = true;
        const std::weak_ptr<PreviewPages *> alive = m_self;
        m_makePictures(layout, m_printer.resolution(), [alive, layout](std::vector<QImage> pictures) {
            if (const auto self = alive.lock())
                (*self)->made(layout, std::move(pictures));
        });
    }

    void made(const QPageLayout &layout, std::vector<QImage> pictures)
    {
        m_making = false;
        m_layout = layout;
        m_pictures = std::move(pictures);
        if (m_printer.pageLayout() != layout)
            make(m_printer.pageLayout());
        else if (m_preview)
            m_preview->updatePreview();
    }

    void draw(QPrinter &printer) const
    {
        if (m_pictures.empty())
            return;
        QPainter painter;
        if (!painter.begin(&printer))
            return;
        // A PDF page is the whole sheet; the painter starts at the corner of the printable area.
        const QRectF sheet = printer.paperRect(QPrinter::DevicePixel)
                                 .translated(-printer.pageRect(QPrinter::DevicePixel).topLeft());
        for (std::size_t page = 0; page < m_pictures.size(); ++page) {
            if (page > 0)
                printer.newPage();
            painter.drawImage(sheet, m_pictures[page]);
        }
    }

    MakePictures m_makePictures;
    QPrinter &m_printer;
    QPointer<QPrintPreviewWidget> m_preview;
    bool m_making = false;
    std::optional<QPageLayout> m_layout; // the layout m_pictures were made for
    std::vector<QImage> m_pictures;
    // Lives as long as this object: the engine's answer after it has gone is dropped.
    std::shared_ptr<PreviewPages *> m_self;
};

} // namespace

PagePrinter::PagePrinter()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_self(std::make_shared<PagePrinter *>(this))
{
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::pageSetup(QWidget *parent)
{
    if (m_printing)
        return;
    QPageSetupDialog dialog(m_printer.get(), parent);
    dialog.exec();
}

void PagePrinter::print(QWebEngineView *view)
{
    if (m_printing)
        return;
    QPrintDialog dialog(m_printer.get(), view->window());
    if (dialog.exec() == QDialog::Accepted)
        startJob(view);
}

void PagePrinter::preview(QWebEngineView *view)
{
    if (m_printing)
        return;
    // The preview draws pages for the screen: at the printer's resolution a page would be a picture of
    // hundreds of megabytes.
    QPrinter screen(QPrinter::ScreenResolution);
    screen.setPageLayout(m_printer->pageLayout());
    QPrintPreviewDialog dialog(&screen, view->window());
    const QPointer<QWebEngineView> page(view);
    PreviewPages pages(
        [this, page](const QPageLayout &layout, int dotsPerInch, std::function<void(std::vector<QImage>)> done) {
            picturesForPreview(page, layout, dotsPerInch, std::move(done));
        },
        screen, dialog.findChild<QPrintPreviewWidget *>());
    // Its own Print button takes its settings to the window's printer, whose job starts once the engine is
    // free.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [this, view, &pages](QPrinter *printer) {
        if (drawsForThePreview(*printer)) {
            pages.paint(*printer);
            return;
        }
        takeSettings(*printer, *m_printer);
        m_jobAfterPreview = view;
        QTimer::singleShot(0, this, &PagePrinter::startJobAfterPreview);
    });
    dialog.exec();
}

void PagePrinter::picturesForPreview(QWebEngineView *view, const QPageLayout &layout, int dotsPerInch,
                                     std::function<void(std::vector<QImage>)> done)
{
    if (!view) {
        done({});
        return;
    }
    // The engine prints one page at a time: the preview's print counts as a job, also once the preview has
    // closed, until the engine answers.
    setPrinting(true);
    const std::weak_ptr<PagePrinter *> alive = m_self;
    view->page()->printToPdf(
        [alive, dotsPerInch, done = std::move(done)](const QByteArray &pdf) {
            const auto self = alive.lock();
            if (!self)
                return;
            (*self)->setPrinting(false);
            (*self)->drawPdf(pdf, dotsPerInch, done);
        },
        layout);
}

// The pages are drawn on a job of the printer's, which lives as long as the window: a preview closed
// meanwhile does not wait for them (`done` then finds it gone).
void PagePrinter::drawPdf(const QByteArray &pdf, int dotsPerInch, std::function<void(std::vector<QImage>)> done)
{
    auto job = std::make_unique<WorkerJob>();
    const WorkerJob *const started = job.get();
    connect(started, &WorkerJob::finished, this, [this, started] {
        std::erase_if(m_drawings,
                      [started](const std::unique_ptr<WorkerJob> &running) { return running.get() == started; });
    });
    // Pages that cannot be drawn (the memory for them, say) leave the preview empty, as a PDF that does not
    // read does, instead of waiting for them for good.
    connect(started, &WorkerJob::failed, this, [done](const QString &) { done({}); });
    job->start([pdf, dotsPerInch, done](JobControl &control) {
        std::vector<QImage> pictures = pdfPictures(pdf, dotsPerInch);
        control.post([done, pictures = std::move(pictures)] { done(pictures); });
    });
    m_drawings.push_back(std::move(job));
}

void PagePrinter::startJobAfterPreview()
{
    if (m_printing || !m_jobAfterPreview)
        return;
    QWebEngineView *view = m_jobAfterPreview;
    m_jobAfterPreview = nullptr;
    startJob(view);
}

void PagePrinter::startJob(QWebEngineView *view)
{
    if (m_printing)
        return;
    if (printsToPdfFile(*m_printer)) {
        startPdfJob(view, *m_printer);
        return;
    }
    setPrinting(true);
    const std::weak_ptr<PagePrinter *> alive = m_self;
    // The connection lives in a child of the view's, which goes with the job's end.
    auto *job = new QObject(view);
    QObject::connect(view, &QWebEngineView::printFinished, job, [alive, view, job](bool succeeded) {
        job->deleteLater();
        QObject::disconnect(view, &QWebEngineView::printFinished, job, nullptr);
        if (const auto self = alive.lock())
            (*self)->endJob(view->window(), succeeded, Translate(QStringLiteral("the printer did not take it")));
    });
    view->print(m_printer.get());
}

void PagePrinter::startPdfJob(QWebEngineView *view, const QPrinter &target)
{
    if (m_printing)
        return;
    setPrinting(true);
    const std::string file = target.outputFileName().toStdString();
    const std::weak_ptr<PagePrinter *> alive = m_self;
    QWidget *window = view->window();
    // The engine hands the whole PDF over; it reaches the file in one atomic save, or not at all. The
    // answer comes empty when the engine failed or the page has gone.
    view->page()->printToPdf(
        [alive, window, file](const QByteArray &pdf) {
            const auto self = alive.lock();
            if (!self)
                return;
            std::string error;
            if (pdf.isEmpty())
                error = Translate("the web engine made no PDF");
            else
                writeFileAtomically(file, asBytes(pdf.constData(), std::size_t(pdf.size())), error);
            (*self)->endJob(window, error.empty(), QString::fromStdString(error));
        },
        target.pageLayout(), target.pageRanges());
}

void PagePrinter::endJob(QWidget *window, bool succeeded, const QString &reason)
{
    setPrinting(false);
    if (!succeeded)
        showMessage(TranslateFormatQ("The page could not be printed: %s", {reason.toStdString()}), MessageKind::Error,
                    window);
}

void PagePrinter::setPrinting(bool printing)
{
    m_printing = printing;
    emit jobChanged();
    // A job from the preview waits for the engine's preview print; it starts outside the engine's answer.
    if (!printing && m_jobAfterPreview)
        QTimer::singleShot(0, this, &PagePrinter::startJobAfterPreview);
}

} // namespace zelicon::netpick
