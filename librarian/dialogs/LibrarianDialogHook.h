#pragma once
// Librarian's dialog hook: folders are chosen in the program's own folder picker (TfrmDirectory); every
// other box and dialog is left to the hook that was installed before (the standard dialogs). The program's
// entry installs it once; tests install a scripted hook instead.
//
// User-interface thread only.

#include "core/ui/DialogHook.h"

namespace zelicon::librarian {

class LibrarianDialogHook final : public DialogHook {
public:
    // `others` answers everything but the folder question and must outlive this hook.
    explicit LibrarianDialogHook(DialogHook &others) : m_others(others) {}

    DialogButton message(QWidget *parent, const MessageRequest &request) override
    {
        return m_others.message(parent, request);
    }
    FileAnswer chooseFiles(QWidget *parent, const FileRequest &request) override
    {
        return m_others.chooseFiles(parent, request);
    }
    std::optional<QString> chooseFolder(QWidget *parent, const QString &caption, const QString &folder) override;
    std::optional<QColor> chooseColour(QWidget *parent, const QString &caption, const QColor &initial) override
    {
        return m_others.chooseColour(parent, caption, initial);
    }
    std::optional<QString> askText(QWidget *parent, const TextRequest &request) override
    {
        return m_others.askText(parent, request);
    }

private:
    DialogHook &m_others;
};

// Installs Librarian's hook over the one installed now; it stays until the program ends.
void installLibrarianDialogs();

} // namespace zelicon::librarian
