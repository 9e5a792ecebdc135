/*
 * Shows the library tree in a pane and carries out its commands. A command takes its target from
 * the view's selection through selectedNodes or firstSelected, asks the user where needed, and
 * leaves the change itself to m_tree; the text crosses between QString and std::string on the way.
 * Inserting, renaming and removing then write the list to disk. Opening a library is split in two:
 * a click only emits openLibraryRequested, and the answer comes back through followDocument or
 * LibraryOpenFailed. Sends go to SendThread, which reports back to sendFinished.
 */
#include "fLibs.h"

#include "LibraryTreeModel.h"
#include "fConfirm.h"
#include "uSendToThread.h"

#include "librarian/document/LibraryDocument.h"

#include "base/TextUtil.h"
#include "core/app/MakeAction.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace zelicon::librarian {

namespace {

// The English captions and hints, which are also the translation keys, and the shortcuts.
const ActionRow<TfrmLibs> kActionRows[] = {
    {&TfrmLibs::atLib_CreateFolder, "&Create folder..", "Create a new folder"},
    {&TfrmLibs::atLib_Insert, "&Insert exist icon libraries...", "Insert exists icon libraries into currently folder"},
    {&TfrmLibs::atLib_Rename, "&Rename", "Rename currently slected folder or icon library", "F2"},
    {&TfrmLibs::atLib_Delete, "&Delete", "Remove currently selected icon libraries or folders", "Del"},
    {&TfrmLibs::atSendTo_Mail, "Mail Receiptor", "Send currently selected icon library to Mail Receiptor"},
    {&TfrmLibs::atSendTo_Desktop, "Desktop (create shortcut)",
     "Send currently selected icon library to Desktop (create shortcut)"},
    {&TfrmLibs::atSendTo_MyDoc, "My Documents", "Send currently selected icon library to My Documents"},
    {&TfrmLibs::atSendTo_Release, "ZelSoft Web Site", "Send currently selected icon library to ZelSoft Web Site"},
};

// Both directions use UTF-8, so paths and captions with non-ASCII letters survive the trip to the
// tree and back.
QString q(const std::string &text) { return QString::fromStdString(text); }
std::string s(const QString &text) { return text.toStdString(); }

// Rows from the top of the tree down to the index, which order indexes as the tree shows them.
std::vector<int> rowPath(QModelIndex index)
{
    std::vector<int> rows;
    // Each parent's row goes in front of those found so far, so the third child of the first
    // top-level row gives {0, 2}. An invalid index gives an empty path.
    for (; index.isValid(); index = index.parent())
        rows.insert(rows.begin(), index.row());
    return rows;
}

} // namespace

