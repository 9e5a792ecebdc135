// The Libraries pane offscreen: its commands as the user gives them, answered through the scripted dialog
// hook and the confirmation dialog, with the list file, the library files and the send targets checked.

#include "librarian/panes/fLibs.h"

#include "librarian/panes/LibraryTreeModel.h"
#include "librarian/panes/fConfirm.h"
#include "librarian/panes/uSendToThread.h"
#include "librarian/document/LibraryDocument.h"

#include "core/ui/Product.h"

#include "ScopedLanguage.h"
#include "ScopedOverrides.h"
#include "ScratchHome.h"
#include "ScriptedDialogHook.h"
#include "StandInMailer.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;
namespace fs = std::filesystem;

// Drives the real pane widget: the Pane fixture points ZELICON_HOME at a scratch folder, installs
// a hook with queued dialog answers and loads the list. A test then puts nodes straight into the
// tree, selects them, triggers an action and compares the recorded requests and messages with the
// tree and the disk. Answers are queued before the trigger, since a command asks while it runs.
// The delete confirmation is a real modal dialog outside the hook and is answered by a callback
// set beforehand.
QString q(const std::string &text) { return QString::fromStdString(text); }

// A pane over a scratch data folder, loaded, with the hook installed.
struct Pane {
    test::ScratchFolder dir;
    // Members are built in this order and destroyed in reverse. The folder must exist before the
    // variable can name it, and the variable and the hook must be in place before the pane is
    // built; at the end the pane goes first, while both still stand.
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    TfrmLibs pane;

