// Librarian's program entry. The single-instance lock comes first, before any Qt object: a second
// instance hands its arguments to the running one and ends. The instance then loads the configuration,
// listens for hand-overs (held at the gate until the window is ready), and runs the main window.

#include "librarian/dialogs/LibrarianDialogHook.h"
#include "librarian/mainwindow/fMain.h"

#include "core/ui/FormatDialogs.h"
#include "core/app/ProgramStart.h"
#include "platform/NativePath.h"

#include <QApplication>

namespace {

constexpr const char *kMutexName = "Mutex_Tolvane_Brightmark";

} // namespace

int main(int argc, char **argv)
{
    return zelicon::runAsInstance(kMutexName, argc, argv, [&] {
        using namespace zelicon;
        using namespace zelicon::librarian;
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Librarian"));
        InstanceHandovers handovers;
        installFormatDialogs();
        installLibrarianDialogs();

        QStringList arguments;  // the file names as their bytes are: they need not be UTF-8
        for (int i = 1; i < argc; ++i)
            arguments.append(pathFromNative(argv[i]));
        TfrmMain frmMain(arguments);
        frmMain.serveHandovers(handovers.gate());
        frmMain.show();
        handovers.open();
        return app.exec();
    });
}