TfrmLibs::TfrmLibs(QWidget *parent)
    : QWidget(parent), treevLib(new QTreeView(this)), toolBar(new QToolBar(this)), btnSendTo(new QToolButton(this)),
      pmLibList(new QMenu(this)), pmSendTo(new QMenu(this)), miSendTo(new QMenu(this)), SendThread(new SendToQueue(this)),
      m_model(new LibraryTreeModel(m_tree, this))
{
    m_model->setIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
    // Hands the model the selection with the first selected node in front and the rest still in
    // tree order: with A, B and C selected and C current, it gets C, A, B.
    m_model->setSelectionSource([this] {
        std::vector<LibraryNode *> nodes = selectedNodes();
        LibraryNode *first = firstSelected();
        std::stable_partition(nodes.begin(), nodes.end(), [first](LibraryNode *n) { return n == first; });
        return nodes;
    });

    // setModel gives the view a new selection model, so the connections to selectionModel()
    // further down must come after it.
    treevLib->setModel(m_model);
    treevLib->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treevLib->setSelectionBehavior(QAbstractItemView::SelectRows);
    treevLib->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treevLib->setContextMenuPolicy(Qt::CustomContextMenu);
    treevLib->setDragEnabled(true);
    treevLib->setAcceptDrops(true);
    treevLib->setDropIndicatorShown(true);
    treevLib->setDragDropMode(QAbstractItemView::DragDrop);
    treevLib->setDefaultDropAction(Qt::MoveAction);
    treevLib->setUniformRowHeights(true);
    treevLib->header()->setStretchLastSection(false);
    treevLib->header()->setSectionResizeMode(LibraryTreeModel::NameColumn, QHeaderView::Stretch);
    treevLib->header()->setSectionResizeMode(LibraryTreeModel::IconsColumn, QHeaderView::ResizeToContents);
    // Sorting happens when the user clicks a column, never on its own, so the list keeps its order.
    treevLib->header()->setSectionsClickable(true);
    treevLib->header()->setSortIndicatorShown(true);
    // Section -1 shows no column as sorted. The indicator is set before the connection below, so
    // this set-up does not itself call the model's sort.
    treevLib->header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(treevLib->header(), &QHeaderView::sortIndicatorChanged, m_model, &LibraryTreeModel::sort);

    // Has to run before the connect calls and menus below, which use the action members.
    for (QAction *action : makeActions(*this, kActionRows)) {
        if (action->shortcut().isEmpty())
            continue;
        // F2 and Del act on the pane only, not on the main window's icon grid.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A widget-scoped shortcut works only through a widget that holds the action. Adding it to
        // the pane itself makes the key work while the tree, a child of the pane, has the focus.
        addAction(action);
    }
    connect(atLib_CreateFolder, &QAction::triggered, this, &TfrmLibs::atLib_CreateFolderExecute);
    connect(atLib_Insert, &QAction::triggered, this, &TfrmLibs::atLib_InsertExecute);
    connect(atLib_Rename, &QAction::triggered, this, &TfrmLibs::atLib_RenameExecute);
    connect(atLib_Delete, &QAction::triggered, this, &TfrmLibs::atLib_DeleteExecute);
    connect(atSendTo_Mail, &QAction::triggered, this, [this] { SendTo(QStringLiteral("email")); });
    connect(atSendTo_Desktop, &QAction::triggered, this, [this] { SendTo(QStringLiteral("desktop")); });
    connect(atSendTo_MyDoc, &QAction::triggered, this, [this] { SendTo(QStringLiteral("mydoc")); });
    connect(atSendTo_Release, &QAction::triggered, this, [this] { SendTo(QStringLiteral("release")); });

    pmSendTo->addActions({atSendTo_Mail, atSendTo_Desktop, atSendTo_MyDoc, atSendTo_Release});
    // The submenu holds the same QAction objects as the button's menu, so enabling or translating
    // an action changes both.
    miSendTo->addActions(pmSendTo->actions());
    pmLibList->addActions({atLib_CreateFolder, atLib_Insert});
    pmLibList->addSeparator();
    pmLibList->addActions({atLib_Delete, atLib_Rename});
    pmLibList->addSeparator();
    pmLibList->addMenu(miSendTo);
    toolBar->addActions({atLib_CreateFolder, atLib_Insert, atLib_Rename, atLib_Delete});
    btnSendTo->setText(QStringLiteral("Send to ..."));
    btnSendTo->setToolTip(QStringLiteral("Send to ..."));
    btnSendTo->setMenu(pmSendTo);
    btnSendTo->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(btnSendTo);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(treevLib, 1);

    // The position comes in viewport coordinates, not those of the tree widget; mapping it from
    // treevLib itself would shift the menu by the height of the header.
    connect(treevLib, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmLibList->popup(treevLib->viewport()->mapToGlobal(at)); });
    connect(treevLib, &QAbstractItemView::clicked, this, &TfrmLibs::treevLibClick);
    connect(treevLib->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmLibs::updateActions);
    // firstSelected depends on the current row too, and that can move while the selection stays
    // the same.
    connect(treevLib->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmLibs::updateActions);
    // A model reset clears the selection without a selectionChanged signal, so the actions have to
    // be refreshed separately.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmLibs::updateActions);
    connect(SendThread, &SendToQueue::sendFinished, this, &TfrmLibs::sendFinished);
    ApplyLanguage();
    updateActions();
}

