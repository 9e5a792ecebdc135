// The browser window's printing on the real web engine: one job at a time, PDF files through the engine's
// own PDF writer, failures reported without a partial file, and the histories on disk before a job ends.

#include "BrowserWindowFixture.h"
#include "ScriptedDialogHook.h"

#include "netpick/PagePrinter.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zelicon::netpick {
namespace {

using test::kEngineCeilingMs;

// The window's printer without its print dialog: the job prints to `file` as a PDF, as the print dialog's
// "Print to File (PDF)" sets it. Counts what is asked of it; preview is the real one unless counted.
class FilePrinter final : public PagePrinter {
public:
    FilePrinter(const std::string &file, bool countPreviews) : m_countPreviews(countPreviews)
    {
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setOutputFileName(QString::fromStdString(file));
    }
    void pageSetup(QWidget *) override { ++setups; }
    void print(QWebEngineView *view) override
    {
        ++prints;
        startJob(view);
    }
    void preview(QWebEngineView *view) override
    {
        ++previews;
        if (!m_countPreviews)
            PagePrinter::preview(view);
    }
    int setups = 0, prints = 0, previews = 0;

private:
    bool m_countPreviews;
};

class Printing : public test::BrowserWindowTest {
protected:
    FilePrinter &usePrinter(const std::string &file, bool countPreviews = true)
    {
        auto printer = std::make_unique<FilePrinter>(file, countPreviews);
        FilePrinter &seam = *printer;
        w().setPagePrinter(std::move(printer));
        return seam;
    }
    // Three A4 pages of text.
    QUrl longPage()
    {
        std::string body;
        for (int i = 0; i < 90; ++i)
            body += "<p>Line " + std::to_string(i) + " of the page Netpick prints</p>";
        return localPage("long.html", "Long page", body);
    }
};

TEST_F(Printing, PreviewAndPrintDuringAPrintStartNothingAndTheHistoryIsAlreadyOnDisk)
{
    ZELICON_REQUIRE_TOOL("pdftotext");
    const std::string pdf = m_folder.file("page.pdf");
    FilePrinter &seam = usePrinter(pdf);
    const QUrl page = longPage();
    ASSERT_TRUE(load(page));
    w().updateActions();
    ASSERT_TRUE(w().ui().atFile_Preview->isEnabled());

    w().ui().atFile_Print->trigger();
    ASSERT_TRUE(w().isPrinting());
    // The address history reached the disk when the page was visited, before the job ends.
    const std::string ini = test::readFile(Config().FileName());
    EXPECT_NE(ini.find("HistURL0=" + page.toString().toStdString()), std::string::npos) << ini;
    EXPECT_NE(ini.find("HistURLCount=1"), std::string::npos) << ini;

    w().updateActions();
    for (QAction *action : {w().ui().atFile_Print, w().ui().atFile_Preview, w().ui().atFile_PageSetup})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_EQ(w().ui().StatusPanel0->text(), QStringLiteral("Printing the page..."));
    // Preview twice, print and page setup again; also as a trigger that comes before the idle update.
    for (QAction *action : {w().ui().atFile_Preview, w().ui().atFile_Preview, w().ui().atFile_Print, w().ui().atFile_PageSetup}) {
        action->trigger();
        action->setEnabled(true);
        action->trigger();
    }
    EXPECT_EQ(seam.previews, 0);
    EXPECT_EQ(seam.setups, 0);
    EXPECT_EQ(seam.prints, 1);
    EXPECT_TRUE(w().isPrinting());

    ASSERT_TRUE(test::waitUntil([&] { return !w().isPrinting(); }, kEngineCeilingMs));
    EXPECT_TRUE(w().ui().StatusPanel0->text().isEmpty());
    w().updateActions();
    EXPECT_TRUE(w().ui().atFile_Preview->isEnabled());
    const test::ToolResult text = test::runTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_NE(text.output.find("Line 89 of the page Netpick prints"), std::string::npos) << text.output;
    // The engine's writer keeps text as text: three pages of it are far below a megabyte (pictures of
    // them at 1200 ppi took megabytes).
    EXPECT_LT(std::filesystem::file_size(pdf), 1024u * 1024u);

    w().ui().atFile_Preview->trigger();
    EXPECT_EQ(seam.previews, 1);
}

TEST_F(Printing, TheRealPreviewWaitsForThePrintAndDrawsAtTheScreensResolution)
{
    const std::string pdf = m_folder.file("page.pdf");
    usePrinter(pdf, false);
    ASSERT_TRUE(load(longPage()));
    w().updateActions();
    w().ui().atFile_Print->trigger();
    ASSERT_TRUE(w().isPrinting());
    // No preview dialog opens while the job runs, however often it is asked for.
    w().ui().atFile_Preview->setEnabled(true);
    w().ui().atFile_Preview->trigger();
    w().ui().atFile_Preview->trigger();
    EXPECT_FALSE(test::findTopLevel<QPrintPreviewDialog>());
    ASSERT_TRUE(test::waitUntil([&] { return !w().isPrinting(); }, kEngineCeilingMs));
    EXPECT_TRUE(std::filesystem::exists(pdf));

    int resolution = 0;
    bool shown = false;
    test::onNextModal([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(modal)) {
            shown = true;
            resolution = dialog->printer()->resolution();
        }
        modal->close();
    }, kEngineCeilingMs);
    w().updateActions();
    w().ui().atFile_Preview->trigger();
    EXPECT_TRUE(shown);
    EXPECT_GT(resolution, 0);
    EXPECT_LE(resolution, 150) << "the preview draws for the screen, not at the printer's resolution";
}

