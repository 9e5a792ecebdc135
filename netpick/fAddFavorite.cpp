/*
 * Keeps a page's address as a shortcut file in a folder of the favourites that the user picks. The
 * constructor mirrors the folder tree into tree items that each carry a pointer to their folder.
 * accept() turns the chosen item back into its folder, makes the path, asks before replacing a
 * file and writes the shortcut. The dialog ends as accepted only after the write has succeeded, so
 * the caller can rely on the result of ShowAddFavorite().
 */
#include "netpick/fAddFavorite.h"

#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "netpick/BrowserRules.h"
#include "netpick/uFavorites.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace zelicon::netpick {

namespace {

// Holds the address of the item's TFavorite as a number. accept() casts it back to a pointer, so
// the folders must stay alive and in place while the dialog is open.
constexpr int kFolderRole = Qt::UserRole;

} // namespace

bool writeInternetShortcut(const std::string &path, const QUrl &address, std::string &error)
{
    IniFile ini(path);
    ini.writeString("InternetShortcut", "URL", favoriteAddress(address));
    if (!ini.save()) {
        error = ini.error();
        return false;
    }
    return true;
}

TfrmAddFavorite::TfrmAddFavorite(TFavorite &root, const QString &title, const QUrl &address, QWidget *parent)
    : QDialog(parent), m_root(root), m_address(address)
{
    setWindowTitle(Translate(QStringLiteral("Add Favorite")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edName = new QLineEdit(title, this);
    form->addRow(Translate(QStringLiteral("Name:")), edName);
    layout->addLayout(form);
    layout->addWidget(new QLabel(Translate(QStringLiteral("Create in:")), this));
    treeFolders = new QTreeWidget(this);
    treeFolders->setHeaderHidden(true);
    auto *top = new QTreeWidgetItem(treeFolders, {Translate(QStringLiteral("Favorites"))});
    top->setData(0, kFolderRole, QVariant::fromValue(quintptr(&root)));
    addFolders(top, root);
    treeFolders->expandAll();
    treeFolders->setCurrentItem(top);
    layout->addWidget(treeFolders);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(Translate(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(Translate(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmAddFavorite::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Walks depth first: a subfolder gets its item, then its own subfolders go below that item. A
// folder without subfolders ends the recursion.
void TfrmAddFavorite::addFolders(QTreeWidgetItem *parent, TFavorite &folder)
{
    for (int i = 0; i < folder.FolderCount(); ++i) {
        TFavorite *sub = folder.GetFolder(i);
        auto *item = new QTreeWidgetItem(parent, {QString::fromStdString(sub->Name)});
        item->setData(0, kFolderRole, QVariant::fromValue(quintptr(sub)));
        addFolders(item, *sub);
    }
}

// Each early return leaves the dialog open with the name and folder as they were, so the user can
// change them and try again.
void TfrmAddFavorite::accept()
{
    const QTreeWidgetItem *current = treeFolders->currentItem();
    // With no item selected the shortcut goes to the root of the favourites.
    const auto *folder = current ? reinterpret_cast<TFavorite *>(current->data(0, kFolderRole).value<quintptr>()) : &m_root;
    const std::string folderPath = folder->GetPath();
    std::error_code ignored;
    // A failure is not reported here: without the folder the write below fails and brings its own
    // message.
    std::filesystem::create_directories(folderPath, ignored);
    const std::string name = favoriteFileName(edName->text(), m_address.host()) + ".url";
    const std::string path = folderPath + "/" + name;
    // A file that cannot be looked at is not asked about: writing it reports what is wrong.
    std::error_code unknown;
    if (std::filesystem::exists(path, unknown)
        && askQuestion(TranslateFormatQ("The favorite \"%s\" exists already. Replace it?", {name}),
                       DialogButton::Yes | DialogButton::No, DialogButton::No, this)
               != DialogButton::Yes)
        return;
    std::string error;
    if (!writeInternetShortcut(path, m_address, error)) {
        showMessage(QString::fromStdString(error), MessageKind::Error, this);
        return;
    }
    m_written = path;
    QDialog::accept();
}

bool ShowAddFavorite(TFavorite &root, const QString &title, const QUrl &address, QWidget *parent)
{
    TfrmAddFavorite dialog(root, title, address, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zelicon::netpick
