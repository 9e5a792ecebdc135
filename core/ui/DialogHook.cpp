/*
 * Shows the suite's questions as modal Qt dialogs and turns what the user did back into plain
 * values. The short functions pack their arguments into a request and pass it to dialogHook(),
 * which picks the installed hook or, when none is set, the shared WidgetDialogHook. That class
 * builds a fresh dialog on the stack for a call, runs it with exec() and reads the answer before
 * the dialog is destroyed. The pointer g_hook is the only setting kept between calls. dialogFilter
 * asks nothing: it prepares the filter text a file request takes.
 */
#include "core/ui/DialogHook.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace zelicon {

namespace {

// Read in both directions by message(): from the requested flags to Qt's buttons, and from the
// clicked button back. A button missing here could be neither shown nor reported.
constexpr std::array<std::pair<DialogButton, QMessageBox::StandardButton>, 7> kButtons{{
    {DialogButton::Ok, QMessageBox::Ok},
    {DialogButton::Cancel, QMessageBox::Cancel},
    {DialogButton::Yes, QMessageBox::Yes},
    {DialogButton::No, QMessageBox::No},
    {DialogButton::Abort, QMessageBox::Abort},
    {DialogButton::Retry, QMessageBox::Retry},
    {DialogButton::Ignore, QMessageBox::Ignore},
}};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the enumeration, since the switch covers the named kinds.
    return QMessageBox::NoIcon;
}

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

// Real dialogs. None of them ends the application when it closes as the last visible window: a box may
// be shown while every other window of the program is hidden (a screen capture, a start-up failure).
class WidgetDialogHook final : public DialogHook {
public:
    DialogButton message(QWidget *parent, const MessageRequest &request) override
    {
        QMessageBox box(iconOf(request.kind), captionOr(request.caption), request.text, QMessageBox::NoButton, parent);
        box.setAttribute(Qt::WA_QuitOnClose, false);
        for (const auto &[ours, theirs] : kButtons) {
            if (request.buttons.testFlag(ours)) {
                box.addButton(theirs);
                // A default that is not among the requested buttons is never set, and the choice
                // is then left to QMessageBox.
                if (ours == request.defaultButton)
                    box.setDefaultButton(theirs);
            }
        }
        // A request without buttons still needs a way out, so it gets OK, and a click on it is
        // reported as Ok.
        if (box.buttons().isEmpty())
            box.addButton(QMessageBox::Ok);
        box.exec();
        // Escape or the window's close button counts as a click on the box's escape button, which
        // for a box with one button is that button. With no clicked button this gives NoButton,
        // which matches no row of the table.
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto &[ours, theirs] : kButtons) {
            if (theirs == clicked)
                return ours;
        }
        return request.buttons.testFlag(DialogButton::Cancel) ? DialogButton::Cancel : DialogButton::None;
    }

    FileAnswer chooseFiles(QWidget *parent, const FileRequest &request) override
    {
        QFileDialog dialog(parent, captionOr(request.caption), request.folder, request.filter);
        dialog.setAttribute(Qt::WA_QuitOnClose, false);
        const bool saving = request.kind == FileDialogKind::Save;
        dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // The patterns dialogFilter() writes are for matching, not for reading: the description says it.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // AnyFile lets a save name a file that does not exist yet; the two open modes accept
        // existing files only.
        dialog.setFileMode(saving                                        ? QFileDialog::AnyFile
                           : request.kind == FileDialogKind::OpenMany ? QFileDialog::ExistingFiles
                                                                        : QFileDialog::ExistingFile);
        // The dialog has split the filter text at ";;", so positions in this list are the filter
        // indices of the request and the answer.
        const QStringList filters = dialog.nameFilters();
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters.at(request.filterIndex));
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        FileAnswer answer;
        // A cancelled dialog returns the requested index unchanged, together with an empty file
        // list.
        answer.filterIndex = request.filterIndex;
        if (dialog.exec() == QDialog::Accepted) {
            answer.files = dialog.selectedFiles();
            // indexOf gives -1 when the filter in use is not in the list, for instance when the
            // request had no filter; that is reported as entry 0.
            answer.filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
        }
        return answer;
    }

    std::optional<QString> chooseFolder(QWidget *parent, const QString &caption, const QString &folder) override
    {
        QFileDialog dialog(parent, captionOr(caption), folder);
        dialog.setAttribute(Qt::WA_QuitOnClose, false);
        // ShowDirsOnly takes effect only in Directory mode, so the two settings belong together.
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QColor> chooseColour(QWidget *parent, const QString &caption, const QColor &initial) override
    {
        QColorDialog dialog(initial, parent);
        dialog.setAttribute(Qt::WA_QuitOnClose, false);
        dialog.setWindowTitle(captionOr(caption));
        // Cancel has to be told apart from a choice here: the dialog starts with `initial`, and
        // accepting it unchanged is a real answer.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.selectedColor();
    }

    std::optional<QString> askText(QWidget *parent, const TextRequest &request) override
    {
        QInputDialog dialog(parent);
        dialog.setAttribute(Qt::WA_QuitOnClose, false);
        dialog.setWindowTitle(captionOr(request.caption));
        dialog.setLabelText(request.prompt);
        dialog.setTextValue(request.text);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // An accepted empty line comes back as an empty string, which is not the same as the
        // nullopt of a cancelled box.
        return dialog.textValue();
    }
};

