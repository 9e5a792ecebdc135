/*
 * Shows the folder tree, tracks the folder chosen in it and creates new ones on disk. The choice
 * is held in m_directory and changes only through setDirectory, which also updates the label and
 * enables OK and New Folder; opening at a path, moving in the tree, making a folder and renaming
 * the chosen one all end there. RunDirectoryDialog runs the dialog and hands the choice out, while
 * BrowseFolder goes through chooseFolder and so does not depend on this dialog.
 */
#include "librarian/dialogs/fDirectoryPas.h"

#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace zelicon::librarian {

TfrmDirectory::TfrmDirectory(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmDirectory");
    // Closing this dialog must not count as the last window closing, which would let Qt end the
    // program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(Translate(QStringLiteral("Open Directory")));
    lbDirectory = new QLabel(Translate(QStringLiteral("Please select directory.")), this);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Renaming and moving folders by dragging, as in the file manager's tree.
    m_model->setReadOnly(false);
    // The model reads nothing from the disk until it is given a root path.
    m_model->setRootPath(QStringLiteral("/"));
    shtreevDirectory = new QTreeView(this);
    shtreevDirectory->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        shtreevDirectory->hideColumn(column);
    shtreevDirectory->header()->hide();
    shtreevDirectory->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    shtreevDirectory->setDragDropMode(QAbstractItemView::DragDrop);
    shtreevDirectory->setDefaultDropAction(Qt::MoveAction);
    shtreevDirectory->expand(m_model->index(QStringLiteral("/")));

    // The box belongs to the picker's other use; here it stays hidden and the tree takes its room.
    ckSub = new QCheckBox(Translate(QStringLiteral("Include sub-directories")), this);
    ckSub->hide();

    atNewFolder = new QAction(Translate(QStringLiteral("&New Folder")), this);
    atNewFolder->setObjectName(QStringLiteral("atNewFolder"));
    // Disabled before the changed connection below exists, so the button has to be disabled by
    // hand as well; from then on it follows the action.
    atNewFolder->setEnabled(false);
    connect(atNewFolder, &QAction::triggered, this, &TfrmDirectory::NewFolder);
    shtreevDirectory->setContextMenuPolicy(Qt::ActionsContextMenu);
    shtreevDirectory->addAction(atNewFolder);
    btnNewFolder = new QPushButton(atNewFolder->text(), this);
    btnNewFolder->setObjectName(QStringLiteral("btnNewFolder"));
    btnNewFolder->setEnabled(false);
    connect(btnNewFolder, &QPushButton::clicked, atNewFolder, &QAction::trigger);
    connect(atNewFolder, &QAction::changed, btnNewFolder, [this] { btnNewFolder->setEnabled(atNewFolder->isEnabled()); });
    connect(m_model, &QFileSystemModel::fileRenamed, this, &TfrmDirectory::folderRenamed);

    btnOK = new QPushButton(Translate(QStringLiteral("&OK")), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(Translate(QStringLiteral("&Cancel")), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The view gets its selection model in setModel, so this connection has to come after that
    // call.
    connect(shtreevDirectory->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmDirectory::folderChosen);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addWidget(lbDirectory);
    top->addWidget(shtreevDirectory, 1);
    top->addWidget(ckSub);
    top->addLayout(buttons);
    resize(360, 420);
}

void TfrmDirectory::OpenAt(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.trimmed().isEmpty() || !info.isDir())
        return;
    // The absolute form is kept because folderRenamed compares whole paths with m_directory.
    const QString path = info.absoluteFilePath();
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        shtreevDirectory->expand(parent);
    shtreevDirectory->setCurrentIndex(index);
    shtreevDirectory->scrollTo(index);
    // A new current index already arrives through folderChosen; this call covers an index that was
    // current before, for which no signal comes.
    setDirectory(path);
}

// An invalid current index leaves the previous choice standing.
void TfrmDirectory::folderChosen()
{
    const QModelIndex current = shtreevDirectory->currentIndex();
    if (current.isValid())
        setDirectory(m_model->filePath(current));
}

// A path of blanks counts as no choice: it is stored as it is, but OK and New Folder stay
// disabled.
void TfrmDirectory::setDirectory(const QString &folder)
{
    m_directory = folder;
    lbDirectory->setText(folder);
    btnOK->setEnabled(!m_directory.trimmed().isEmpty());
    atNewFolder->setEnabled(!m_directory.trimmed().isEmpty());
}

void TfrmDirectory::NewFolder()
{
    if (m_directory.trimmed().isEmpty())
        return;
    const QString path = QDir(m_directory).filePath(freeFolderName(m_directory, Translate(QStringLiteral("New Folder"))));
    // The process's umask narrows the 0777. If something takes the name after freeFolderName
    // looked, mkdir fails and the user sees the reason; nothing is overwritten.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
        // Saved at once, because building the message can make calls that change errno.
        const int reason = errno;
        showMessage(TranslateFormatQ("Cannot make the folder %s: %s", {path.toStdString(), std::strerror(reason)}),
                    MessageKind::Error, this);
        return;
    }
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    shtreevDirectory->expand(index.parent());
    shtreevDirectory->setCurrentIndex(index);
    shtreevDirectory->scrollTo(index);
    setDirectory(path);
    // Committing the edited name renames the folder on disk through the writable model, and
    // folderRenamed then carries the new name into m_directory.
    shtreevDirectory->edit(index);
}

// Keeps the choice on the same folder under its new name: with "/pics/New Folder" chosen, renaming
// it to "Icons" makes the choice "/pics/Icons". Otherwise OK would return a path that is gone.
void TfrmDirectory::folderRenamed(const QString &parent, const QString &oldName, const QString &newName)
{
    if (QDir(parent).filePath(oldName) == m_directory)
        setDirectory(QDir(parent).filePath(newName));
}

QString freeFolderName(const QString &parent, const QString &base)
{
    const QDir folder(parent);
    QString name = base;
    // exists() follows links and is false for a link whose target is missing, yet such a link
    // still occupies the name, hence the second test. With "Icons" and "Icons (2)" taken, n
    // reaches 3 and the result is "Icons (3)".
    for (int n = 2; QFileInfo::exists(folder.filePath(name)) || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    return name;
}

std::optional<QString> RunDirectoryDialog(QWidget *parent, const QString &folder)
{
    TfrmDirectory dialog(parent);
    dialog.OpenAt(folder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The path is copied into the result before the local dialog is destroyed.
    return dialog.Directory();
}

// A blank answer is treated like a cancelled one. The argument is written only on success, so a
// caller may pass its current folder as the starting point.
bool BrowseFolder(QString &folder, QWidget *parent)
{
    const std::optional<QString> chosen =
        chooseFolder(parent, Translate(QStringLiteral("Open Directory")), folder);
    if (!chosen || chosen->trimmed().isEmpty())
        return false;
    folder = *chosen;
    return true;
}

} // namespace zelicon::librarian
