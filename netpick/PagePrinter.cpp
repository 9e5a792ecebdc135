#include "netpick/PagePrinter.h"

#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineView>

namespace zelicon {

PagePrinter::PagePrinter() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PagePrinter::~PagePrinter() = default;

void PagePrinter::pageSetup(QWidget *parent)
{
    QPageSetupDialog dialog(m_printer.get(), parent);
    dialog.exec();
}

void PagePrinter::print(QWebEngineView *view)
{
    QPrintDialog dialog(m_printer.get(), view->window());
    if (dialog.exec() == QDialog::Accepted)
        view->print(m_printer.get());
}

void PagePrinter::preview(QWebEngineView *view)
{
    QPrintPreviewDialog dialog(m_printer.get(), view->window());
    // The preview draws while it asks; the engine prints asynchronously, so the request waits for it.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter *printer) {
        QEventLoop loop;
        QObject::connect(view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
        view->print(printer);
        loop.exec();
    });
    dialog.exec();
}

} // namespace zelicon
