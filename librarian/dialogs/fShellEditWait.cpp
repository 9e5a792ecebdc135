/*
 * Runs an editor process from a modal dialog and lets the signals of that process close the
 * dialog. Showing the dialog queues run(), which connects everything before it starts the process:
 * a successful start begins the blinking, the end of the editor accepts, and a failed start
 * reports and rejects. Connections that touch the dialog have it as their context and vanish with
 * it, while the deletion after the end hangs on the process object and works after the dialog is
 * gone.
 */
#include "librarian/dialogs/fShellEditWait.h"

#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

// The owner of every started editor. A QProcess kills its child when it is destroyed, and an editor must
// outlive the notice and the program, so the owner is made once and deliberately never destroyed; each
// process object goes when its editor ends.
QObject &runningEditors()
{
    static QObject *owner = new QObject;
    return *owner;
}

} // namespace

TfrmShellEditWait::TfrmShellEditWait(EditorCommandLine commandLine, QString programName, QString iconName,
                                     QWidget *parent)
    : QDialog(parent), m_commandLine(std::move(commandLine)), m_programName(std::move(programName)),
      m_iconName(std::move(iconName))
{
    setObjectName(QStringLiteral("frmShellEditWait"));
    setWindowTitle(Translate(QStringLiteral("Wait for")));
    lbNotice = new QLabel(this);
    lbNotice->setWordWrap(true);
    lbNotice->setAlignment(Qt::AlignCenter);
    // The program's name is passed twice because the text has three places: program, icon,
    // program.
    lbNotice->setText(TranslateFormatQ(
        "You had chosen %s to edit icon \"%s\", Zel Icon will wait until you end %s",
        {m_programName.toStdString(), m_iconName.toStdString(), m_programName.toStdString()}));
    btnCancel = new QPushButton(Translate(QStringLiteral("&Abort")), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbNotice, 1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);

    // Only the interval is set here; run() starts the timer once the editor is up. At 500 ms a
    // full change from black to red and back takes a second.
    m_blink.setInterval(500);
    connect(&m_blink, &QTimer::timeout, this, &TfrmShellEditWait::toggleNoticeColour);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmShellEditWait::btnCancelClick);
}

void TfrmShellEditWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Started from the event loop, so that the notice is on the screen first; only once.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TfrmShellEditWait::run);
    }
}

void TfrmShellEditWait::run()
{
    auto *editor = new QProcess(&runningEditors());
    editor->setProgram(m_commandLine.program);
    editor->setArguments(m_commandLine.arguments);
    // The editor's output goes straight to this program's own output channels, so none of it piles
    // up in a process object that nobody reads.
    editor->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(editor, &QProcess::finished, editor, &QObject::deleteLater);
    // The exit code is not looked at: an editor that crashes or returns an error has ended too,
    // and the dialog accepts.
    connect(editor, &QProcess::finished, this, &QDialog::accept);
    connect(editor, &QProcess::started, this, [this, editor] {
        m_processId = editor->processId();
        m_blink.start();
    });
    connect(editor, &QProcess::errorOccurred, this, [this, editor](QProcess::ProcessError error) {
        // A crash is followed by finished, which closes the dialog and deletes the process object.
        // After a failed start finished never comes, so both are done here.
        if (error != QProcess::FailedToStart)
            return;
        editor->deleteLater();
        showMessage(TranslateFormatQ("Create process [%s] failed",
                                     {QFileInfo(m_commandLine.program).fileName().toStdString()}),
                    MessageKind::Error, this);
        reject();
    });
    editor->start();
}

void TfrmShellEditWait::toggleNoticeColour()
{
    QPalette palette = lbNotice->palette();
    // A text colour other than black, such as a dark theme's, turns black at the first tick and
    // alternates with red from then on.
    const bool black = palette.color(QPalette::WindowText) == QColor(Qt::black);
    palette.setColor(QPalette::WindowText, black ? QColor(Qt::red) : QColor(Qt::black));
    lbNotice->setPalette(palette);
}

void TfrmShellEditWait::btnCancelClick()
{
    // A failed start rejects as well; this flag is what tells the button apart from it.
    Abort = true;
    reject();
}

bool RunEditorAndWait(const EditorCommandLine &commandLine, const QString &programName, const QString &iconName,
                      QWidget *parent)
{
    TfrmShellEditWait dialog(commandLine, programName, iconName, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zelicon::librarian
