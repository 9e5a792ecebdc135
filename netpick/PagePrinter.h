#pragma once
// The printing seam of the browser window: page setup, print and print preview of the page on display go
// through a replaceable PagePrinter, so tests print to a file without a printer or a dialog. The default
// one asks with the toolkit's page setup, print and preview dialogs and keeps the printer's settings for
// the window's life. UI thread only.

#include <memory>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace zelicon {

class PagePrinter {
public:
    PagePrinter();
    virtual ~PagePrinter();
    PagePrinter(const PagePrinter &) = delete;
    PagePrinter &operator=(const PagePrinter &) = delete;

    virtual void pageSetup(QWidget *parent);
    // Prints the view's page; the printing itself ends after the call returns (the view's printFinished).
    virtual void print(QWebEngineView *view);
    virtual void preview(QWebEngineView *view);

protected:
    QPrinter &printer() { return *m_printer; }

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace zelicon
