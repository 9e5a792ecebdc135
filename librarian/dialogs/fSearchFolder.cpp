/*
 * Asks for a folder to extract icons from and keeps the check box and folder history in the
 * configuration. The constructor loads both, browsing adds to the history, and the destructor
 * writes both back, so the storing happens whichever way the dialog ends. The search action is the
 * single gate for accepting: its enabled state follows the edit text, and the button mirrors the
 * action. PickExtractFolder wraps the whole run and hands out the result.
 */
#include "librarian/dialogs/fSearchFolder.h"

#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "librarian/dialogs/fDirectoryPas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

constexpr const char *kSection = "SearchFolder";

// Numbers start at 1, so the first key is "HistFolder1"; loading and storing must count alike.
std::string historyKey(std::size_t number) { return "HistFolder" + std::to_string(number); }

} // namespace

TfrmSearchFolder::TfrmSearchFolder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchFolder"));
    setWindowTitle(Translate(QStringLiteral("Extract icons from folder")));
    groupBox = named(new QGroupBox(Translate(QStringLiteral("Search in")), this), "groupBox");
    lbFolder = named(new QLabel(Translate(QStringLiteral("Folder")), groupBox), "lbFolder");
    combFolder = named(new QComboBox(groupBox), "combFolder");
    combFolder->setEditable(true);
    // Keeps Enter from adding typed text to the list, which is filled from the history alone.
    combFolder->setInsertPolicy(QComboBox::NoInsert);
    combFolder->setMinimumWidth(320);
    sbtnBrow = named(new QToolButton(groupBox), "sbtnBrow");
    sbtnBrow->setText(QStringLiteral("..."));
    ckSub = named(new QCheckBox(Translate(QStringLiteral("Include sub-directories")), groupBox), "ckSub");
    atSearch = named(new QAction(Translate(QStringLiteral("&Search")), this), "atSearch");
    btnSearch = named(new QPushButton(atSearch->text(), this), "btnSearch");
    btnSearch->setDefault(true);
    btnCancel = named(new QPushButton(Translate(QStringLiteral("&Cancel")), this), "btnCancel");

    connect(sbtnBrow, &QToolButton::clicked, this, &TfrmSearchFolder::sbtnBrowClick);
    // The click goes through the action, which ignores a trigger while it is disabled, so an empty
    // folder cannot be accepted.
    connect(btnSearch, &QPushButton::clicked, atSearch, &QAction::trigger);
    connect(atSearch, &QAction::triggered, this, &QDialog::accept);
    connect(atSearch, &QAction::changed, this, [this] { btnSearch->setEnabled(atSearch->isEnabled()); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(combFolder, &QComboBox::editTextChanged, this, &TfrmSearchFolder::atSearchUpdate);

    auto *row = new QHBoxLayout;
    row->addWidget(lbFolder);
    row->addWidget(combFolder, 1);
    row->addWidget(sbtnBrow);
    auto *group = new QVBoxLayout(groupBox);
    group->addLayout(row);
    group->addWidget(ckSub);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupBox);
    layout->addLayout(buttons);

    ckSub->setChecked(Config().GetBool(kSection, "IncludeSub"));
    std::vector<std::string> stored;
    for (std::size_t n = 1; n <= FolderHistory::kMaxFolders; ++n)
        stored.push_back(Config().GetString(kSection, historyKey(n)));
    m_history.load(stored);
    showHistory();
    combFolder->setEditText(QString());
    // Needed even though the text signal is connected: with no history the text never changes, no
    // signal comes, and the action would keep its default enabled state.
    atSearchUpdate();
}

TfrmSearchFolder::~TfrmSearchFolder()
{
    Config().SetBool(kSection, "IncludeSub", ckSub->isChecked());
    const std::vector<std::string> stored = m_history.toStore();
    // Writes all the slots, not just the used ones: with 3 folders stored, slot 4 and those after
    // it get an empty string, which wipes entries left from before.
    for (std::size_t n = 1; n <= FolderHistory::kMaxFolders; ++n)
        Config().SetString(kSection, historyKey(n), n <= stored.size() ? stored[n - 1] : std::string());
}

void TfrmSearchFolder::showHistory()
{
    // Clearing and refilling the combo box also changes its edit text, so the text is saved here
    // and put back at the end.
    const QString text = combFolder->currentText();
    combFolder->clear();
    for (const std::string &folder : m_history.folders())
        combFolder->addItem(QString::fromStdString(folder));
    combFolder->setEditText(text);
}

void TfrmSearchFolder::sbtnBrowClick()
{
    QString folder = combFolder->currentText().trimmed();
    // The folder goes in as the starting value and comes back as the choice; when the call returns
    // false, the history and the text stay as they were.
    if (!BrowseFolder(folder, this))
        return;
    m_history.browsed(folder.toStdString());
    showHistory();
    // Must follow showHistory, which has just put the old text back.
    combFolder->setEditText(folder);
}

void TfrmSearchFolder::atSearchUpdate()
{
    atSearch->setEnabled(!combFolder->currentText().trimmed().isEmpty());
}

bool PickExtractFolder(QString &Folder, bool &IncludeSub)
{
    TfrmSearchFolder dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The widgets still hold their values after exec; the dialog, and with it the storing of its
    // settings, ends only when this function returns.
    Folder = dialog.combFolder->currentText().trimmed();
    IncludeSub = dialog.ckSub->isChecked();
    return true;
}

} // namespace zelicon::librarian