    Pane()
    {
        fs::create_directories(dir.file("Library"));
        pane.resize(300, 400);
        pane.show();
        pane.LoadLibraryList();
    }
    TLibraryTree &tree() { return pane.LibraryItems(); }
    LibraryNode *root() { return tree().Root(); }
    std::string icl(const std::string &name)
    {
        const std::string path = dir.file("Library/" + name);
        fs::create_directories(fs::path(path).parent_path());
        test::writeFile(path, "icl");
        return path;
    }
    // Replaces the selection: it is cleared, then each node is added with its whole row, and the
    // last one named becomes the current index. An empty list leaves nothing selected.
    void select(std::initializer_list<LibraryNode *> nodes)
    {
        QItemSelectionModel *selection = pane.treevLib->selectionModel();
        selection->clearSelection();
        for (LibraryNode *node : nodes) {
            treeExpand(node);
            selection->setCurrentIndex(pane.model()->indexOf(node), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Opens the ancestors from the parent upwards, stopping before Holder. A row below a collapsed
    // folder has no visible rectangle, so a test that clicks on one needs this first.
    void treeExpand(LibraryNode *node)
    {
        for (LibraryNode *n = node->Parent(); n && n != tree().Holder(); n = n->Parent())
            pane.treevLib->expand(pane.model()->indexOf(n));
    }
    std::vector<QString> messages() const { return hook.messageTexts(); }
    // Looks only for the list file, so after one save it stays true for the rest of the test. What
    // the file holds is checked by loading a second tree.
    bool saved() const { return fs::exists(dir.file("brill35.l40")); }
};

// Six triggers use up six answers, one each. The blank one and the cancel give no message, a\b and
// a-b are refused with the same text, and the last two create folders. The later OLD attempt adds
// the third message.
TEST(LibsPane, CreateFolderAnswers)
{
    Pane p;
    LibraryNode *games = p.tree().AddFolder(p.root(), "Games");
    LibraryNode *lib = p.tree().AddLibraryNode("/x/a.icl", games, 0, 0);
    p.select({lib});
    p.hook.textAnswers = {QString("  "), std::nullopt, QString("a\\b"), QString("a-b"), QString("old"),
                          QString(" New ")};
    for (int i = 0; i < 6; ++i)
        p.pane.atLib_CreateFolder->trigger();
    // Goes straight into the tree, which accepts it beside old: the count of 4 below is the
    // library, old, New and Old. The command then refuses OLD, so its own check ignores capitals.
    p.tree().AddFolder(games, "Old");
    p.hook.textAnswers = {QString("OLD")};
    p.pane.atLib_CreateFolder->trigger();

    ASSERT_FALSE(p.hook.textRequests.empty());
    EXPECT_EQ(p.hook.textRequests[0].caption, "Input!");
    EXPECT_EQ(p.hook.textRequests[0].prompt, "New folder name:");
    EXPECT_EQ(p.messages(), (std::vector<QString>{"A folder name cannot contain character: \\",
                                                  "A folder name cannot contain character: \\",
                                                  "The folder [OLD] has already exists"}))
        << "a blank answer and cancelling end silently";
    ASSERT_EQ(games->ChildCount(), 4);
    EXPECT_EQ(games->Child(1)->Caption(), "old");
    EXPECT_EQ(games->Child(2)->Caption(), " New ") << "added as typed, into the selected library's folder";
    EXPECT_FALSE(p.saved()) << "a new folder reaches the file at the next save";
}

// Three triggers for three answers. The first picks a alone, which is listed, and the message
// names the file. The second picks a, b and c, of which one is listed and two are new, so the
// message gives the counts 1 and 2.
TEST(LibsPane, InsertOneListedAndSeveralWithSomeListed)
{
    Pane p;
    const std::string a = p.icl("a.icl"), b = p.icl("b.icl"), c = p.icl("c.icl");
    p.tree().AddLibraryNode(a, nullptr, 0, 0);
    p.select({p.root()});
    p.hook.fileAnswers = {FileAnswer{{q(a)}, 0}, FileAnswer{{q(a), q(b), q(c)}, 0}, FileAnswer{}};
    p.pane.atLib_Insert->trigger();
    ASSERT_EQ(p.hook.fileRequests.size(), 1u);
    EXPECT_EQ(p.hook.fileRequests[0].caption, "Insert exist icon library");
    EXPECT_EQ(p.hook.fileRequests[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(p.hook.fileRequests[0].filter, dialogFilter("Icon Library (*.ICL)|*.icl"));
    p.pane.atLib_Insert->trigger();
    p.pane.atLib_Insert->trigger();  // cancelled: nothing shown
    EXPECT_EQ(p.messages(), (std::vector<QString>{"Icon library [" + q(a) + "] has already in folder",
                                                  "1 libraries has already in folder, add 2 libraries"}));
    EXPECT_TRUE(p.pane.FindLibrary(q(c)));
    EXPECT_TRUE(p.saved());
}

// Renaming asks in a loop: a refused name shows its message and brings the next request, an
// accepted or unchanged one ends it. For the folder, the empty name and tools are refused, and
// GAMES counts as the same name, so three requests give two messages.
TEST(LibsPane, RenameAsksAgainAndRenamesTheFile)
{
    Pane p;
    LibraryNode *games = p.tree().AddFolder(p.root(), "Games");
    p.tree().AddFolder(p.root(), "Tools");
    const std::string space = p.icl("Space.icl");
    // On disk but not in the tree, so the refusal of Taken has to come from the file system and
    // not from the list.
    p.icl("Taken.icl");
    LibraryNode *lib = p.tree().AddLibraryNode(space, games, 0, 0);
    std::vector<std::pair<QString, QString>> renamed;
    QObject::connect(&p.pane, &TfrmLibs::libraryRenamed,
                     [&](const QString &from, const QString &to) { renamed.emplace_back(from, to); });

    p.select({games});
    p.hook.textAnswers = {QString(""), QString("tools"), QString("GAMES")};
    p.pane.atLib_Rename->trigger();
    EXPECT_EQ(p.hook.textRequests.size(), 3u) << "asked again after each refusal, until unchanged";
    EXPECT_EQ(p.hook.textRequests[0].prompt, "New folder name");
    EXPECT_EQ(p.hook.textRequests[0].text, "Games");
    EXPECT_EQ(games->Caption(), "Games");
    EXPECT_FALSE(p.saved()) << "other capitals change nothing";

    p.select({lib});
    // Only the requests are cleared, so index 0 below is the library's prompt. The messages are
    // kept, and their check covers both renames: two from the folder, one from the library.
    p.hook.textRequests.clear();
    p.hook.textAnswers = {QString("Taken"), QString("Stars")};
    p.pane.atLib_Rename->trigger();
    EXPECT_EQ(p.hook.textRequests[0].prompt, "New icon library name");
    EXPECT_EQ(p.messages(), (std::vector<QString>{"Folder/Icon library name cannot empty",
                                                  "The folder name [tools] has already exists",
                                                  "The icon library [Taken.icl] has already exists or incorrect file name"}));
    const std::string stars = p.dir.file("Library/Stars.icl");
    EXPECT_TRUE(fs::exists(stars));
    EXPECT_FALSE(fs::exists(space));
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0], std::make_pair(q(space), q(stars)));
    EXPECT_TRUE(p.saved());
    // A second tree reads the list from the scratch data folder, which proves that the new path
    // reached the file and not just the tree in memory.
    TLibraryTree reread;
    reread.LoadLibraryList();
    EXPECT_TRUE(reread.FindLibrary(stars));
}

// The context WidgetWithChildrenShortcut lets the keys work only while the focus is in the pane or
// a child of it. That is why the test waits for each window to become active and gives the tree
// the focus before F2.
TEST(LibsPane, F2AndDelActOnThePaneOnly)
{
    Pane p;
    QWidget other;
    other.show();
    LibraryNode *games = p.tree().AddFolder(p.root(), "Games");
    p.select({games});
    EXPECT_EQ(p.pane.atLib_Rename->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(p.pane.atLib_Delete->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(p.pane.atLib_Rename->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F2);
    QTest::keyClick(&other, Qt::Key_Delete);
    EXPECT_TRUE(p.hook.textRequests.empty()) << "the keys of another window";
    QApplication::setActiveWindow(&p.pane);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.pane));
    p.pane.treevLib->setFocus();
    QTest::keyClick(p.pane.treevLib, Qt::Key_F2);
    EXPECT_EQ(p.hook.textRequests.size(), 1u);
}

// Runs the Delete command, answering the confirmation dialog: the message shown, and OK with the box as given.
QString deleteWith(Pane &p, bool ok, bool destroy)
{
    QString shown;
    // Set before the trigger, which does not return until the dialog closes. If no dialog came,
    // shown would stay empty and the caller's comparison of the text would fail.
    test::onNextModal([&](QWidget *modal) {
        auto *confirm = qobject_cast<TfrmConfirm *>(modal);
        ASSERT_TRUE(confirm);
        shown = confirm->lbMsg->text();
        EXPECT_EQ(confirm->ckCheck->text(), "Destroy permanently");
        EXPECT_FALSE(confirm->ckCheck->isChecked());
        confirm->ckCheck->setChecked(destroy);
        (ok ? confirm->btnOk : confirm->btnCancel)->click();
    });
    p.pane.atLib_Delete->trigger();
    return shown;
}

TEST(LibsPane, DeleteConfirmsAndDestroysOnlyWhenAsked)
{
    Pane p;
    LibraryNode *games = p.tree().AddFolder(p.root(), "Games");
    const std::string a = p.icl("a.icl"), b = p.icl("b.icl"), c = p.icl("c.icl");
    LibraryNode *la = p.tree().AddLibraryNode(a, games, 0, 0);
    p.tree().AddLibraryNode(b, games, 0, 0);
    LibraryNode *lc = p.tree().AddLibraryNode(c, p.root(), 0, 0);

    p.select({la});
    // Cancel with the box ticked, then OK on the same selection. The second call works because
    // cancelling left both the node and the selection in place.
    EXPECT_EQ(deleteWith(p, false, true), "Are you sure you want remove icon library [a] from folder?");
    EXPECT_TRUE(p.pane.FindLibrary(q(a))) << "cancel keeps everything";
    EXPECT_EQ(deleteWith(p, true, true), "Are you sure you want remove icon library [a] from folder?");
    EXPECT_FALSE(fs::exists(a)) << "Destroy permanently deletes the file";
    EXPECT_FALSE(p.pane.FindLibrary(q(a)));
    EXPECT_TRUE(p.saved());

    // The folder and the library beside it count as 2 items, although b inside the folder leaves
    // the list as well. Nodes deleted here must not be used again.
    p.select({lc, games});
    EXPECT_EQ(deleteWith(p, true, false), "Are you sure you want remove these 2 items from folder?");
    EXPECT_TRUE(fs::exists(b) && fs::exists(c)) << "without the box the files stay";
    EXPECT_FALSE(p.pane.FindLibrary(q(b))) << "the folder takes its children";
    EXPECT_EQ(p.root()->ChildCount(), 0);

    LibraryNode *tools = p.tree().AddFolder(p.root(), "Tools");
    p.select({tools});
    EXPECT_EQ(deleteWith(p, true, false), "Are you sure you want remove library folder [Tools] from folder?");
}

// A click only sends the path in openLibraryRequested. Whoever receives it reports a failure
// through LibraryOpenFailed, and that call asks the question; here the test plays the receiver.
TEST(LibsPane, AClickOnALibraryThatCannotOpenAsksToRemoveIt)
{
    Pane p;
    const std::string a = p.icl("a.icl");
    LibraryNode *lib = p.tree().AddLibraryNode(a, nullptr, 0, 0);
    QStringList opened;
    QObject::connect(&p.pane, &TfrmLibs::openLibraryRequested, [&](const QString &path) { opened << path; });
    p.select({lib});
    const QRect row = p.pane.treevLib->visualRect(p.pane.model()->indexOf(lib));
    QTest::mouseClick(p.pane.treevLib->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(opened, QStringList{q(a)});
    EXPECT_TRUE(p.hook.messages.empty());

    // The open fails after the click: whoever opened it tells the pane.
    p.hook.buttonAnswers = {DialogButton::No, DialogButton::Yes};
    p.pane.LibraryOpenFailed(q(a));
    EXPECT_TRUE(p.pane.FindLibrary(q(a)));
    p.pane.LibraryOpenFailed(q(a));
    ASSERT_EQ(p.hook.messages.size(), 2u);
    EXPECT_EQ(p.hook.messages[1].text, "Do you want remove the icon library [a] from list?");
    EXPECT_EQ(p.hook.messages[1].buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
    EXPECT_FALSE(p.pane.FindLibrary(q(a)));
    EXPECT_TRUE(fs::exists(a)) << "only the entry goes";
    TLibraryTree reread;
    reread.LoadLibraryList();
    EXPECT_FALSE(reread.FindLibrary(a)) << "and the list was saved";
}

// Each state is eight digits in the order of the list below, 1 for enabled. The root allows
// creating and inserting, a folder also renaming and deleting, a library also the four sends. With
// a library and a folder selected only Delete is left, and with the root among several not even
// that.
TEST(LibsPane, ActionsFollowTheSelection)
{
    Pane p;
    LibraryNode *games = p.tree().AddFolder(p.root(), "Games");
    LibraryNode *lib = p.tree().AddLibraryNode("/x/a.icl", games, 0, 0);
    const auto states = [&] {
        std::string s;
        for (QAction *a : {p.pane.atLib_CreateFolder, p.pane.atLib_Insert, p.pane.atLib_Rename, p.pane.atLib_Delete,
                           p.pane.atSendTo_Mail, p.pane.atSendTo_Desktop, p.pane.atSendTo_MyDoc, p.pane.atSendTo_Release})
            s += a->isEnabled() ? '1' : '0';
        return s;
    };
    p.select({});
    EXPECT_EQ(states(), "00000000");
    p.select({p.root()});
    EXPECT_EQ(states(), "11000000");
    p.select({games});
    EXPECT_EQ(states(), "11110000");
    p.select({lib});
    EXPECT_EQ(states(), "11111111");
    p.select({lib, games});
    EXPECT_EQ(states(), "00010000");
    p.select({games, p.root()});
    EXPECT_EQ(states(), "00000000");
    p.pane.ClearSelection();
    EXPECT_TRUE(p.pane.treevLib->selectionModel()->selectedRows().isEmpty());
}

// The nodes go in as b with 1 icon, a with 9, then the folder. By name, ascending, the folder
// comes first, then a and b; by icons, descending, a stands before b and the folder comes last.
// The sort moves the nodes of the tree, not only the rows shown, so GetLibraryFiles returns a
// before b.
TEST(LibsPane, SortingByAColumnReordersWhatIsSaved)
{
    Pane p;
    p.tree().AddLibraryNode("/x/b.icl", nullptr, 1, 0);
    p.tree().AddLibraryNode("/x/a.icl", nullptr, 9, 0);
    p.tree().AddFolder(p.root(), "F");
    p.pane.treevLib->header()->setSortIndicator(LibraryTreeModel::NameColumn, Qt::AscendingOrder);
    const auto shown = [&] {
        QString names;
        const QModelIndex rootIndex = p.pane.model()->indexOf(p.root());
        for (int i = 0; i < p.pane.model()->rowCount(rootIndex); ++i)
            names += p.pane.model()->index(i, 0, rootIndex).data().toString() + ' ';
        return names;
    };
    EXPECT_EQ(shown(), "F a b ");
    p.pane.treevLib->header()->setSortIndicator(LibraryTreeModel::IconsColumn, Qt::DescendingOrder);
    EXPECT_EQ(shown(), "a b F ");
    std::vector<std::string> files;
    p.tree().GetLibraryFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"/x/a.icl", "/x/b.icl"}));
    EXPECT_EQ(p.pane.model()->index(0, 1, p.pane.model()->indexOf(p.root())).data().toString(), "9");
}

// Asks the model directly, as the view would during a drag. In Qt, row -1 with a parent index
// means a drop onto that item, and a row of 0 or more a drop between its children.
TEST(LibsPane, DragsAreAcceptedByTheRule)
{
    Pane p;
    LibraryNode *a = p.tree().AddFolder(p.root(), "A");
    LibraryNode *b = p.tree().AddFolder(p.root(), "B");
    LibraryNode *lib = p.tree().AddLibraryNode("/x/l.icl", a, 0, 0);
    LibraryTreeModel *model = p.pane.model();
    p.select({lib});
    std::unique_ptr<QMimeData> own(model->mimeData({model->indexOf(lib)}));
    QMimeData foreign;
    foreign.setData(LibraryTreeModel::kNodeMimeType, "0");
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::MoveAction, -1, 0, model->indexOf(b))) << "another tree";
    EXPECT_FALSE(model->canDropMimeData(own.get(), Qt::MoveAction, -1, 0, model->indexOf(a))) << "its own folder";
    EXPECT_FALSE(model->canDropMimeData(own.get(), Qt::MoveAction, 0, 0, model->indexOf(b))) << "between rows";
    EXPECT_FALSE(model->canDropMimeData(own.get(), Qt::MoveAction, -1, 0, model->indexOf(lib))) << "onto a library";
    ASSERT_TRUE(model->canDropMimeData(own.get(), Qt::MoveAction, -1, 0, model->indexOf(b)));
    // The model moves the node itself: A is empty right after the drop, and the pointer to the
    // library stays valid with B as its new parent.
    ASSERT_TRUE(model->dropMimeData(own.get(), Qt::MoveAction, -1, 0, model->indexOf(b)));
    EXPECT_EQ(lib->Parent(), b);
    EXPECT_EQ(model->rowCount(model->indexOf(b)), 1);
    EXPECT_EQ(model->rowCount(model->indexOf(a)), 0);
    EXPECT_TRUE(p.pane.treevLib->selectionModel()->isSelected(model->indexOf(lib))) << "the moved node stays selected";
    // Now A is selected, and its folder is the root, so the root is refused. The data object is
    // still the one made for the library, which by now lies in B.
    p.select({a});
    EXPECT_FALSE(model->canDropMimeData(own.get(), Qt::MoveAction, -1, 0, model->indexOf(p.root())))
        << "onto the folder it is in";
}