TfrmLibs::~TfrmLibs()
{
    // The queue waits for a running send; the model lets go of the tree before the tree goes.
    delete SendThread;
    // Members are destroyed right after this body, but child objects only later, in the QWidget
    // destructor. Left to that, the model would outlive m_tree, which it was constructed with.
    delete m_model;
}

void TfrmLibs::ApplyLanguage()
{
    for (const ActionRow<TfrmLibs> &row : kActionRows) {
        QAction *action = this->*row.action;
        // Translates from the English text in the table, not from the text now shown, so the
        // language can be switched any number of times.
        action->setText(Translate(QString::fromUtf8(row.caption)));
        action->setToolTip(Translate(QString::fromUtf8(row.hint)));
        action->setStatusTip(action->toolTip());
    }
    m_model->setHeaders({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Icons"))});
    miSendTo->setTitle(Translate(QStringLiteral("Send to")));
}

// ---- selection ----------------------------------------------------------------------------------------

std::vector<LibraryNode *> TfrmLibs::selectedNodes() const
{
    // Asking for one column gives one index per selected row, so no node appears twice.
    QModelIndexList rows = treevLib->selectionModel()->selectedRows(LibraryTreeModel::NameColumn);
    std::vector<std::pair<std::vector<int>, LibraryNode *>> ordered;
    ordered.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex &index : rows)
        ordered.emplace_back(rowPath(index), m_model->node(index));
    // The view promises no order for selected rows, so they are sorted by path. Paths compare
    // number by number: {0, 2} comes before its child {0, 2, 1}, and both come before {0, 10}.
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<LibraryNode *> nodes;
    for (auto &entry : ordered)
        nodes.push_back(entry.second);
    return nodes;
}

LibraryNode *TfrmLibs::firstSelected() const
{
    const QModelIndex current = treevLib->currentIndex();
    // The current row need not be selected, for example after a Ctrl+click that deselects it. Then
    // the first node in tree order is taken, or null when nothing is selected.
    if (current.isValid() && treevLib->selectionModel()->isRowSelected(current.row(), current.parent()))
        return m_model->node(current);
    const std::vector<LibraryNode *> nodes = selectedNodes();
    return nodes.empty() ? nullptr : nodes.front();
}

void TfrmLibs::ClearSelection()
{
    // Leaves the current row where it is. firstSelected still returns null afterwards, because it
    // checks that the current row is selected.
    treevLib->selectionModel()->clearSelection();
    updateActions();
}

void TfrmLibs::updateActions()
{
    std::vector<LibraryNode *> selected = selectedNodes();
    LibraryNode *first = firstSelected();
    // actionStates gets the nodes in the same order as the model's selection source, with the
    // first selected node in front.
    std::stable_partition(selected.begin(), selected.end(), [first](LibraryNode *n) { return n == first; });
    const LibraryActionStates states = TLibraryTree::actionStates(selected, m_tree.Root());
    atLib_CreateFolder->setEnabled(states.createFolder);
    atLib_Insert->setEnabled(states.insert);
    atLib_Rename->setEnabled(states.rename);
    atLib_Delete->setEnabled(states.remove);
    for (QAction *action : {atSendTo_Mail, atSendTo_Desktop, atSendTo_MyDoc, atSendTo_Release})
        action->setEnabled(states.sendTo);
}

// ---- the list ----------------------------------------------------------------------------------------

void TfrmLibs::LoadLibraryList()
{
    if (!m_tree.LoadLibraryList())
        showMessage(q(m_tree.LastError()), MessageKind::Error, this);
    // Runs after a failed load too, so whatever the tree holds under the root is visible once the
    // message is closed.
    treevLib->expand(m_model->indexOf(m_tree.Root()));
}

bool TfrmLibs::SaveLibraryList()
{
    if (m_tree.SaveLibraryList())
        return true;
    showMessage(q(m_tree.LastError()), MessageKind::Error, this);
    return false;
}

void TfrmLibs::AddLibrary(const QString &Path, const QString &Category) { m_tree.AddLibrary(s(Path), s(Category)); }

const TLibListItem *TfrmLibs::FindLibrary(const QString &Path) const { return m_tree.FindLibrary(s(Path)); }

// Appends to List and does not clear it, so entries the caller already had stay in front.
void TfrmLibs::GetLibraryFiles(QStringList &List) const
{
    std::vector<std::string> files;
    m_tree.GetLibraryFiles(files);
    for (const std::string &file : files)
        List.append(q(file));
}

// Category keeps the caller's value when the tree's lookup returns false, so a caller can preset a
// default.
void TfrmLibs::GetCategory(const QString &Path, QString &Category) const
{
    std::string category;
    if (m_tree.GetCategory(s(Path), category))
        Category = q(category);
}

// Passes the first selected node along with the path, unlike followDocument, which looks the node
// up by its path.
bool TfrmLibs::LibraryOpened(const QString &Path, int IconCount, int OpenIncrement, int Flag)
{
    return m_tree.LibraryOpened(s(Path), IconCount, OpenIncrement, Flag, firstSelected());
}

// Connect each document once: a second call would add a second pair of handlers, and every opening
// would be passed to the tree twice. The connections end when either the document or this pane is
// destroyed.
void TfrmLibs::followDocument(const LibraryDocument &document)
{
    connect(&document, &LibraryDocument::opened, this,
            [this](const QString &path, int count, LibraryDocument::OpenSource source) {
                if (path.isEmpty()) {
                    ClearSelection();
                    return;
                }
                // Libraries opened in some other way than by path are not counted, and the
                // selection stays as it is.
                if (source != LibraryDocument::OpenSource::Path)
                    return;
                // The node is found by path because the selection may be elsewhere by the time the
                // document reports. The 1 is the open increment and the 0 the flag of
                // TLibraryTree::LibraryOpened.
                const std::string library = s(path.trimmed());
                m_tree.LibraryOpened(library, count, 1, 0, m_tree.FindLibraryNode(library));
            });
    connect(&document, &LibraryDocument::closed, this, &TfrmLibs::ClearSelection);
}

// ---- commands ----------------------------------------------------------------------------------------

void TfrmLibs::atLib_CreateFolderExecute()
{
    LibraryNode *parent = m_tree.targetFolder(firstSelected());
    const std::optional<QString> answer =
        askText(this, Translate(QStringLiteral("Input!")), Translate(QStringLiteral("New folder name")) + ':', {});
    // Cancel and a name of nothing but spaces both end the command without a message.
    if (!answer || answer->trimmed().isEmpty())
        return;
    const std::string problem = m_tree.createFolderProblem(parent, s(*answer));
    // A refused name ends the command here; unlike in atLib_RenameExecute, the question is not
    // asked again.
    if (!problem.empty()) {
        showMessage(q(problem), MessageKind::Information, this);
        return;
    }
    m_tree.AddFolder(parent, s(*answer));
    treevLib->expand(m_model->indexOf(parent));
}

void TfrmLibs::atLib_InsertExecute()
{
    FileRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.caption = Translate(QStringLiteral("Insert exist icon library"));
    request.filter = dialogFilter(Translate(QStringLiteral("Icon Library (*.ICL)|*.icl")));
    const FileAnswer answer = dialogHook().chooseFiles(this, request);
    // An empty list means there is nothing to insert, as after a cancelled dialog; the tree and
    // the list file are left alone.
    if (answer.files.isEmpty())
        return;
    std::vector<std::string> files;
    for (const QString &file : answer.files)
        files.push_back(s(file));
    // The same node serves the insertion and the expansion below, so a change of selection in
    // between cannot open a different folder. It may be null when nothing is selected.
    LibraryNode *first = firstSelected();
    const std::string message = m_tree.InsertLibraries(files, first);
    // A message does not stop the command: the folder is still expanded and the list still
    // written.
    if (!message.empty())
        showMessage(q(message), MessageKind::Information, this);
    treevLib->expand(m_model->indexOf(m_tree.targetFolder(first)));
    SaveLibraryList();
}

void TfrmLibs::atLib_RenameExecute()
{
    LibraryNode *node = firstSelected();
    if (!node || m_tree.isRoot(node))
        return;
    const QString prompt = Translate(node->isFolder() ? QStringLiteral("New folder name") : QStringLiteral("New icon library name"));
    // Repeats until the name is accepted, left unchanged or the dialog is cancelled. Each round
    // starts from the node's present caption, not from the refused text.
    for (;;) {
        const std::optional<QString> answer = askText(this, Translate(QStringLiteral("Input!")), prompt, q(node->Caption()));
        if (!answer)
            return;
        std::string problem, oldPath, newPath;
        switch (m_tree.Rename(node, s(*answer), problem, oldPath, newPath)) {
        case RenameOutcome::Unchanged:
            return;
        case RenameOutcome::Refused:
            showMessage(q(problem), MessageKind::Information, this);
            // Goes on with the for loop, not the switch, and so asks again.
            continue;
        case RenameOutcome::Renamed:
            // Announces a rename only when the tree hands back an old path. The signal goes out
            // before the list is saved, so a failed save does not keep listeners from learning the
            // new path.
            if (!oldPath.empty())
                emit libraryRenamed(q(oldPath), q(newPath));
            SaveLibraryList();
            return;
        }
    }
}

void TfrmLibs::atLib_DeleteExecute()
{
    std::vector<LibraryNode *> selected = selectedNodes();
    // One selected root blocks the whole command, even when other nodes are selected with it.
    if (selected.empty() || std::find(selected.begin(), selected.end(), m_tree.Root()) != selected.end())
        return;
    bool destroy = false;
    // destroy starts as false and is passed to ShowConfirm along with its "Destroy permanently"
    // caption; the value it holds afterwards goes on to RemoveNodes.
    if (!ShowConfirm(q(TLibraryTree::deleteQuestion(selected)), Translate(QStringLiteral("Destroy permanently")), destroy, this))
        return;
    // The pointers in selected are not used after this call; updateActions reads the selection
    // afresh.
    m_tree.RemoveNodes(selected, destroy);
    updateActions();
    SaveLibraryList();
}

void TfrmLibs::treevLibClick()
{
    // Uses the first selected node, which after a plain click is the clicked row. A folder or an
    // empty selection emits nothing.
    const LibraryNode *node = firstSelected();
    if (node && node->isLibrary())
        emit openLibraryRequested(q(node->Item()->Path));
}

void TfrmLibs::LibraryOpenFailed(const QString &Path)
{
    // Looks the library up by path, since the user may have selected another node meanwhile. A
    // path that is not in the list asks nothing.
    if (LibraryNode *node = m_tree.FindLibraryNode(s(Path)))
        offerRemoval(node);
}

void TfrmLibs::offerRemoval(LibraryNode *node)
{
    const QString question = TranslateFormatQ("Do you want remove the icon library [%s] from list?", {node->Caption()});
    // Only Yes removes the entry; No, Cancel or any other answer leaves the list as it was.
    if (askQuestion(question, DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this) !=
        DialogButton::Yes)
        return;
    // Passes false for the flag that atLib_DeleteExecute lets the user set as "Destroy
    // permanently": this question speaks only of the list.
    m_tree.RemoveNodes({node}, false);
    updateActions();
    SaveLibraryList();
}

void TfrmLibs::SendTo(const QString &Kind)
{
    const LibraryNode *node = firstSelected();
    // Only one library is sent, even from a larger selection. When the first selected node is a
    // folder, nothing is queued.
    if (node && node->isLibrary())
        SendThread->send(Kind, q(node->Item()->Path));
}

void TfrmLibs::sendFinished(const QString &, const QString &, const QString &errorText)
{
    // An empty error text means success, which is not reported to the user.
    if (!errorText.isEmpty())
        showMessage(errorText, MessageKind::Warning, this);
}

} // namespace zelicon::librarian
