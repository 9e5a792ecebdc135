#include "core/app/ProgramStart.h"

#include "core/config/uConf.h"
#include "core/app/fDDEClient.h"

#include <QLoggingCategory>

namespace zelicon {

Q_LOGGING_CATEGORY(lcProgramStart, "zelicon.ui.start")

int runAsInstance(std::string_view mutexName, int argc, char **argv, const std::function<int()> &body)
{
    const std::optional<InstanceLock> lock = claimInstanceOrForward(mutexName, argc, argv);
    if (!lock)
        return 0;
    Config();
    return body();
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
