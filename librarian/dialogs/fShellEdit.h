#pragma once
// The outside icon editor: TIconShellEdit remembers the user's editor ([Shell] EditWith and
// EditWithCaption), TfrmShellEdit is the "Edit with" dialog listing the applications associated with
// .ico files, the remembered editor and programs the user adds through "&Other...", and ChooseEditor runs
// it. Commands are the suite's command lines (EditorCommandLine.h).
//
// The main window owns the one TIconShellEdit; the dialog borrows it. User-interface thread only.

#include "librarian/model/uFileAssign.h"

#include <QDialog>
#include <QIcon>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zelicon {
class TConfig;
} // namespace zelicon

namespace zelicon::librarian {

class TIconShellEdit {
public:
    // Reads the .ico association and the remembered editor from `config`; with no editor remembered,
    // the .ico open command becomes the editor, captioned by its program's file name.
    explicit TIconShellEdit(TConfig &config);
    // Writes the editor back into `config`.
    ~TIconShellEdit();
    TIconShellEdit(const TIconShellEdit &) = delete;
    TIconShellEdit &operator=(const TIconShellEdit &) = delete;

    const TFileAssign &FileAssign() const { return m_fileAssign; }

    QString Caption;
    QString Command;

private:
    TConfig &m_config;
    TFileAssign m_fileAssign{QStringLiteral("ico")};
};

struct TIconShellEditItem {
    QString Caption;
    QString Command;
};

// The picture beside an editor in the list: the icon `iconName` names (a theme name or a file), else the
// theme's "application-x-executable", else a picture of our own, so that every listed program has one.
QIcon editorIcon(const QString &iconName);

class TfrmShellEdit final : public QDialog {
    Q_OBJECT
public:
    TfrmShellEdit(TIconShellEdit &shellEdit, QWidget *parent = nullptr);

    // Adds an entry; its index, or -1 when the command's program is not an executable found.
    int AddEditor(const QString &command, const QString &caption, const QString &iconName = {});
    // The first entry whose command equals `command`, both trimmed, ignoring case; -1 when none.
    int FindEditor(const QString &command) const;
    const std::vector<TIconShellEditItem> &Items() const { return m_items; }
    const QString &ChosenCommand() const { return m_chosenCommand; }

    void ApplyLanguage();

    QLabel *Label1;
    QLabel *Label2;
    QGroupBox *GroupBox1;
    QListWidget *listbShell;
    QCheckBox *ckAlways;
    QPushButton *btnOther;
    QPushButton *Button2;  // OK
    QPushButton *Button3;  // Cancel

private:
    void fillList();
    void btnOtherClick();
    void atOKExecute();
    void atOKUpdate();

    TIconShellEdit &m_shellEdit;
    std::vector<TIconShellEditItem> m_items;  // in list order
    QString m_chosenCommand;
};

// Shows the "Edit with" dialog; on OK the chosen entry's command is put into `command` and true returned,
// on Cancel `command` stays as it was.
bool ChooseEditor(QString &command, TIconShellEdit &shellEdit, QWidget *parent = nullptr);

} // namespace zelicon::librarian
