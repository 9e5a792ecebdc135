/*
 * Lets the user pick an outside program for editing icons and keeps the remembered choice in the
 * configuration between runs. TIconShellEdit loads the command and caption when built and stores
 * them when destroyed, so the config it refers to must outlive it. The dialog fills its list from
 * the .ico association plus the remembered command, and a row of the list widget and the entry of
 * m_items at the same index describe the same program. Accepting copies the row's command into the
 * dialog's result, which ChooseEditor hands to its caller; with the check box ticked, the borrowed
 * TIconShellEdit changes too.
 */
#include "librarian/dialogs/fShellEdit.h"

#include "base/TextUtil.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "librarian/model/EditorCommandLine.h"
#include "platform/XdgAssociations.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

constexpr int kImageSide = 32;

// The program's name without folder and extension, for captions.
QString programBaseName(const QString &command)
{
    return QString::fromStdString(fileStem(commandProgram(command).toStdString()));
}

// Last resort of editorIcon, painted in code so that it depends on no theme or file. The one-pixel
// outline covers x 3 to 28 and y 5 to 26; the band covers x 4 to 27 and y 6 to 10, so it is
// painted after the rectangle and still leaves the outline showing.
QPixmap builtInProgramPicture()
{
    QPixmap picture(kImageSide, kImageSide);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRect(3, 5, 25, 21);
    painter.fillRect(4, 6, 24, 5, QColor(0x20, 0x50, 0xA0));
    return picture;
}

} // namespace

TIconShellEdit::TIconShellEdit(TConfig &config) : m_config(config)
{
    // Has to come before the fallback below, which uses the open command this fills in.
    m_fileAssign.Read();
    Caption = QString::fromStdString(trimmed(config.GetString("Shell", "EditWithCaption")));
    Command = QString::fromStdString(trimmed(config.GetString("Shell", "EditWith")));
    // The stored command decides alone: with it blank, a stored caption is replaced as well, so
    // that caption and command always describe the same program.
    if (Command.isEmpty() && !m_fileAssign.OpenCommand.trimmed().isEmpty()) {
        Caption = QFileInfo(commandProgram(m_fileAssign.OpenCommand)).fileName();
        Command = m_fileAssign.OpenCommand;
    }
}

TIconShellEdit::~TIconShellEdit()
{
    // Written whether or not the user chose anything, so an editor taken from the .ico association
    // is stored too and counts as the remembered one at the next start.
    m_config.SetString("Shell", "EditWith", Command.toStdString());
    m_config.SetString("Shell", "EditWithCaption", Caption.toStdString());
}

QIcon editorIcon(const QString &iconName)
{
    // An icon of a file that is not there is not null until it is drawn.
    const auto hasPicture = [](const QIcon &icon) { return !icon.isNull() && !icon.pixmap(kImageSide).isNull(); };
    if (!iconName.isEmpty()) {
        // An absolute path is loaded as a file; anything else, a relative path included, is looked
        // up as a theme name.
        const QIcon named = QFileInfo(iconName).isAbsolute() ? QIcon(iconName) : QIcon::fromTheme(iconName);
        if (hasPicture(named))
            return named;
    }
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return hasPicture(generic) ? generic : QIcon(builtInProgramPicture());
}

