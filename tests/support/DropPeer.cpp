// Another program on the same display for drag-and-drop tests: it receives files dropped on its window and
// copies them somewhere after a delay, as a file manager does, or it drags files out of its window.
//
//   drop-peer receive X Y FOLDER DELAY_MS   a 200 x 200 window at X,Y; each dropped local file is copied
//                                           into FOLDER DELAY_MS after the drop has finished
//   drop-peer send X Y FILE...              a 200 x 200 window at X,Y; a button press on it drags FILE… out
//
// It writes one line per step to standard output ("ready", "dropped N", "copied NAME", "failed NAME",
// "dragged ACTION") and ends once its one drop or drag is over, or after a minute.

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Receiver final : public QWidget {
public:
    Receiver(QString folder, int delayMs) : m_folder(std::move(folder)), m_delayMs(delayMs) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        QStringList files;
        for (const QUrl &url : event->mimeData()->urls())
            files << url.toLocalFile();
        event->acceptProposedAction();
        say(QString("dropped %1").arg(files.size()));
        QTimer::singleShot(m_delayMs, this, [this, files] { copy(files); });
    }

private:
    void copy(const QStringList &files)
    {
        for (const QString &file : files) {
            const QString name = QFileInfo(file).fileName();
            say((QFile::copy(file, QDir(m_folder).filePath(name)) ? "copied " : "failed ") + name);
        }
        QApplication::quit();
    }

    QString m_folder;
    int m_delayMs;
};

class Sender final : public QWidget {
public:
    explicit Sender(QStringList files) : m_files(std::move(files)) {}

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &file : std::as_const(m_files))
            urls << QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        data->setUrls(urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // The receiver asks for the files after the drop; Qt frees the drag once it reports it has them.
        connect(drag, &QObject::destroyed, qApp, &QApplication::quit, Qt::QueuedConnection);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(QString("dragged %1").arg(int(action)));
    }

private:
    QStringList m_files;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool receiving = args.size() == 6 && args.at(1) == "receive";
    const bool sending = args.size() >= 5 && args.at(1) == "send";
    if (!receiving && !sending) {
        std::fprintf(stderr, "usage: drop-peer receive X Y FOLDER DELAY_MS | drop-peer send X Y FILE...\n");
        return 2;
    }
    std::unique_ptr<QWidget> window;
    if (receiving)
        window = std::make_unique<Receiver>(args.at(4), args.at(5).toInt());
    else
        window = std::make_unique<Sender>(args.mid(4));
    window->setWindowTitle(receiving ? "drop-peer receiver" : "drop-peer sender");
    window->setGeometry(args.at(2).toInt(), args.at(3).toInt(), 200, 200);
    window->show();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            ready.stop();
            say("ready");
        }
    });
    ready.start(20);
    QTimer::singleShot(60000, &app, [] { QApplication::exit(1); });
    return app.exec();
}