// The dictionary holds one source=translation pair to a line, and whole texts are matched. Caption
// and hint are looked up separately, so the release action gets a new caption while its hint,
// which has no entry, stays as it was, and so does the Delete caption.
TEST(LibsPane, ApplyLanguageTranslatesCaptionsHintsAndColumns)
{
    test::ScopedLanguage language("&Rename=&Umbenennen\n"
                                  "Rename currently slected folder or icon library=Ordner oder Bibliothek umbenennen\n"
                                  "ZelSoft Web Site=ZelSoft im Netz\n"
                                  "Name=Bezeichnung\nIcons=Symbole\nSend to=Senden an\nSend to ...=Nie\n");
    Pane p;
    p.pane.ApplyLanguage();
    EXPECT_EQ(p.pane.atLib_Rename->text(), "&Umbenennen");
    EXPECT_EQ(p.pane.atLib_Rename->toolTip(), "Ordner oder Bibliothek umbenennen");
    EXPECT_EQ(p.pane.atSendTo_Release->text(), "ZelSoft im Netz");
    EXPECT_EQ(p.pane.atSendTo_Release->toolTip(), "Send currently selected icon library to ZelSoft Web Site");
    EXPECT_EQ(p.pane.atLib_Delete->text(), "&Delete");
    EXPECT_EQ(p.pane.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Bezeichnung");
    EXPECT_EQ(p.pane.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Symbole");
    EXPECT_EQ(p.pane.miSendTo->title(), "Senden an");
    // The dictionary does have an entry for this hint, so the unchanged text shows that
    // ApplyLanguage leaves it out, not that a translation was lacking.
    EXPECT_EQ(p.pane.btnSendTo->toolTip(), "Send to ...") << "the toolbar button's hint stays";
}

// Actions are compared by pointer: both menus must hold the pane's own actions, so that a change
// of caption or enabled state shows in each of them.
TEST(LibsPane, MenusHoldTheActions)
{
    Pane p;
    const QList<QAction *> popup = p.pane.pmLibList->actions();
    ASSERT_EQ(popup.size(), 7);
    EXPECT_EQ(popup[0], p.pane.atLib_CreateFolder);
    EXPECT_EQ(popup[1], p.pane.atLib_Insert);
    EXPECT_TRUE(popup[2]->isSeparator());
    EXPECT_EQ(popup[3], p.pane.atLib_Delete);
    EXPECT_EQ(popup[4], p.pane.atLib_Rename);
    EXPECT_TRUE(popup[5]->isSeparator());
    EXPECT_EQ(popup[6]->menu(), p.pane.miSendTo);
    EXPECT_EQ(p.pane.pmSendTo->actions(), (QList<QAction *>{p.pane.atSendTo_Mail, p.pane.atSendTo_Desktop,
                                                            p.pane.atSendTo_MyDoc, p.pane.atSendTo_Release}));
    EXPECT_EQ(p.pane.btnSendTo->menu(), p.pane.pmSendTo);
    EXPECT_EQ(p.pane.atLib_CreateFolder->text(), "&Create folder..");
    EXPECT_EQ(p.pane.atLib_Insert->toolTip(), "Insert exists icon libraries into currently folder");
}

// The four sends are triggered without waiting in between and run one after the other. Two end as
// mails in the order triggered, so mails[0] has no recipient and mails[1] goes to the support
// address; the other two leave a link and a copy.
TEST(LibsPane, SendActionsReachTheirTargets)
{
    ZELICON_REQUIRE_TOOL("xdg-email");
    test::ScratchHome home;
    test::StandInMailer mailer;
    Pane p;
    const std::string games = p.icl("Games.icl");
    LibraryNode *lib = p.tree().AddLibraryNode(games, nullptr, 0, 0);
    p.select({lib});
    p.pane.atSendTo_Mail->trigger();
    p.pane.atSendTo_Desktop->trigger();
    p.pane.atSendTo_MyDoc->trigger();
    p.pane.atSendTo_Release->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !p.pane.SendThread->isBusy() && mailer.received().size() == 2; }));
    const std::vector<test::ReceivedMail> mails = mailer.received();
    EXPECT_EQ(mails[0].recipient(), "");
    EXPECT_EQ(mails[0].field("attach"), q(games));
    EXPECT_EQ(mails[1].recipient(), kSupportMailAddress);
    EXPECT_TRUE(fs::exists(home.desktop() + "/Shortcut to Games.desktop"));
    EXPECT_EQ(test::readFile(home.documents() + "/Games.icl"), "icl");
    EXPECT_TRUE(p.hook.messages.empty());
}

