// Saves a page as the web engine's MHTML copy, for the splitter's committed fixtures
// (tests/data/mhtml/make-fixtures.sh):  mhtml_saver PAGE.html OUT.mhtml
// Offscreen and without the engine's sandbox, as the engine's tests run.

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mhtml_saver PAGE.html OUT.mhtml\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineProfile profile; // off the record: nothing is kept
    QWebEnginePage page(&profile);
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    int result = 1;
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest *download) {
        QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, [&, download] {
            if (!download->isFinished())
                return;
            result = download->state() == QWebEngineDownloadRequest::DownloadCompleted ? 0 : 1;
            QCoreApplication::quit();
        });
    });
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) {
        if (!ok) {
            QCoreApplication::exit(1);
            return;
        }
        // Let every image of the page arrive before the copy is made.
        QTimer::singleShot(500, [&] { page.save(out, QWebEngineDownloadRequest::MimeHtmlSaveFormat); });
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(1); });
    page.load(QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath()));
    app.exec();
    return result;
}
