// Netpick's program entry. The single-instance lock comes first, before any Qt object: a second instance
// hands its arguments to the running one and ends (the running one ignores them), and one without
// arguments simply ends. The instance then loads the configuration, refuses to run as root with the web
// engine's sandbox, listens for image hand-overs (held at the gate until the window is ready), and runs
// the browser window, opening the Create icons dialog over each page's images the window collects. The
// configuration is written back after the window is gone.

#include "netpick/BrowserRules.h"
#include "netpick/fIconBrow.h"
#include "netpick/fImpWebPage.h"

#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "core/ui/FormatDialogs.h"
#include "core/app/ProgramStart.h"

#include <QApplication>

#include <unistd.h>

namespace {

constexpr const char *kMutexName = "Mutex_Tolvane_Netpick";

QStringList engineArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    arguments += qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    return zelicon::runAsInstance(kMutexName, argc, argv, [&] {
        using namespace zelicon;
        using namespace zelicon::netpick;
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Netpick"));
        if (mustRefuseRoot(geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
                           engineArguments(argc, argv))) {
            showMessage(Translate(QString::fromLatin1(kRootRefusal)), MessageKind::Error);
            return 1;
        }
        InstanceHandovers handovers;
        installFormatDialogs();

        int result = 0;
        {
            TfrmIconBrow frmIconBrow;
            QObject::connect(&frmIconBrow, &TfrmIconBrow::imagesCollected, &frmIconBrow,
                             [&frmIconBrow](const QString &title) {
                                 ShowImpWebPage(title, frmIconBrow.imageList(), &frmIconBrow);
                             });
            frmIconBrow.serveHandovers(handovers.gate());
            frmIconBrow.show();
            handovers.open();
            result = app.exec();
        }
        Config().Save();
        return result;
    });
}
