/*
 * Asks for a target folder in a modal dialog, with stored folders listed under the text box. The
 * constructor builds the widgets, fills them from the configuration and registers an idle callback
 * that keeps Create in step with the box. A click on a list entry copies it into the box; Create
 * or a double click stores the history and closes the dialog as accepted. The widgets themselves
 * are the state: Folder() and History() read them afresh on each call.
 */
#include "netpick/fSaveIcons.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/app/IdleUpdater.h"
#include "netpick/harvest/CreateIconsRules.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelicon::netpick {

namespace {

constexpr QSize kClientSize(386, 228);

} // namespace

TfrmSaveIcons::TfrmSaveIcons(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint)
{
    // A window title shows "&" as it stands.
    setWindowTitle(QStringLiteral("Create icons && Save to Icon Files"));
    setModal(true);
    buildWidgets();
    setFixedSize(kClientSize);

    // LoadHistory() writes into the box and the list, so it must follow buildWidgets(). The direct
    // call after the registration sets Create for the loaded text without waiting for an idle
    // pass.
    LoadHistory();
    idleUpdater().add(this, [this] { atCreateUpdate(); });
    atCreateUpdate();
}

// The idle callback holds `this`, so its registration must end with the dialog.
TfrmSaveIcons::~TfrmSaveIcons() { idleUpdater().remove(this); }

void TfrmSaveIcons::buildWidgets()
{
    // A group box reads "&&" as one "&", so its four show two.
    GroupBox1 = new QGroupBox(QStringLiteral("Create Icons &&&& Save to Icon Files "), this);
    editPath = new QLineEdit(GroupBox1);
    sbtnBrow = new QToolButton(GroupBox1);
    sbtnBrow->setText(QStringLiteral("..."));
    sbtnBrow->setAutoRaise(true);
    listbHist = new QListWidget(GroupBox1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(editPath);
    pathRow->addWidget(sbtnBrow);
    auto *groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addLayout(pathRow);
    groupLayout->addWidget(listbHist);

    atCreate = new QAction(QStringLiteral("&Create"), this);
    btnCreate = new QPushButton(atCreate->text(), this);
    btnCreate->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(atCreate, &QAction::triggered, this, &TfrmSaveIcons::atCreateExecute);
    connect(btnCreate, &QPushButton::clicked, atCreate, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(listbHist, &QListWidget::itemClicked, this, &TfrmSaveIcons::listbHistClick);
    connect(listbHist, &QListWidget::itemDoubleClicked, this, &TfrmSaveIcons::listbHistDblClick);
}

QString TfrmSaveIcons::Folder() const { return typedFolder(editPath->text()); }

QStringList TfrmSaveIcons::History() const
{
    QStringList history;
    for (int i = 0; i < listbHist->count(); ++i)
        history += listbHist->item(i)->text();
    return history;
}

void TfrmSaveIcons::LoadHistory()
{
    const QString dataFolder = QString::fromStdString(AppPaths::dataFolder()) + QLatin1Char('/');
    const FolderHistoryStart start = loadImpHistory(Config(), dataFolder);
    listbHist->clear();
    listbHist->addItems(start.history);
    editPath->setText(start.target);
}

void TfrmSaveIcons::SaveHistory()
{
    // Passes the box as typed, not Folder(), so a leading "~" is handed over unexpanded.
    saveImpHistory(Config(), editPath->text(), History());
    Config().Save(); // at once, so that a crash later loses no history
}

void TfrmSaveIcons::atCreateUpdate()
{
    // The button took just the action's text, not its state, so both are switched here. A box of
    // blanks counts as empty.
    const bool enabled = !editPath->text().trimmed().isEmpty();
    atCreate->setEnabled(enabled);
    btnCreate->setEnabled(enabled);
}

void TfrmSaveIcons::atCreateExecute()
{
    // A double click in the list calls this directly, past a disabled button, so the blank box is
    // checked again.
    if (editPath->text().trimmed().isEmpty())
        return;
    SaveHistory();
    accept();
}

void TfrmSaveIcons::listbHistClick()
{
    // A Ctrl+click can leave the clicked entry current but unselected; the box then keeps its
    // text.
    if (QListWidgetItem *item = listbHist->currentItem(); item && item->isSelected())
        editPath->setText(item->text());
}

void TfrmSaveIcons::listbHistDblClick()
{
    listbHistClick();
    atCreateExecute();
}

} // namespace zelicon::netpick