TfrmShellEdit::TfrmShellEdit(TIconShellEdit &shellEdit, QWidget *parent) : QDialog(parent), m_shellEdit(shellEdit)
{
    setObjectName(QStringLiteral("frmShellEdit"));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    GroupBox1 = new QGroupBox(this);
    listbShell = new QListWidget(GroupBox1);
    listbShell->setIconSize(QSize(kImageSide, kImageSide));
    listbShell->setSelectionMode(QAbstractItemView::SingleSelection);
    ckAlways = new QCheckBox(GroupBox1);
    btnOther = new QPushButton(GroupBox1);
    Button2 = new QPushButton(this);
    Button2->setDefault(true);
    Button3 = new QPushButton(this);

    auto *groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(listbShell);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(ckAlways, 1);
    groupRow->addWidget(btnOther);
    groupLayout->addLayout(groupRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(btnOther, &QPushButton::clicked, this, &TfrmShellEdit::btnOtherClick);
    connect(Button2, &QPushButton::clicked, this, &TfrmShellEdit::atOKExecute);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(listbShell, &QListWidget::itemDoubleClicked, this, &TfrmShellEdit::atOKExecute);
    connect(listbShell, &QListWidget::currentRowChanged, this, &TfrmShellEdit::atOKUpdate);

    fillList();
    ApplyLanguage();
    // Selecting row -1 in a list without a current row emits no currentRowChanged, so the button's
    // first state is set here by a direct call.
    atOKUpdate();
}

void TfrmShellEdit::fillList()
{
    // Read afresh instead of through m_shellEdit.FileAssign(), so that associations changed since
    // that object was built show up.
    TFileAssign assign(QStringLiteral("ico"));
    assign.Read();
    if (!assign.OpenCommand.isEmpty())
        AddEditor(assign.OpenCommand, programBaseName(assign.OpenCommand), assign.OpenIcon);
    for (int i = 0; i < assign.CommandCount(); ++i) {
        const TShellCmdItem &verb = assign.Command(i);
        AddEditor(verb.Command, verb.Caption.trimmed().isEmpty() ? programBaseName(verb.Command) : verb.Caption,
                  verb.Icon);
    }
    // Searched only after the associated programs are listed, so that a remembered editor among
    // them is selected where it stands and not appended again. If its program can no longer be
    // found, AddEditor gives -1, no row is selected and OK stays disabled.
    int selected = FindEditor(m_shellEdit.Command);
    if (selected < 0 && !m_shellEdit.Command.trimmed().isEmpty())
        selected = AddEditor(m_shellEdit.Command, programBaseName(m_shellEdit.Command));
    listbShell->setCurrentRow(selected);
}

void TfrmShellEdit::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Edit icon with")));
    Label1->setText(Translate(QStringLiteral("Choose the program you want to use to Edit icon.")));
    Label2->setText(Translate(QStringLiteral("If it is not in the list, then click Other.")));
    GroupBox1->setTitle(Translate(QStringLiteral("Program")));
    ckAlways->setText(Translate(QStringLiteral("Always &use this program to Edit icon")));
    Button2->setText(Translate(QStringLiteral("&OK")));
    btnOther->setText(Translate(QStringLiteral("&Other...")));
    Button3->setText(Translate(QStringLiteral("&Cancel")));
}

int TfrmShellEdit::AddEditor(const QString &command, const QString &caption, const QString &iconName)
{
    // Checked before either container is touched: a refused command leaves both m_items and the
    // list widget as they were.
    if (findCommandProgram(command).isEmpty())
        return -1;
    // The two additions belong together. Adding, removing or sorting in one container alone would
    // make a row number pick another program's command in atOKExecute.
    m_items.push_back({caption, command});
    listbShell->addItem(new QListWidgetItem(editorIcon(iconName), caption));
    return listbShell->count() - 1;
}

int TfrmShellEdit::FindEditor(const QString &command) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Only outer spaces and case are ignored: " Edit %f" matches "edit %f", while a difference
        // in quoting or inner spacing makes another command.
        if (m_items[i].Command.trimmed().compare(command.trimmed(), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TfrmShellEdit::btnOtherClick()
{
    // Programs on this system carry no fixed extension: every file is offered, only executables taken.
    const QString path = chooseOpenFile(this, Translate(QStringLiteral("Select program")), {},
                                        Translate(QStringLiteral("Programs")) + QStringLiteral(" (*)"));
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isExecutable())
        return;
    int index = FindEditor(path);
    if (index < 0) {
        // AddEditor takes a command line, not a path, so the path is quoted to keep a folder name
        // with spaces in one argument.
        index = AddEditor(QString::fromStdString(quoteDesktopArgument(path.toStdString(), true)),
                          QString::fromStdString(fileStem(path.toStdString())));
    }
    // Besides highlighting the program, this reaches atOKUpdate through currentRowChanged when the
    // row differs from the current one.
    listbShell->setCurrentRow(index);
}

void TfrmShellEdit::atOKUpdate() { Button2->setEnabled(listbShell->currentRow() >= 0); }

void TfrmShellEdit::atOKExecute()
{
    // A double click on an item also ends up here, without passing through the OK button, so the
    // row is checked again before it serves as an index.
    const int row = listbShell->currentRow();
    if (row < 0)
        return;
    const TIconShellEditItem &item = m_items[static_cast<std::size_t>(row)];
    m_chosenCommand = item.Command;
    // Without the tick the choice holds for this one call only. With it the remembered editor
    // changes in memory; the configuration follows when TIconShellEdit is destroyed.
    if (ckAlways->isChecked()) {
        m_shellEdit.Command = item.Command;
        m_shellEdit.Caption = item.Caption;
    }
    accept();
}

bool ChooseEditor(QString &command, TIconShellEdit &shellEdit, QWidget *parent)
{
    TfrmShellEdit dialog(shellEdit, parent);
    dialog.ckAlways->setVisible(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    command = dialog.ChosenCommand();
    return true;
}

} // namespace zelicon::librarian