TEST(LibsPane, AFailedSendIsShownAsAWarning)
{
    // A home whose folders were never made, so the copy has no destination. The send runs in the
    // background and its warning comes back through the event loop, hence the wait below.
    test::ScratchHome home(false);
    Pane p;
    LibraryNode *lib = p.tree().AddLibraryNode(p.icl("Games.icl"), nullptr, 0, 0);
    p.select({lib});
    p.pane.atSendTo_MyDoc->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return !p.hook.messages.empty(); }));
    EXPECT_EQ(p.hook.messages[0].text, "Destination folder not found");
    EXPECT_EQ(p.hook.messages[0].kind, MessageKind::Warning);
}

TEST(LibsPane, AFailedSaveIsShown)
{
    Pane p;
    // A folder stands where the list file belongs, so no file can be written there, and since it
    // is not empty a plain remove would fail too.
    fs::create_directories(p.dir.file("brill35.l40/keep"));
    p.tree().AddLibraryNode("/x/a.icl", nullptr, 0, 0);
    EXPECT_FALSE(p.pane.SaveLibraryList());
    ASSERT_EQ(p.hook.messages.size(), 1u);
    EXPECT_TRUE(p.hook.messages[0].text.startsWith("Save library list failed: ")) << p.hook.messages[0].text.toStdString();
}