// The preview's pages as it shows them: each page's paper, drawn at the scene's scale, and whether text was
// drawn on it (a page drawn before its pictures came is blank paper).
struct ShownPage {
    QSizeF paper;
    bool hasText = false;
};
std::vector<ShownPage> shownPages(QPrintPreviewWidget &preview)
{
    std::vector<ShownPage> pages;
    auto *view = preview.findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return pages;
    for (QGraphicsItem *item : view->scene()->items(Qt::AscendingOrder)) {
        // The pages are the scene's top items; their shadows lie on the right and at the bottom.
        if (item->parentItem())
            continue;
        const QRectF bounds = item->sceneBoundingRect();
        QImage picture(bounds.size().toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            view->scene()->render(&painter, QRectF(picture.rect()), bounds);
        }
        const QRect paper = picture.rect().adjusted(12, 12, -12, -12);
        int dark = 0;
        for (int y = paper.top(); y <= paper.bottom(); ++y)
            for (int x = paper.left(); x <= paper.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        pages.push_back({bounds.size(), dark > 200});
    }
    return pages;
}

// Orientation and zoom pressed in quick succession, also while the preview draws: a request that comes
// while the page is drawn waits for it, and the preview ends showing the page as last asked for.
TEST_F(Printing, ThePreviewTakesOrientationAndZoomInQuickSuccession)
{
    ASSERT_TRUE(load(longPage()));
    bool checked = false;
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        ASSERT_NE(preview, nullptr);
        const auto action = [dialog](const char *text) {
            for (QAction *found : dialog->findChildren<QAction *>())
                if (found->text() == QLatin1String(text))
                    return found;
            return static_cast<QAction *>(nullptr);
        };
        QAction *landscape = action("Landscape"), *portrait = action("Portrait"), *zoomIn = action("Zoom in"),
                *zoomOut = action("Zoom out");
        ASSERT_TRUE(landscape && portrait && zoomIn && zoomOut);
        const auto showsText = [&](bool wide) {
            const std::vector<ShownPage> pages = shownPages(*preview);
            return !pages.empty() && std::all_of(pages.begin(), pages.end(), [wide](const ShownPage &page) {
                return page.hasText && (page.paper.width() > page.paper.height()) == wide;
            });
        };
        ASSERT_TRUE(test::waitUntil([&] { return showsText(false); }, kEngineCeilingMs)) << "the first pages";

        // A double click on Landscape, then presses at once and presses apart, each while the page of the one
        // before may still be drawn; the last asks for landscape.
        landscape->trigger();
        landscape->trigger();
        QAction *const burst[] = {portrait, zoomIn, landscape, portrait, zoomOut, landscape, portrait, landscape};
        int at = 0;
        for (QAction *pressed : burst) {
            QTimer::singleShot(at, dialog, [pressed] { pressed->trigger(); });
            at += at < 40 ? 10 : 150;
        }
        bool pressedAll = false;
        QTimer::singleShot(at, dialog, [&] { pressedAll = true; });
        ASSERT_TRUE(test::waitUntil([&] { return pressedAll && showsText(true); }, kEngineCeilingMs))
            << "the pages as last asked for";
        EXPECT_EQ(preview->orientation(), QPageLayout::Landscape);
        EXPECT_TRUE(landscape->isChecked());
        EXPECT_FALSE(portrait->isChecked());

        // Closed while a page is drawn: the drawing that comes late has no preview to go to.
        portrait->trigger();
        checked = true;
        modal->close();
    }, kEngineCeilingMs);
    w().updateActions();
    w().ui().atFile_Preview->trigger();
    EXPECT_TRUE(checked);
    // The engine's print for the closed preview counts as a job until it ends.
    ASSERT_TRUE(test::waitUntil([&] { return !w().isPrinting(); }, kEngineCeilingMs));
    // The window goes on: another page loads and the preview opens again.
    ASSERT_TRUE(load(localPage("next.html", "Next page", "<p>Next</p>")));
    bool again = false;
    test::onNextModal([&](QWidget *modal) {
        again = qobject_cast<QPrintPreviewDialog *>(modal) != nullptr;
        modal->close();
    }, kEngineCeilingMs);
    w().updateActions();
    w().ui().atFile_Preview->trigger();
    EXPECT_TRUE(again);
    // The window closes once the engine's print has ended: the engine does not survive its page going
    // while it prints.
    w().close();
    EXPECT_TRUE(w().isVisible() == w().isPrinting());
    ASSERT_TRUE(test::waitUntil([&] { return !w().isVisible(); }, kEngineCeilingMs));
}

