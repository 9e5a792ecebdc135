#pragma once
// TfrmShellEditWait: the modal notice shown while an outside editor has an icon open. It starts the editor
// once it is on the screen, blinks its notice while the editor runs and closes with OK when the editor
// ends; "&Abort" closes it at once with Cancel. The editor is never killed by the notice: aborting,
// closing or leaving the program leaves it running, since running editors belong to a process-wide owner
// that is never destroyed. RunEditorAndWait shows it. User-interface thread only.

#include "librarian/model/EditorCommandLine.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace zelicon::librarian {

class TfrmShellEditWait final : public QDialog {
    Q_OBJECT
public:
    TfrmShellEditWait(EditorCommandLine commandLine, QString programName, QString iconName,
                      QWidget *parent = nullptr);

    // How often the notice changes colour (tests shorten it).
    void setBlinkIntervalMs(int intervalMs) { m_blink.setInterval(intervalMs); }
    // The process id of the started editor, 0 before the start or when it failed.
    qint64 editorProcessId() const { return m_processId; }

    QLabel *lbNotice;
    QPushButton *btnCancel;
    bool Abort = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run();
    void toggleNoticeColour();
    void btnCancelClick();

    EditorCommandLine m_commandLine;
    QString m_programName;
    QString m_iconName;
    QTimer m_blink;
    bool m_started = false;
    qint64 m_processId = 0;
};

// Starts the editor and waits, showing the notice; true when the editor has ended, false when it could
// not be started ("Create process [<program>] failed" through the dialog hook) or the user pressed
// "&Abort".
bool RunEditorAndWait(const EditorCommandLine &commandLine, const QString &programName, const QString &iconName,
                      QWidget *parent = nullptr);

} // namespace zelicon::librarian
