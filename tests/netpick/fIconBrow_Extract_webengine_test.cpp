// Create icons pressed while a page still loads: the page keeps loading to its end, and the images listed
// at that moment are collected once it has.

#include "BrowserWindowFixture.h"
#include "LoopbackHttpServer.h"

#include "netpick/views/uImgFileList.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <set>

namespace zelicon::netpick {
namespace {

using test::kEngineCeilingMs;
using test::LoopbackHttpServer;

constexpr int kSlowImages = 300;

QByteArray pngOf(int n)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(n % 256, (n * 7) % 256, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CollectWhileLoading : public test::BrowserWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // A page of 300 images, each answered after 50 ms and never stored.
    void serveSlowPage()
    {
        QByteArray html = "<html><head><title>Slow</title></head><body>";
        for (int i = 0; i < kSlowImages; ++i) {
            const QByteArray path = "/i" + QByteArray::number(i) + ".png";
            html += "<img src='" + path + "'>";
            LoopbackHttpServer::Reply reply = LoopbackHttpServer::drip(pngOf(i), 1 << 20, 50);
            reply.contentType = "image/png";
            reply.extraHeaders = "Cache-Control: no-store\r\n";
            m_server.script(path, reply);
        }
        m_server.script("/", LoopbackHttpServer::typed(html + "</body></html>", "text/html"));
    }
    std::set<QByteArray> requestedImages() const
    {
        std::set<QByteArray> paths;
        for (const auto &request : m_server.requests())
            if (request.path.startsWith("/i"))
                paths.insert(request.path);
        return paths;
    }

    LoopbackHttpServer m_server;
};

// Pressed while the page loads, F2 either runs to its dialog or is cancelled while it waits for the load.
TEST_P(CollectWhileLoading, F2LetsThePageLoadToItsEnd)
{
    const bool cancel = GetParam();
    ASSERT_TRUE(m_server.isListening());
    serveSlowPage();
    ASSERT_TRUE(load(localPage("first.html", "First")));
    bool shown = false;
    QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &) { shown = true; });

    QSignalSpy loaded(w().ui().WebBrowser1->page(), &QWebEnginePage::loadFinished);
    w().Navigate(QUrl(m_server.url("/")));
    // F2 once the page has been parsed (every image is listed) and its images are on their way.
    ASSERT_TRUE(test::waitUntil([&] {
        return !requestedImages().empty() && evaluate(QStringLiteral("document.readyState")).toString() != QStringLiteral("loading");
    }, kEngineCeilingMs));
    ASSERT_TRUE(loaded.isEmpty()) << "the page loaded before F2 could be pressed";
    w().updateActions();
    QTest::keyClick(&w(), Qt::Key_F2);
    ASSERT_TRUE(w().isCollecting());
    if (cancel) {
        auto *collecting = w().findChild<QProgressDialog *>();
        ASSERT_TRUE(collecting);
        auto *cancelButton = collecting->findChild<QPushButton *>();
        ASSERT_TRUE(cancelButton);
        cancelButton->click();
        EXPECT_FALSE(w().isCollecting());
    }

    ASSERT_TRUE(test::waitUntil([&] { return !loaded.isEmpty(); }, kEngineCeilingMs));
    EXPECT_TRUE(loaded.front().front().toBool()) << "the load was stopped";
    // Every image was fetched, once, and the page shows each of them.
    EXPECT_EQ(requestedImages().size(), std::size_t(kSlowImages));
    EXPECT_EQ(evaluate(QStringLiteral("Array.from(document.images).filter(i => i.complete && i.naturalWidth == 4).length"))
                  .toInt(),
              kSlowImages);
    if (cancel) {
        EXPECT_FALSE(shown);
        return;
    }
    ASSERT_TRUE(test::waitUntil([&] { return shown || !w().isCollecting(); }, kEngineCeilingMs));
    EXPECT_TRUE(shown);
    // The page listed all its images when F2 was pressed; each is in the copy saved after the load.
    EXPECT_EQ(w().imageList().Items.size(), std::size_t(kSlowImages));
}

INSTANTIATE_TEST_SUITE_P(CollectedOrCancelled, CollectWhileLoading, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Cancelled" : "Collected");
                         });

// The first Create icons after the start makes nothing in the home folder: the engine's copy of the page
// goes into the collection's own folder, and no download folder is left on the way; for a page of HTML, and
// for a page that is itself an image (fetched as a plain download).
class CreateIconsAtStart : public test::BrowserWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CreateIconsAtStart, F2MakesNothingInTheHomeFolder)
{
    const bool imagePage = GetParam();
    const std::string home = qEnvironmentVariable("HOME").toStdString();
    ASSERT_FALSE(home.empty());
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(home))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::string png = m_folder.file("one.png");
    ASSERT_TRUE(QImage::fromData(pngOf(1)).save(QString::fromStdString(png)));
    ASSERT_TRUE(load(imagePage ? QUrl::fromLocalFile(QString::fromStdString(png))
                               : localPage("images.html", "Images", "<img src='one.png'>")));
    const std::set<std::string> before = entries();
    ASSERT_FALSE(before.count("Downloads"));
    bool shown = false;
    QObject::connect(&w(), &TfrmIconBrow::imagesCollected, &w(), [&](const QString &) { shown = true; });
    w().updateActions();
    QTest::keyClick(&w(), Qt::Key_F2);
    ASSERT_TRUE(test::waitUntil([&] { return shown || !w().isCollecting(); }, kEngineCeilingMs));
    ASSERT_TRUE(shown);
    EXPECT_EQ(w().imageList().Items.size(), 1u);
    EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(HtmlOrImage, CreateIconsAtStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ImagePage" : "HtmlPage");
                         });

} // namespace
} // namespace zelicon::netpick
