// Explorer's program entry: the configuration first, then the main window and the event loop; the
// configuration is written back after the window is gone. Any number of instances may run: there is no
// single-instance lock and no hand-over server, and the command line is not read.

#include "explorer/fMain.h"

#include "core/config/uConf.h"
#include "core/ui/FormatDialogs.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using namespace zelicon;
    using namespace zelicon::explorer;
    Config();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Explorer"));
    installFormatDialogs();
    int result = 0;
    {
        TfrmMain frmMain;
        frmMain.show();
        result = app.exec();
    }
    Config().Save();
    return result;
}