TEST(LibsPane, OtherPartsAskThePane)
{
    Pane p;
    // The category is a path of folder captions, each led by a backslash, and missing folders are
    // created. An empty one puts the library directly below the root.
    p.pane.AddLibrary("/x/a.icl", "\\Games\\Old");
    p.pane.AddLibrary("/x/b.icl", "");
    QString category = "unchanged";
    p.pane.GetCategory("/x/a.icl", category);
    EXPECT_EQ(category, "\\Games\\Old");
    // An unknown library leaves the argument as it was, so a caller sets its own default first.
    p.pane.GetCategory("/x/none.icl", category);
    EXPECT_EQ(category, "\\Games\\Old");
    QStringList files;
    p.pane.GetLibraryFiles(files);
    EXPECT_EQ(files, (QStringList{"/x/a.icl", "/x/b.icl"})) << "in tree order: the folders were made first";
    LibraryNode *b = p.tree().FindLibraryNode("/x/b.icl");
    p.select({b});
    EXPECT_TRUE(p.pane.LibraryOpened("/x/b.icl", 12, 1, 0));
    EXPECT_EQ(p.pane.FindLibrary("/x/b.icl")->IconCount, 12);
    EXPECT_EQ(p.pane.model()->index(b->Row(), 1, p.pane.model()->indexOf(p.root())).data().toString(), "12");
    EXPECT_TRUE(p.pane.LibraryOpened("/x/a.icl", 5, 1, 0));
    EXPECT_EQ(p.pane.FindLibrary("/x/a.icl")->OpenCount, 0);
}

