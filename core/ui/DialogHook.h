#pragma once
// The dialog hook: every message box, question and file, folder or colour dialog of the suite is asked
// through it, never by calling QMessageBox or QFileDialog directly. The installed hook shows the real
// dialogs; tests install one that answers from a script (tests/support/ScriptedDialogHook.h), so windows
// run offscreen without a person.
//
// A hook is owned by whoever installs it and must outlive its installation. The hook is used on the
// user-interface thread only.

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zelicon {

enum class MessageKind { Information, Warning, Error, Question };

enum class DialogButton { None = 0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8, Abort = 0x10, Retry = 0x20, Ignore = 0x40 };
Q_DECLARE_FLAGS(DialogButtons, DialogButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogButtons)

// A message box or a question. An empty caption stands for the application's display name.
struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    DialogButtons buttons = DialogButton::Ok;
    DialogButton defaultButton = DialogButton::Ok;
};

enum class FileDialogKind { Open, OpenMany, Save };

// A file dialog. `filter` is in the toolkit's form ("Icons (*.ico);;All files (*)"); `filterIndex` counts
// from 0 and is the entry shown first. A save dialog with a `defaultSuffix` ("icl") appends it to a name
// typed without an extension, so the chosen file, and the file the dialog asks before replacing, is the one
// that will be written.
struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString folder;
    QString fileName;
    QString filter;
    int filterIndex = 0;
    QString defaultSuffix;
};

// The chosen files (none when the user cancelled) and the filter entry in use when the dialog closed.
struct FileAnswer {
    QStringList files;
    int filterIndex = 0;
};

// A line of text asked for in a small box (the "Input!" boxes): caption, prompt and the text it starts with.
struct TextRequest {
    QString caption;
    QString prompt;
    QString text;
};

class DialogHook {
public:
    virtual ~DialogHook() = default;
    // The button that closed the box; Cancel (or the only button, when there is one) when it was closed
    // without a button.
    virtual DialogButton message(QWidget *parent, const MessageRequest &request) = 0;
    virtual FileAnswer chooseFiles(QWidget *parent, const FileRequest &request) = 0;
    // The chosen folder; nothing when the user cancelled.
    virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &caption, const QString &folder) = 0;
    // The chosen colour; nothing when the user cancelled.
    virtual std::optional<QColor> chooseColour(QWidget *parent, const QString &caption, const QColor &initial) = 0;
    // The text as the user left it; nothing when the user cancelled.
    virtual std::optional<QString> askText(QWidget *parent, const TextRequest &request) = 0;
};

// The installed hook: the real dialogs unless another is installed.
DialogHook &dialogHook();
// Installs `hook` (null: the real dialogs again) and returns the one it replaces.
DialogHook *setDialogHook(DialogHook *hook);

// Installs a hook for the life of the object, then puts the previous one back.
class ScopedDialogHook {
public:
    explicit ScopedDialogHook(DialogHook &hook) : m_previous(setDialogHook(&hook)) {}
    ~ScopedDialogHook() { setDialogHook(m_previous); }
    ScopedDialogHook(const ScopedDialogHook &) = delete;
    ScopedDialogHook &operator=(const ScopedDialogHook &) = delete;

private:
    DialogHook *m_previous;
};

// The short forms the windows use; each goes through the installed hook.
void showMessage(const QString &text, MessageKind kind = MessageKind::Information, QWidget *parent = nullptr,
                 const QString &caption = {});
DialogButton askQuestion(const QString &text, DialogButtons buttons = DialogButton::Yes | DialogButton::No,
                         DialogButton defaultButton = DialogButton::Yes, QWidget *parent = nullptr,
                         const QString &caption = {});
// The chosen file, or an empty text when the user cancelled.
QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QStringList chooseOpenFiles(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter);
std::optional<QString> chooseFolder(QWidget *parent, const QString &caption, const QString &folder);
std::optional<QColor> chooseColour(QWidget *parent, const QString &caption, const QColor &initial);
std::optional<QString> askText(QWidget *parent, const QString &caption, const QString &prompt, const QString &text);

// The suite's filters are written "description|pattern;pattern|description|pattern…" (entry n of the
// suite is entry n - 1 of the hook's). This gives the hook's form, one "description (patterns)" entry per
// pair, with each pattern matching its extension in any case ("*.ICO" also finds "star.ico") and "*.*"
// matching every file as it did where the filters were written. A description without a pattern is
// dropped.
QString dialogFilter(const QString &suiteFilter);

} // namespace zelicon
