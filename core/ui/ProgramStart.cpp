#include "core/ui/ProgramStart.h"

#include "core/config/uConf.h"
#include "core/ui/fDDEClient.h"

#include <QLoggingCategory>

namespace zelicon {

Q_LOGGING_CATEGORY(lcProgramStart, "zelicon.ui.start")

std::optional<InstanceLock> startInstance(std::string_view mutexName, int argc, char **argv)
{
    std::optional<InstanceLock> lock = claimInstanceOrForward(mutexName, argc, argv);
    if (lock)
        Config();
    return lock;
}

InstanceHandovers::InstanceHandovers()
    : m_server(QString::fromStdString(ownServiceName()), {QString::fromLatin1(kHandoverTopic)})
{
    m_gate.attach(m_server);
    m_gate.beginLongJob(); // nothing is delivered before the window is ready
    // Without a listener the program still runs; a second instance then starts one of its own.
    if (!m_server.listen())
        qCWarning(lcProgramStart) << "hand-overs are not received:" << m_server.lastError();
}

void InstanceHandovers::open() { m_gate.endLongJob(); }

} // namespace zelicon
