/*
 * Starts companion programs from the program folder. startCompanion serves direct calls as well as
 * the actions wired by connectLaunchers, and turns a failed start into a log line, a message and
 * false. showPresentLaunchers builds its paths the same way, so it tests the very file that a
 * click would start.
 */
#include "core/app/Launchers.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "platform/ProgramStarter.h"

#include <QAction>
#include <QLoggingCategory>
#include <QWidget>

namespace zelicon {

Q_LOGGING_CATEGORY(lcLaunchers, "zelicon.app.launchers")

namespace {

std::string programPath(std::string_view program) { return AppPaths::programFolder() + "/" + std::string(program); }

} // namespace

bool startCompanion(QWidget *owner, std::string_view program, const std::vector<std::string> &arguments)
{
    const std::string path = programPath(program);
    std::string error;
    if (startProgram(path, arguments, error))
        return true;
    // The message names the file where it was looked for; why it failed goes to the log.
    qCWarning(lcLaunchers) << "not started:" << error.c_str();
    showMessage(TranslateFormatQ("Create process [%s] failed", {path}), MessageKind::Error, owner);
    return false;
}

void connectLaunchers(QWidget *owner, std::span<const Launcher> launchers)
{
    for (const Launcher &launcher : launchers) {
        // The lambda keeps this pointer and not the launcher, since the caller's array may be gone
        // when the action triggers.
        const char *program = launcher.program;
        QObject::connect(launcher.action, &QAction::triggered, owner, [owner, program] { startCompanion(owner, program); });
    }
}

void showPresentLaunchers(std::span<const Launcher> launchers, std::string_view ownProgram)
{
    // ownProgram is a string_view, so the names are compared by their text, not by address.
    for (const Launcher &launcher : launchers)
        launcher.action->setVisible(launcher.program != ownProgram && isRunnableFile(programPath(launcher.program)));
}

} // namespace zelicon
