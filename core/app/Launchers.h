#pragma once
// Starting the suite's other programs from a window: the launchers of the Tools menus, the tool commands
// that start a companion with a switch, and the commands that open a file in another program. Each starts
// its program file from the program folder, detached and with an argument list (platform/ProgramStarter).
// A program that cannot be started is reported through the dialog hook: a command that silently does
// nothing leaves the user clicking it again. UI thread only.

#include "core/ui/Product.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QWidget;

namespace zelicon {

// A launcher: its action, owned by the window, and the program file it starts (a name in the program
// folder, as core/ui/Product.h gives them).
struct Launcher {
    QAction *action;
    const char *program;
};

// The product launchers of a window whose widgets carry the five atProduct_ actions, each with the program
// it starts.
template <class Widgets>
std::array<Launcher, 5> productLaunchers(const Widgets &ui)
{
    return {{{ui.atProduct_Librarian, kLibrarianProgram},
             {ui.atProduct_Explorer, kExplorerProgram},
             {ui.atProduct_Editor, kEditorProgram},
             {ui.atProduct_Convertor, kConvertorProgram},
             {ui.atProduct_Netpick, kNetpickProgram}}};
}

// Starts `program` of the program folder with `arguments`, without waiting for it. When it cannot be
// started, the user is told "Create process [<file>] failed" over `owner`, and false is returned.
bool startCompanion(QWidget *owner, std::string_view program, const std::vector<std::string> &arguments = {});

// Each launcher starts its program, without arguments, when its action is triggered.
void connectLaunchers(QWidget *owner, std::span<const Launcher> launchers);

// Shows each launcher whose program file lies runnable in the program folder, and hides the others; the
// launcher of `ownProgram`, the program running, stays hidden.
void showPresentLaunchers(std::span<const Launcher> launchers, std::string_view ownProgram);

} // namespace zelicon
