// A small program for the Create icons test on X: shows ShowImpWebPage over the image files given on its
// command line, with the real dialogs, and prints what is left of the list when the dialog closes.
//
//   create_icons_peer WIDTHxHEIGHT TITLE FILE…
//
// Once the dialog is up it is moved to the screen's top-left corner and resized to WIDTH × HEIGHT and the line "grid X Y COLUMNS" gives the grid's
// top-left corner on the screen and its number of columns. At the end: "result 1" or "result 0", then one
// line per image still in the list.

#include "core/formats/uIconIO.h"
#include "base/AppPaths.h"
#include "netpick/fImpWebPage.h"
#include "netpick/views/uImageListView.h"
#include "netpick/views/uImgFileList.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

using namespace zelicon;
using namespace zelicon::netpick;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: create_icons_peer WIDTHxHEIGHT TITLE FILE...\n");
        return 2;
    }
    const QStringList size = arguments[1].split('x');
    IconIO().Init(AppPaths::dataFile("Netpick.ini"));
    TQVImageFileList list;
    for (qsizetype i = 3; i < arguments.size(); ++i)
        list.Add(arguments[i].toStdString(), QFileInfo(arguments[i]).completeBaseName().toStdString());

    auto *poll = new QTimer(&app);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, size] {
        auto *form = qobject_cast<TfrmImpWebPage *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        form->move(0, 0);
        form->resize(size.value(0).toInt(), size.value(1).toInt());
        QTimer::singleShot(300, form, [form] {
            const QPoint origin = form->Grid->mapToGlobal(QPoint(0, 0));
            const int extent = form->Grid->findChild<QScrollBar *>()->sizeHint().width();
            std::printf("grid %d %d %d\n", origin.x(), origin.y(), (form->Grid->width() - extent) / kImageCellWidth);
            std::fflush(stdout);
        });
    });
    poll->start();

    const bool made = ShowImpWebPage(arguments[2], list);
    std::printf("result %d\n", made ? 1 : 0);
    for (const auto &item : list.Items)
        std::printf("%s\n", item->Path.c_str());
    return 0;
}
