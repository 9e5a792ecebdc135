#pragma once
// Targets that drive Librarian's main window: the window offscreen over a private data folder
// (ZELICON_HOME in this process's temporary folder), every box and dialog answered at once without a
// person (a question by No, or its only button; no file, folder, colour or text chosen), so that no input
// can stop the run in front of a dialog. Included by exactly one source of a target: it defines the
// target's LLVMFuzzerInitialize, which calls the target's own fuzzingStarted(window).
#include "librarian/mainwindow/fMain.h"

#include "base/TempFolder.h"
#include "core/ui/DialogHook.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace fuzzing {

class QuietDialogs final : public zelicon::DialogHook {
public:
    zelicon::DialogButton message(QWidget *, const zelicon::MessageRequest &request) override
    {
        using zelicon::DialogButton;
        for (const DialogButton button : {DialogButton::No, DialogButton::Cancel, DialogButton::Ok})
            if (request.buttons.testFlag(button))
                return button;
        return DialogButton::Cancel;
    }
    zelicon::FileAnswer chooseFiles(QWidget *, const zelicon::FileRequest &) override { return {}; }
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QColor> chooseColour(QWidget *, const QString &, const QColor &) override { return {}; }
    std::optional<QString> askText(QWidget *, const zelicon::TextRequest &) override { return {}; }
};

// A folder of this process's temporary folder, made when missing.
inline std::string privateFolder(const std::string &name)
{
    const std::string folder = zelicon::TempFolder::path() + "/" + name;
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

} // namespace fuzzing

// The target's own start, once the window is shown.
void fuzzingStarted(zelicon::librarian::TfrmMain &window);

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("ZELICON_HOME", fuzzing::privateFolder("home").c_str(), 1);
    // The application and the window live until the process ends: destroyed at exit, after the
    // toolkit's own statics, they would reach freed state.
    static QApplication *app = new QApplication(*argc, *argv);
    static fuzzing::QuietDialogs dialogs;
    zelicon::setDialogHook(&dialogs);
    static zelicon::librarian::TfrmMain *window = new zelicon::librarian::TfrmMain;
    (void)app;
    window->show();
    fuzzingStarted(*window);
    return 0;
}
