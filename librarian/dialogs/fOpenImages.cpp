/*
 * Runs a save-as dialog made of an embedded file dialog and a row for choosing a folder of the
 * library tree. Accepting the inner panel settles the file name and any question about replacing a
 * file, and its accepted signal then closes the outer form; rejecting it closes the form the same
 * way. ShowSaveLibrary reads the results from the form after exec and copies them to the caller
 * only on success. The folder list and the combo box share one order, which ties the chosen row to
 * its path.
 */
#include "librarian/dialogs/fOpenImages.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "librarian/model/LibraryTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

// The item data role under which the constructor stores a folder's depth and the delegate reads it
// back.
constexpr int kDepthRole = Qt::UserRole;
constexpr int kIndentPixels = 12;
constexpr QSize kMinimumSize(498, 302);
const QString kSuffix = QStringLiteral("icl");

// Draws each folder of the drop-down indented by its depth in the Libraries tree.
class IndentDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Works on a copy because the option is const. Only the left edge moves, so the row gets
        // narrower and keeps its right edge: depth 2 shifts it by 2 * 12 = 24 pixels.
        QStyleOptionViewItem indented(option);
        indented.rect.setLeft(option.rect.left() + index.data(kDepthRole).toInt() * kIndentPixels);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

} // namespace

TStDialogPanel::TStDialogPanel(QWidget *parent) : QFileDialog(parent)
{
    setObjectName("StDialogPanel1");
    // A QDialog is a window of its own by default; the plain widget flag lets the panel sit in the
    // form's layout.
    setWindowFlags(Qt::Widget);
    // A native dialog could not be embedded. The built-in overwrite question is off because accept
    // asks its own, and the user would otherwise be asked twice.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(kSuffix);
    setNameFilter(dialogFilter(Translate(QStringLiteral("Icon Library (*.ICL)|*.icl"))));
    setDirectory(QString::fromStdString(AppPaths::dataFile("Library")));
    setLabelText(QFileDialog::Accept, Translate(QStringLiteral("&Save")));
}

void TStDialogPanel::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
        const QString file = fileWithSuffix(files.constFirst(), kSuffix);
        const QFileInfo info(file);
        // A folder also passes the exists test below, so it must be sorted out first or the user
        // would be asked to replace it. The chosen file is not touched on this path.
        if (info.isDir()) {
            QFileDialog::accept();  // opens the folder
            return;
        }
        // No and Cancel act alike: returning without the base accept emits no signal, so both the
        // panel and the form stay open.
        if (info.exists() &&
            askQuestion(replaceQuestion(file), DialogButton::Yes | DialogButton::No | DialogButton::Cancel,
                        DialogButton::Yes, this) != DialogButton::Yes)
            return;
        // Set before the base accept, whose accepted signal ends the form, so the name is ready
        // for whoever reacts to it.
        m_chosen = file;
    }
    QFileDialog::accept();
}

TfrmOpenImages::TfrmOpenImages(std::vector<LibraryFolderEntry> folders, TConfig &config, QWidget *parent)
    : QDialog(parent), m_folders(std::move(folders)), m_config(config)
{
    setObjectName("frmOpenImages");
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(Translate(QStringLiteral("Open images")));
    setMinimumSize(kMinimumSize);

    StDialogPanel1 = new TStDialogPanel(this);
    connect(StDialogPanel1, &QFileDialog::accepted, this, &QDialog::accept);
    connect(StDialogPanel1, &QFileDialog::rejected, this, &QDialog::reject);

    paneSave = new QWidget(this);
    ckAdd = new QCheckBox(Translate(QStringLiteral("Add to folder")), paneSave);
    combFolder = new QComboBox(paneSave);
    combFolder->setItemDelegate(new IndentDelegate(combFolder));
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const LibraryFolderEntry &folder : m_folders) {
        combFolder->addItem(folderIcon, folder.caption);
        // Row n must stay the folder at index n of m_folders, since FolderPath looks the path up
        // by row; sorting or filtering the combo box would break that.
        combFolder->setItemData(combFolder->count() - 1, folder.depth, kDepthRole);
    }
    const AddToFolderState state = addToFolderState(combFolder->count());
    ckAdd->setChecked(state.checked);
    ckAdd->setEnabled(state.enabled);
    combFolder->setCurrentIndex(state.folder);
    // The toggled signal reports later changes only, so the starting state is set by hand.
    combFolder->setEnabled(ckAdd->isChecked());
    connect(ckAdd, &QCheckBox::toggled, combFolder, &QComboBox::setEnabled);
    auto *saveRow = new QHBoxLayout(paneSave);
    saveRow->addWidget(ckAdd);
    saveRow->addWidget(combFolder, 1);

    // The box of the panel's open pane: hidden here, so its setting goes back as it came.
    ckUse = new QCheckBox(Translate(QStringLiteral("Use convert image to icon window")), this);
    ckUse->setChecked(m_config.GetBool("GraphForm", "IsDialog"));
    ckUse->hide();

    auto *top = new QVBoxLayout(this);
    top->addWidget(StDialogPanel1, 1);
    top->addWidget(paneSave);
    top->addWidget(ckUse);
}

bool TfrmOpenImages::AddToFolder() const { return ckAdd->isChecked(); }

QString TfrmOpenImages::FolderPath() const
{
    const int chosen = combFolder->currentIndex();
    // The current index is -1 when the tree offers no folder.
    if (chosen < 0 || chosen >= int(m_folders.size()))
        return {};
    return m_folders[std::size_t(chosen)].path;
}

// Accept and reject both end here, so the setting is written back on either way out.
void TfrmOpenImages::done(int result)
{
    m_config.SetBool("GraphForm", "IsDialog", ckUse->isChecked());
    QDialog::done(result);
}

bool ShowSaveLibrary(const TLibraryTree &libraries, QString &fileName, bool &addToFolder, QString &folderPath,
                     QWidget *parent)
{
    TfrmOpenImages form(libraryFolders(libraries.Root()), Config(), parent ? parent : QApplication::activeWindow());
    // An accepted form can still lack a file name, as the panel stores one only when exactly one
    // file is selected; that counts as a cancel.
    if (form.exec() != QDialog::Accepted || form.FileName().isEmpty())
        return false;
    fileName = form.FileName();
    addToFolder = form.AddToFolder();
    folderPath = form.FolderPath();
    return true;
}

} // namespace zelicon::librarian
