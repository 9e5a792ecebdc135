// Convertor's program entry: the configuration first, then the main window and the event loop; the
// configuration is written back after the window is gone. Any number of instances may run.

#include "convertor/fGraph.h"

#include "core/config/uConf.h"
#include "core/ui/FormatDialogs.h"

#include <QApplication>

int main(int argc, char **argv)
{
    using namespace zelicon;
    using namespace zelicon::convertor;
    Config();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Convertor"));
    installFormatDialogs();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    int result = 0;
    {
        TfrmGraph frmGraph(arguments);
        frmGraph.show();
        result = app.exec();
    }
    Config().Save();
    return result;
}
