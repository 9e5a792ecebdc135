#include "netpick/PagePrinter.h"

#include "base/AtomicFile.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace zelicon::netpick {

namespace {

bool printsToPdfFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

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
    // The preview draws while it asks; the engine prints asynchronously, so the request waits for it. Its
    // own Print button to a PDF file starts a job of the engine's PDF writer instead.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [this, view](QPrinter *printer) {
        if (printsToPdfFile(*printer)) {
            startPdfJob(view, *printer);
            return;
        }
        QEventLoop loop;
        QObject::connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        view->print(printer);
        loop.exec();
    });
    dialog.exec();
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
}

} // namespace zelicon::netpick