TEST(LibsPane, FollowsTheDocumentByThePathItOpened)
{
    Pane p;
    const std::string a = p.icl("a.icl"), b = p.icl("b.icl");
    LibraryNode *nodeA = p.tree().AddLibraryNode(a, nullptr, 0, 0);
    LibraryNode *nodeB = p.tree().AddLibraryNode(b, nullptr, 0, 0);
    // Every read gives two icons, whatever the file.
    LibraryDocument document([](const QString &file) {
        DocumentRead read;
        read.file = file;
        read.icons = std::make_unique<TQVIconList>();
        read.icons->Add(std::make_unique<TQVIcon>());
        read.icons->Add(std::make_unique<TQVIcon>());
        read.count = 2;
        read.ok = true;
        return read;
    });
    p.pane.followDocument(document);
    const auto openAndWait = [&](const std::string &file, LibraryDocument::OpenSource source) {
        // wait() needs a signal that comes after open() has returned, so one sent inside open()
        // when loading starts is not taken for the end.
        QSignalSpy ended(&document, &LibraryDocument::loadingChanged);
        document.open(q(file), source);
        EXPECT_TRUE(ended.wait(test::kEventWaitMs));
    };
    // B is selected while A is opened, so a count that went by the selection would land on the
    // wrong node.
    p.select({nodeB});
    openAndWait(a, LibraryDocument::OpenSource::Path);
    EXPECT_EQ(nodeA->Item()->OpenCount, 1) << "the node of the path opened, not the one selected";
    EXPECT_EQ(nodeA->Item()->IconCount, 2);
    EXPECT_EQ(nodeB->Item()->OpenCount, 0);
    // The source decides whether an open counts: Path raised A to 1, while Dialog leaves B at 0.
    // Something is still selected afterwards.
    openAndWait(b, LibraryDocument::OpenSource::Dialog);
    EXPECT_EQ(nodeB->Item()->OpenCount, 0) << "a library chosen in the Open dialog counts nothing";
    EXPECT_FALSE(p.pane.selectedNodes().empty());
    openAndWait(p.dir.file("a.ico"), LibraryDocument::OpenSource::Path);
    EXPECT_TRUE(p.pane.selectedNodes().empty()) << "untitled icons: no library is selected";
    p.select({nodeA});
    document.close();
    EXPECT_TRUE(p.pane.selectedNodes().empty()) << "nor after a close";
}