// "*.ICO" → "*.[iI][cC][oO]": a letter matches in either case, everything else as it stands.
QString anyCase(const QString &pattern)
{
    // Taken as a wildcard, "*.*" asks for a dot and would leave out a name such as "README".
    if (pattern == QLatin1String("*.*"))
        return QStringLiteral("*");
    QString out;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Digits, dots, wildcards and letters without a second case stay single characters: "*.P7"
        // becomes "*.[pP]7".
        if (c.isLetter() && lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// Created on first use and kept until the program ends, so references handed out by dialogHook()
// stay valid.
WidgetDialogHook &widgetHook()
{
    static WidgetDialogHook hook;
    return hook;
}

// Null stands for the real dialogs. The pointer is borrowed, and nothing here deletes it.
DialogHook *g_hook = nullptr;

} // namespace

// Looked up anew by each short function, so a newly installed hook answers from the next call on.
DialogHook &dialogHook() { return g_hook ? *g_hook : widgetHook(); }

// The result may be null, which can be passed back in to restore the real dialogs. Nested
// installations must be undone in reverse order: with A and then B installed, undoing B returns to
// A, and undoing A returns to what was there before.
DialogHook *setDialogHook(DialogHook *hook)
{
    DialogHook *previous = g_hook;
    g_hook = hook;
    return previous;
}

void showMessage(const QString &text, MessageKind kind, QWidget *parent, const QString &caption)
{
    dialogHook().message(parent, MessageRequest{kind, caption, text, DialogButton::Ok, DialogButton::Ok});
}

DialogButton askQuestion(const QString &text, DialogButtons buttons, DialogButton defaultButton, QWidget *parent,
                         const QString &caption)
{
    return dialogHook().message(parent, MessageRequest{MessageKind::Question, caption, text, buttons, defaultButton});
}

QString chooseOpenFile(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    const FileAnswer answer = dialogHook().chooseFiles(parent, FileRequest{FileDialogKind::Open, caption, folder, {}, filter, 0});
    return answer.files.isEmpty() ? QString() : answer.files.constFirst();
}

QStringList chooseOpenFiles(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    return dialogHook().chooseFiles(parent, FileRequest{FileDialogKind::OpenMany, caption, folder, {}, filter, 0}).files;
}

// The folder stays empty, so a starting folder has to come as part of `fileName`. No default
// suffix is passed either; a caller that needs one fills in a FileRequest and asks the hook
// itself.
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &fileName, const QString &filter)
{
    const FileAnswer answer = dialogHook().chooseFiles(parent, FileRequest{FileDialogKind::Save, caption, {}, fileName, filter, 0});
    return answer.files.isEmpty() ? QString() : answer.files.constFirst();
}

std::optional<QString> chooseFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    return dialogHook().chooseFolder(parent, caption, folder);
}

std::optional<QColor> chooseColour(QWidget *parent, const QString &caption, const QColor &initial)
{
    return dialogHook().chooseColour(parent, caption, initial);
}

std::optional<QString> askText(QWidget *parent, const QString &caption, const QString &prompt, const QString &text)
{
    return dialogHook().askText(parent, TextRequest{caption, prompt, text});
}

// "Icons|*.ICO; *.cur|All|*.*" gives "Icons (*.[iI][cC][oO] *.[cC][uU][rR]);;All (*)". An empty
// filter gives an empty text.
QString dialogFilter(const QString &suiteFilter)
{
    // Empty parts are kept, so descriptions and patterns stay in step: in "A||B|*.b" A has no
    // pattern and B still finds its own.
    const QStringList parts = suiteFilter.split(QLatin1Char('|'));
    QStringList entries;
    // The bound needs a full pair, so a last description with no part after it is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmedPattern = pattern.trimmed();
            if (!trimmedPattern.isEmpty())
                patterns += anyCase(trimmedPattern);
        }
        // Leaving out an entry moves the later ones up by one, which matters to a caller that also
        // passes a filterIndex.
        if (!patterns.isEmpty())
            entries += parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace zelicon
