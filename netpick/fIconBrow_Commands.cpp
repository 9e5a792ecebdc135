// The browser window's page commands: File (open, save, print, properties), Edit's find, View's source and
// the Home button.

#include "netpick/fIconBrow.h"

#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"
#include "netpick/PagePrinter.h"
#include "platform/UrlOpener.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace zelicon::netpick {

namespace {

// Passes the page commands to the web view's page or to the PagePrinter seam, whose outcomes
// arrive later through callbacks and signals. Printing and closing share state: jobChanged leads
// to printingChanged, which refreshes the status text and actions and resumes a close that
// closeEvent put off. The printing handlers dereference m_printer, so setPagePrinter has to run
// before them.
constexpr char kOpenFilter[] = "HTML Files|*.html;*.htm;*.shtm;*.shtml;*.hta;*.htc;*.xhtml;*.stm;*.xml";

} // namespace

void TfrmIconBrow::atHomeExecute()
{
    const std::string home = TranslateUrl(kHomePageAddress);
    // An address that isWebAddress rejects leaves the current page in place.
    if (isWebAddress(home))
        Navigate(QUrl(QString::fromStdString(home)));
}

void TfrmIconBrow::atFile_OpenExecute()
{
    const QString file = chooseOpenFile(this, Translate(QStringLiteral("Open")), QString(),
                                        dialogFilter(QString::fromLatin1(kOpenFilter)));
    // An empty name means nothing was chosen. fromLocalFile keeps a "#" in a file name as part of
    // the path instead of starting a fragment.
    if (!file.isEmpty())
        Navigate(QUrl::fromLocalFile(file));
}

void TfrmIconBrow::atFile_SaveExecute()
{
    // Has to come before the trigger: it notes a missing download folder before the engine creates
    // it, so that downloadRequested can remove it again.
    savePageStarting();
    WebBrowser1->page()->triggerAction(QWebEnginePage::SavePage);
}

void TfrmIconBrow::setPagePrinter(std::unique_ptr<PagePrinter> printer)
{
    // The assignment destroys any previous printer, and its signal connection goes with it.
    m_printer = std::move(printer);
    connect(m_printer.get(), &PagePrinter::jobChanged, this, &TfrmIconBrow::printingChanged);
}

// Without a printer this is false, so a close goes straight through.
bool TfrmIconBrow::isPrinting() const { return m_printer && m_printer->isPrinting(); }

void TfrmIconBrow::printingChanged()
{
    StatusPanel0->setText(isPrinting() ? Translate(QStringLiteral("Printing the page...")) : QString());
    updateActions();
    if (!isPrinting() && m_closeAfterPrint) {
        m_closeAfterPrint = false;
        // The close is queued, so the printer's jobChanged emission returns before the window
        // closes.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TfrmIconBrow::closeEvent(QCloseEvent *event)
{
    if (isPrinting()) {
        // Repeated closes during one job only set the same flag, so they end in a single close.
        m_closeAfterPrint = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// One print job at a time: the commands are off while one runs, and a late trigger starts nothing.
void TfrmIconBrow::atFile_PageSetupExecute()
{
    if (!isPrinting())
        m_printer->pageSetup(this);
}

void TfrmIconBrow::atFile_PrintExecute()
{
    if (!isPrinting())
        m_printer->print(WebBrowser1);
}

void TfrmIconBrow::atFile_PreviewExecute()
{
    if (!isPrinting())
        m_printer->preview(WebBrowser1);
}

void TfrmIconBrow::atFile_PropertiesExecute()
{
    // Title and address are copied now because the script answers asynchronously, when the view
    // may already show another page.
    const QString title = WebBrowser1->title();
    const QString address = WebBrowser1->url().toString();
    WebBrowser1->page()->runJavaScript(QStringLiteral("document.contentType"), QWebEngineScript::ApplicationWorld,
                                       [this, title, address](const QVariant &type) {
                                           if (m_destroying)
                                               return;
                                           showMessage(Translate(QStringLiteral("Title:")) + QLatin1Char(' ') + title
                                                           + QLatin1Char('\n') + Translate(QStringLiteral("Address:"))
                                                           + QLatin1Char(' ') + address + QLatin1Char('\n')
                                                           + Translate(QStringLiteral("Type:")) + QLatin1Char(' ')
                                                           + type.toString(),
                                                       MessageKind::Information, this,
                                                       Translate(QStringLiteral("Properties")));
                                       });
}

void TfrmIconBrow::ExecDocumentCommand(int Command)
{
    if (!m_hasDocument)
        return;
    switch (Command) {
    case 1: // find
        FindBar->show();
        edFind->setFocus();
        edFind->selectAll();
        break;
    case 2: { // view source, in a second window
        // The window is made once and reused: closing it only hides it, so the pointer stays valid
        // for the next call.
        if (!m_sourceView) {
            m_sourceView = new QWebEngineView(this);
            m_sourceView->setWindowFlag(Qt::Window);
            // Sharing m_profile lets the source request use the same cookies and cache as the main
            // view.
            m_sourceView->setPage(new QWebEnginePage(m_profile, m_sourceView));
            m_sourceView->resize(size());
        }
        m_sourceView->load(QUrl(QStringLiteral("view-source:") + WebBrowser1->url().toString()));
        m_sourceView->show();
        m_sourceView->raise();
        break;
    }
    default: // the Internet options: there are none
        break;
    }
}

void TfrmIconBrow::findNext(bool backward)
{
    // Empty flags search forward without regard to case; an empty text clears the current match.
    WebBrowser1->page()->findText(edFind->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

} // namespace zelicon::netpick
