// Librarian's program entry. The single-instance lock comes first, before any Qt object: a second
// instance hands its arguments to the running one and ends. The instance then loads the configuration,
// listens for hand-overs (held at the gate until the window is ready), and runs the main window.

#include "librarian/fMain.h"

#include "core/config/uConf.h"
#include "core/ui/FormatDialogs.h"
#include "core/ui/HandoverGate.h"
#include "core/ui/fDDEClient.h"
#include "platform/HandoverServer.h"
#include "platform/HandoverWire.h"

#include <QApplication>

namespace {

constexpr const char *kMutexName = "Mutex_Tolvane_Brightmark";

QStringList textLines(const QByteArray &data)
{
    QStringList lines;
    for (const std::string &line : zelicon::handover::splitTextLines(std::string_view(data.constData(), data.size())))
        lines.append(QString::fromStdString(line));
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace zelicon;
    const std::optional<InstanceLock> lock = claimInstanceOrForward(kMutexName, argc, argv);
    if (!lock)
        return 0;
    Config();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Librarian"));
    HandoverServer ddeServer(QString::fromStdString(ownServiceName()), {QString::fromLatin1(kHandoverTopic)});
    HandoverGate gate;
    gate.attach(ddeServer);
    gate.beginLongJob(); // nothing is delivered before the window is ready
    ddeServer.listen();
    installFormatDialogs();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    TfrmMain frmMain(arguments);
    QObject::connect(&gate, &HandoverGate::executeDelivered, &frmMain,
                     [&frmMain](const QString &, quint16, const QByteArray &data) { frmMain.ddeServerExecuteMacro(textLines(data)); });
    QObject::connect(&gate, &HandoverGate::pokeDelivered, &frmMain,
                     [&frmMain](const QString &, const QString &item, quint16, const QByteArray &data) {
                         if (item.compare(QLatin1String(kHandoverItem), Qt::CaseInsensitive) == 0)
                             frmMain.ddeServerItemPokeData(textLines(data));
                     });
    frmMain.show();
    gate.endLongJob();
    return app.exec();
}
