/*
 * Routes the folder question to the program's own picker, dropping the caption.
 */
#include "librarian/dialogs/LibrarianDialogHook.h"

#include "librarian/dialogs/fDirectoryPas.h"

namespace zelicon::librarian {

std::optional<QString> LibrarianDialogHook::chooseFolder(QWidget *parent, const QString &, const QString &folder)
{
    return RunDirectoryDialog(parent, folder);
}

void installLibrarianDialogs()
{
    // Built on the first call, around the hook installed at that moment.
    static LibrarianDialogHook hook(dialogHook());
    setDialogHook(&hook);
}

} // namespace zelicon::librarian