// Two rounds with the same flag, which is true on entry to both. Cancel returns false and the flag
// still reads true. OK without a tick returns true and sets it to false, so the box starts
// unticked whatever the flag held.
TEST(ConfirmDialog, CancelLeavesTheFlagAndTheDialogFitsItsText)
{
    bool checked = true;
    test::onNextModal([](QWidget *modal) {
        auto *confirm = qobject_cast<TfrmConfirm *>(modal);
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->windowTitle(), "Confirm");
        EXPECT_GE(confirm->width(), 303);
        EXPECT_GE(confirm->height(), 101);
        EXPECT_GE(confirm->lbMsg->height(), confirm->lbMsg->heightForWidth(confirm->lbMsg->width()))
            << "the message is not clipped";
        EXPECT_TRUE(confirm->btnOk->isDefault());
        confirm->ckCheck->setChecked(true);
        confirm->btnCancel->click();
    });
    EXPECT_FALSE(ShowConfirm(QString(40, 'w') + " long message " + QString(200, 'x'), "Check", checked));
    EXPECT_TRUE(checked);
    test::onNextModal([](QWidget *modal) { qobject_cast<TfrmConfirm *>(modal)->btnOk->click(); });
    EXPECT_TRUE(ShowConfirm("Sure?", "Check", checked));
    EXPECT_FALSE(checked);
}

} // namespace
} // namespace zelicon::librarian