// The preview's Print prints the page as the preview shows it, on the window's printer once the preview
// has closed: here to a PDF file, as "Print to File (PDF)" of its print dialog sets it.
TEST_F(Printing, ThePreviewsPrintWritesItsPdfOnceThePreviewHasClosed)
{
    ZELICON_REQUIRE_TOOL("pdfinfo");
    const std::string pdf = m_folder.file("preview.pdf");
    ASSERT_TRUE(load(longPage()));
    test::onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        auto *preview = dialog->findChild<QPrintPreviewWidget *>();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return preview->pageCount() > 0; }, kEngineCeilingMs));
        preview->setLandscapeOrientation();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
        preview->print();
        dialog->accept();
    }, kEngineCeilingMs);
    w().updateActions();
    w().ui().atFile_Preview->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(pdf) && !w().isPrinting(); }, kEngineCeilingMs));
    const test::ToolResult info = test::runTool("pdfinfo", {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.errors;
    // A4 across: "Page size:       841.92 x 594.96 pts (A4)".
    const std::size_t line = info.output.find("Page size:");
    ASSERT_NE(line, std::string::npos) << info.output;
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.output.c_str() + line, "Page size: %lf x %lf", &width, &height), 2) << info.output;
    EXPECT_NEAR(width, 842, 1);
    EXPECT_NEAR(height, 595, 1);
}

TEST_F(Printing, AFailedPrintIsReportedWithItsFileAndLeavesNoFile)
{
    test::ScriptedDialogHook hook;
    ScopedDialogHook installed(hook);
    ASSERT_TRUE(load(longPage()));
    struct Case {
        const char *fault;
        std::string file;
        const char *reason;
    };
    std::filesystem::create_directory(m_folder.file("taken.pdf"));
    const Case cases[] = {
        {"a folder that does not exist", m_folder.file("missing/page.pdf"), "No such file or directory"},
        {"a folder in the file's place", m_folder.file("taken.pdf"), "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        hook.messages.clear();
        usePrinter(c.file);
        w().updateActions();
        w().ui().atFile_Print->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return !w().isPrinting(); }, kEngineCeilingMs));
        ASSERT_EQ(hook.messages.size(), 1u);
        const QString text = hook.messages[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The page could not be printed: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(c.file))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
    }
    // Nothing was left behind: the folder holds the page and the folder in the file's place, empty.
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(m_folder.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"long.html", "taken.pdf"}));
}

} // namespace
} // namespace zelicon::netpick
