// The main window's shell offscreen: its menus and toolbars against their tables, its texts in a language,
// the settings it reads and writes, the status bar, the launchers and tool commands (a recording program
// starter), the help and links (a recording URL starter) and the layout file. The program folder is a
// scratch folder, so the launchers and the language file are what each test puts there.

#include "librarian/mainwindow/WindowLayout.h"
#include "librarian/mainwindow/WindowStateWalk.h"
#include "librarian/mainwindow/fMain.h"
#include "librarian/mainwindow/fMain_Bars.h"

#include "librarian/dialogs/fAddLib.h"
#include "librarian/dialogs/fExtractPathing.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/dialogs/fSearchFolder.h"
#include "librarian/dialogs/fSearchICL.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/app/IdleUpdater.h"
#include "platform/ProgramStarter.h"

#include "MainWindowFixture.h"
#include "RecordingProgramStarter.h"
#include "RecordingUrlStarter.h"
#include "WidgetTest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;

// The main window's fixture over a scratch program folder as well, with the URL and program starters
// recording.
class MainShell : public MainWindow {
protected:
    // The fake program folder of one test: programs, language files and the help file are looked
    // up here. SetUp() points AppPaths at it and TearDown() takes that back.
    test::ScratchFolder programs;
    test::RecordingUrlStarter urls;
    test::RecordingProgramStarter starts;

    // The base fixture comes up first and the program folder is redirected after it, but before
    // any window exists, because start() shows the launchers by what this folder holds.
    void SetUp() override
    {
        MainWindow::SetUp();
        AppPaths::setProgramFolderForTesting(programs.path());
    }
    void TearDown() override
    {
        // The window has to go first: closing it writes settings and layout, and that must happen
        // while the test's folder and language setting are still in place.
        finish();
        // language() stores its choice in the configuration, so it is taken back here lest a later
        // test start its window with this test's language file.
        Config().SetString("General", "Language", "");
        AppPaths::setProgramFolderForTesting({});
    }
    // A window that takes its shortcuts as the active one.
    void start()
    {
        // Hides the base fixture's start() and calls it. The activation matters for the tests that
        // press F3 to F7 with QTest::keyClick, since Qt fires a window's shortcuts for the active
        // window.
        MainWindow::start();
        QApplication::setActiveWindow(window.get());
    }
    // Closes the window as the user does (its settings and layout are written).
    void finish()
    {
        // Tests call finish() themselves between two windows and TearDown() calls it again, so a
        // window that is already gone must be no error.
        if (!window)
            return;
        // Several tests end with a modified library. The answer No is put ready before close(), so
        // that a question about saving neither blocks the test nor stops the window from closing.
        hook.buttonAnswers = {DialogButton::No};
        window->close();
        // The window is destroyed as well as closed, so the next start() builds a new one that has
        // to get its state from what was stored.
        window.reset();
    }
    // Puts a runnable file into the program folder. The content is a trivial script that exits
    // with 0; what counts for a launcher is that the file exists and may be executed.
    void program(const std::string &name)
    {
        test::writeFile(programs.file(name), "#!/bin/sh\nexit 0\n");
        // A newly written file has no execute right, and the window shows no launcher for a file
        // that cannot be run, so the owner's rights are set in full.
        fs::permissions(programs.file(name), fs::perms::owner_all);
    }
    // Writes a language file and selects it in the configuration. Call it before start(), as the
    // tests here do, so that the window is built with the language chosen.
    void language(const std::string &text)
    {
        fs::create_directories(programs.file("Language"));
        // The given text follows directly after the [General] entries, so it must open with a
        // section line of its own such as "[Strings]"; otherwise its entries would belong to
        // [General].
        test::writeFile(programs.file("Language/test.lan"), "[General]\nLanguageName=Test\n" + text);
        Config().SetString("General", "Language", "test.lan");
    }
};

// A menu or toolbar as its item names: "|" for a separator, a sub-menu as its name and its items in
// brackets, hidden items left out.
std::string items(const QList<QAction *> &actions)
{
    // Works recursively, one level for each sub-menu. Two entries with a separator between them
    // and a sub-menu after give "atFile_New | I1(atFile_ImpHardDisk | atFile_ImpFiles)".
    // Separators are not merged, so a hidden group leaves two bars side by side.
    std::string out;
    for (const QAction *item : actions) {
        if (!item->isVisible())
            continue;
        std::string word = item->isSeparator() ? "|" : item->objectName().toStdString();
        // An entry that opens a sub-menu goes by the menu's own object name, because that is the
        // name the tables know; the name of the action that opens it is dropped.
        if (item->menu())
            word = item->menu()->objectName().toStdString() + "(" + items(item->menu()->actions()) + ")";
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

TEST_F(MainShell, MenusAndToolbarsAreTheFixedOnes)
{
    // The companions must be there before start(), because hidden launchers would be left out of
    // the mfTools text below. Editor is held back until the end of the test, where its arrival is
    // the point.
    program("Explorer");
    program("Convertor");
    program("Netpick");
    start();
    // The recent entries show only when there are recent files.
    for (QAction *recent : window->ui().atFile_Recent)
        recent->setVisible(true);

    // Joins the menus' names in the order of the menu bar, so a menu that is missing, added or
    // moved changes the one string compared.
    std::string menus;
    for (const QAction *menu : window->menuBar()->actions())
        menus += (menus.empty() ? "" : " ") + menu->menu()->objectName().toStdString();
    EXPECT_EQ(menus, "mfLibrary mfIcon ExtractExport1 mfDownload mfTools mfView mfHelp");

    struct Bar {
        const char *name;
        const char *expected;
    };
    // Menus and toolbars share one table. The expected texts are in the form that items() gives,
    // so the order of entries and the place of the separators are checked together with the names.
    const Bar bars[] = {
        {"mfLibrary", "atFile_New atFile_Open atFile_Close | atFile_Save atFile_Saveas | I1(atFile_ImpHardDisk | "
                      "atFile_ImpFiles) | atFile_Properties atTool_Clean | atFile_Recent1 atFile_Recent2 atFile_Recent3 "
                      "atFile_Recent4 | atFile_Exit"},
        {"mfIcon", "atIcon_UserShell mfShell(atIcon_EditWith) | atIcon_Undelete | atIcon_Cut atIcon_Copy atIcon_Paste "
                   "atIcon_Delete | atIcon_SelectAll atIcon_InvertSelect | atIcon_Rename | atIcon_Transparent | "
                   "atIcon_AddFav | atIcon_Properties"},
        {"ExtractExport1", "atTool_Files atTool_FromImage atTool_Folders | atTool_FromScnCap atTool_FromWebPages | "
                           "atTool_Export"},
        {"mfDownload", "atDown_ZelSoft | atDown_Import"},
        {"mfTools", "atTool_Camera atTool_HTMLGen | atProduct_Explorer atProduct_Convertor atProduct_Netpick"},
        {"mfView", "atView_Species atView_All atView_Desktop atView_Windows | mfView_Language(atView_SortName "
                   "atView_SortImageCount atView_SortFormat) | atView_NavPane atView_Preview | atView_BackColor"},
        {"mfHelp", "atHelp_Help | atHelp_CheckNew atHelp_SendEmail atHelp_Home | atHelp_About"},
        {"tbStand", "atFile_New atFile_Open atFile_Save atTool_Clean"},
        {"tbView", "atView_NavPane | combFormats | atView_Species atView_All atView_Desktop atView_Windows"},
        {"tbExtractExport", "atTool_Export"},
    };
    for (const Bar &bar : bars) {
        SCOPED_TRACE(bar.name);
        // The name is tried as a menu first and as a toolbar second. A name that is neither ends
        // the test here instead of dereferencing null in the comparison.
        QWidget *widget = window->Menu(bar.name);
        if (!widget)
            widget = window->ToolBar(bar.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(items(widget->actions()), bar.expected);
    }

    // The three toolbars share the row below the menu, in their fixed order, and the combo is 113 wide.
    int left = -1;
    // The list is in the expected order from left to right, so each toolbar must begin further
    // right than the one before. The start value of -1 lets the first one begin at 0.
    for (QToolBar *toolBar : {window->ui().tbStand, window->ui().tbView, window->ui().tbExtractExport}) {
        EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
        EXPECT_FALSE(window->toolBarBreak(toolBar));
        EXPECT_GT(toolBar->x(), left);
        left = toolBar->x();
    }
    EXPECT_EQ(window->ui().tbStand->windowTitle(), "Stand");
    EXPECT_EQ(window->ui().tbView->windowTitle(), "View");
    EXPECT_EQ(window->ui().tbExtractExport->windowTitle(), "Extract & Export");
    EXPECT_EQ(window->ui().combFormats->width(), 113);

    // The launchers of Librarian and Editor are on no bar, whatever the program folder holds.
    program("Editor");
    // Looks at the program folder again while the window is open, so that the Editor just added is
    // noticed without a new start().
    window->UpdateProductActions();
    // Walks all widgets below the window and picks out menus and toolbars by type, so a bar that
    // the table above does not list is covered as well.
    for (QWidget *bar : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QMenu *>(bar) && !qobject_cast<QToolBar *>(bar))
            continue;
        EXPECT_FALSE(bar->actions().contains(window->ui().atProduct_Librarian)) << bar->objectName().toStdString();
        EXPECT_FALSE(bar->actions().contains(window->ui().atProduct_Editor)) << bar->objectName().toStdString();
    }
    // The Editor action follows its file and turns visible although no bar holds it. Librarian has
    // no file in this scratch folder and stays hidden.
    EXPECT_TRUE(window->ui().atProduct_Editor->isVisible());
    EXPECT_FALSE(window->ui().atProduct_Librarian->isVisible());
}

TEST_F(MainShell, ActionsHaveTheFixedShortcutsCaptionsAndHints)
{
    // Captions as ApplyLanguage leaves them in English: a translated caption shows its key.
    struct Row {
        const char *name;
        const char *shortcut;
        const char *caption;
        const char *hint;
    };
    // The expected values are written out here and not taken from mainActionRows(), so a slip in
    // that table shows as a difference.
    const Row rows[] = {
        {"atView_NavPane", "Ctrl+Shift+N", "Navigation Pane", "Shows the Navigation Pane"},
        {"atView_Preview", "Ctrl+Shift+P", "Preview Pane", "Shows the Icon Preview Pane"},
        {"atTool_Files", "F3", "Extract Icons From &Files...",
         "Extract icons from ICO, CUR, ICL, EXE, DLL, CPL, OCX files and add them into current library"},
        {"atTool_Folders", "F5", "Extract Icons From &Folders...", "Search icons in folder and add them into current library"},
        {"atTool_FromImage", "F4", "Create Icon From &Images...",
         "Create icon from image files and add them into current icon library"},
        {"atTool_FromScnCap", "F6", "Create Icon From &Screen Capture...",
         "Create icon from screen capture and add them into current icon library"},
        {"atTool_FromWebPages", "F7", "Extract Icons From &Web Pages...",
         "Extract icons from web pages and add them into current icon library"},
        {"atFile_ImpHardDisk", "", "from Search &Hard Disk...",
         "Search icon libraries in local computer and insert these into library folder"},
        {"atFile_ImpFiles", "", "Add &Files...", "Insert icon libraries into library folder"},
        {"atDown_Import", "", "&Add Icon Libraries...", "Add icon libraries into library folder"},
        {"atDown_ZelSoft", "Ctrl+D", "&ZelSoft Web Site", ""},
        {"atHelp_Help", "F1", "&Help", "Displays the Help Topics dialog box"},
        {"atHelp_CheckNew", "", "Check for a &New Version...", "Check for the newest version"},
        {"atHelp_SendEmail", "", "Send &E-mail to Author...", "Send an email to author"},
        {"atHelp_Home", "", "ZelIcon Pro &Home Page", "Go to https://www.zelicon.example/"},
        {"atHelp_About", "", "&About...", "Displays program information, version number and copyright"},
        {"atProduct_Librarian", "", "Icon &Library Manager", "Launch Zel Icon Library Manager"},
        {"atProduct_Explorer", "", "&Glyphscout", "Launch Zel Glyphscout"},
        {"atProduct_Editor", "", "Icon E&ditor", "Launch Zel Icon Editor"},
        {"atProduct_Convertor", "", "Image Icon &Convertor", "Launch Zel Image Icon Convertor"},
        {"atProduct_Netpick", "", "&Web Icon Extractor", "Launch Zel Web Icon Extractor"},
    };
    start();
    std::set<std::string> shortcuts;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Actions are found by object name, as a child of the window, so the test also proves that
        // the names in the table reach the real actions.
        const QAction *found = window->findChild<QAction *>(QString::fromLatin1(row.name));
        ASSERT_NE(found, nullptr);
        // A row without a shortcut compares with an empty key sequence, so an action that gained a
        // shortcut by accident fails too.
        EXPECT_EQ(found->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        EXPECT_EQ(found->text(), row.caption);
        EXPECT_EQ(found->statusTip(), row.hint);
    }
    // No two actions of the window share a shortcut: Qt would fire neither.
    for (const MainActionRow &row : mainActionRows()) {
        // insert() reports false in its second member when the text is already in the set. This
        // loop runs over the program's whole table and not just the rows pinned above; rows
        // without a shortcut are passed over.
        if (*row.shortcut)
            EXPECT_TRUE(shortcuts.insert(row.shortcut).second) << row.shortcut;
    }
    EXPECT_TRUE(window->ui().atView_NavPane->isCheckable());
    EXPECT_TRUE(window->ui().atView_Preview->isCheckable());
}

TEST_F(MainShell, ApplyLanguageTranslatesEachKindOfText)
{
    // Every text of the table gets a translation "«text»", so what stays untranslated shows as itself.
    std::string strings = "[Strings]\n";
    // The test language is generated from the program's own tables, so a new action or bar is
    // covered without a change here. A caption "&File" becomes the line "&File=«&File»".
    for (const MainActionRow &row : mainActionRows()) {
        for (const char *text : {row.caption, row.captionKey, row.hint})
            if (text && *text)
                strings += std::string(text) + "=«" + text + "»\n";
    }
    for (const MainBarRow &bar : mainBarRows()) {
        if (bar.caption)
            strings += std::string(bar.caption) + "=«" + bar.caption + "»\n";
    }
    strings += "Go to=Gehe zu\n";
    language("[URLs]\nhttps://www.zelicon.example/=https://www.zelicon.example/de/\n"
             "[Copyright]\nZel Icon Library Manager=Zel Ikonen-Verwalter\n" + strings);
    start();

    // Collects the kinds met in the loop, so the check after it can tell a kind that passed from a
    // kind that no row has.
    std::set<ActionTexts> kinds;
    for (const MainActionRow &row : mainActionRows()) {
        SCOPED_TRACE(row.name);
        kinds.insert(row.texts);
        const QAction *found = window->ui().*row.action;
        const QString caption = QString::fromUtf8(row.caption);
        // Some captions are looked up under another key than the caption itself. With a captionKey
        // the translation shows that key in its marks, without one it shows the caption.
        const QString key = QString::fromUtf8(row.captionKey ? row.captionKey : row.caption);
        const QString hint = QString::fromUtf8(row.hint);
        switch (row.texts) {
        case ActionTexts::Translated:
            EXPECT_EQ(found->text(), "«" + key + "»");
            // An action without a hint must stay without one; an empty text is not looked up and
            // must not come back as empty marks.
            EXPECT_EQ(found->statusTip(), hint.isEmpty() ? hint : "«" + hint + "»");
            break;
        case ActionTexts::CaptionOnly:
            EXPECT_EQ(found->text(), "«" + key + "»");
            EXPECT_EQ(found->statusTip(), hint);
            break;
        // A twin takes its caption from another action. It is compared with what that action shows
        // now and not with a text from the table, so it holds whichever way the other was
        // translated. The hint is the twin's own and stays untranslated.
        case ActionTexts::Twin: {
            const MainActionRow *main = findMainAction(row.twin);
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(found->text(), (window->ui().*main->action)->text());
            EXPECT_EQ(found->statusTip(), hint);
            break;
        }
        // This hint is put together from two translations: "Go to" gives "Gehe zu", and the
        // address is replaced by its entry in [URLs].
        case ActionTexts::HomeLink:
            EXPECT_EQ(found->text(), "«" + key + "»");
            EXPECT_EQ(found->statusTip(), "Gehe zu https://www.zelicon.example/de/");
            break;
        case ActionTexts::Fixed:
            EXPECT_EQ(found->text(), caption);
            EXPECT_EQ(found->statusTip(), hint);
            break;
        // Nothing in the table can be compared for this kind, so such a row merely counts towards
        // the kinds seen.
        case ActionTexts::Runtime:
            break;
        }
    }
    // Each kind the window knows has rows to show it.
    for (ActionTexts kind : {ActionTexts::Translated, ActionTexts::CaptionOnly, ActionTexts::Twin, ActionTexts::HomeLink,
                             ActionTexts::Fixed, ActionTexts::Runtime})
        EXPECT_TRUE(kinds.count(kind)) << static_cast<int>(kind);

    // Pinned: the keys that differ from the captions, and the captions that stay as they are.
    EXPECT_EQ(window->ui().atView_NavPane->text(), "«Navigation Pane»");
    // These literals do not depend on the tables that the loop above reads, so a row moved to the
    // wrong kind is caught here even though the loop would agree with it.
    EXPECT_EQ(window->ui().atFile_ImpHardDisk->text(), "«from Search &Hard Disk...»");
    EXPECT_EQ(window->ui().atTool_FromImage->text(), "Create Icon From &Images...");
    EXPECT_EQ(window->ui().atFile_ImpFiles->statusTip(), "Insert icon libraries into library folder");
    EXPECT_EQ(window->ui().atDown_ZelSoft->text(), "&ZelSoft Web Site");
    EXPECT_EQ(window->ui().atProduct_Convertor->text(), "Image Icon &Convertor");
    EXPECT_EQ(window->ui().atIcon_Transparent->text(), "«&Make Icon Transparent»");
    EXPECT_EQ(window->ui().atFav_DeleteAll->text(), "«Delete A&ll»");
    EXPECT_EQ(window->ui().atFav_DeleteAll->statusTip(), "Delete all icons in favorites");
    EXPECT_EQ(window->ui().atFav_CleanUp->text(), "«&Eliminate Duplicate Icons»");
    EXPECT_EQ(window->ui().atFav_CleanUp->statusTip(), "Eliminate duplicate icons from current library");
    EXPECT_EQ(window->ui().atTool_Clean->statusTip(), "«Eliminate duplicate icons from current library»");
    EXPECT_EQ(window->ui().atFav_SaveBMP->text(), window->ui().atTool_SaveBMP->text());

    struct MenuCase {
        const char *name;
        const char *title;
    };
    // The bars' titles go through the same generated translations. I1 is the one title here that
    // stays as it was built.
    const MenuCase menus[] = {
        {"mfLibrary", "«&File»"}, {"mfIcon", "«&Edit»"}, {"ExtractExport1", "«&Extract && Export»"},
        {"mfDownload", "«&Download»"}, {"mfTools", "«&Tools»"}, {"mfView", "«&View»"}, {"mfHelp", "«&Help»"},
        {"mfView_Language", "«Arrange Icons by»"}, {"mfShell", "«She&ll»"}, {"I1", "Add to libraries"},
    };
    for (const MenuCase &menu : menus)
        EXPECT_EQ(window->Menu(menu.name)->title(), menu.title) << menu.name;
    EXPECT_EQ(window->windowTitle(), "Zel Ikonen-Verwalter 5 -- Untitled");
}

TEST_F(MainShell, ViewModeKeepsItsLowByteAndStartsSpecificAsWindows)
{
    struct Case {
        std::int32_t stored;
        int mode;
    };
    // 258 is 0x102, and its low byte gives mode 2. -1 has the low byte 255, which is no mode, and
    // starts as 1. 3 is the Specific mode, which also starts as 1. 0 and 2 pass through unchanged.
    const Case cases[] = {{3, 1}, {258, 2}, {-1, 1}, {0, 0}, {2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Config().SetInt("IconView", "ViewMode", c.stored);
        start();
        EXPECT_EQ(window->MainModel().ViewMode(), c.mode);
        finish();
        // Closing writes the mode the window really had, so an odd stored value is replaced: after
        // 258 the configuration holds 2.
        EXPECT_EQ(Config().GetInt("IconView", "ViewMode"), c.mode);
    }
    // The Specific mode is written as it is, and starts the next window in the Windows mode.
    start();
    // Specific is set on the running window because it cannot be reached by starting one. The
    // stored 3 then shows that writing keeps the mode, and the next start() that reading turns it
    // into 1.
    window->MainModel().SetViewMode(TVNIconList2::kSpecificMode, 32, 32, 8);
    finish();
    EXPECT_EQ(Config().GetInt("IconView", "ViewMode"), 3);
    start();
    EXPECT_EQ(window->MainModel().ViewMode(), 1);
}

TEST_F(MainShell, PanelSettingsAndColourRoundTrip)
{
    struct Case {
        const char *fault;
        bool navigate;
        bool preview;
    };
    // The sizes 260 and 230 are stored in all three cases. The hidden cases matter most: a hidden
    // pane has no useful size of its own to write back, yet closing must leave the stored one
    // intact.
    const Case cases[] = {
        {"both shown must keep their sizes", true, true},
        {"a hidden side must keep its width and its preview's height", false, true},
        {"a hidden preview must keep its height", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        Config().SetBool("Librarian_MainForm", "NavigatePane", c.navigate);
        Config().SetInt("Librarian_MainForm", "LibListWidth", 260);
        Config().SetBool("Librarian_MainForm", "PreviewPane", c.preview);
        Config().SetInt("Librarian_MainForm", "PreviewPane_Height", 230);
        // The stored colour has red in its low byte: 0x00336699 is red 0x99, green 0x66 and blue
        // 0x33, hence the QColor expected below.
        Config().SetInt("IconView", "BackColor", 0x00336699);
        start();
        EXPECT_EQ(window->ui().paneLeft->isVisible(), c.navigate);
        // isHidden() asks for the preview's own state, where isVisible() would also be false when
        // the side around it is hidden. That is how the second case tells a preview that is still
        // switched on from one switched off.
        EXPECT_EQ(window->ui().panePreviewParent->isHidden(), !c.preview);
        EXPECT_EQ(window->ui().atView_NavPane->isChecked(), c.navigate);
        EXPECT_EQ(window->ui().atView_Preview->isEnabled(), c.navigate);
        EXPECT_EQ(window->ui().atView_Preview->isChecked(), c.preview);
        // Sizes on screen are compared just where the panes are shown, since a hidden pane need
        // not have been laid out. The stored sizes are compared in every case after finish().
        if (c.navigate)
            EXPECT_EQ(window->ui().paneLeft->width(), 260);
        if (c.navigate && c.preview)
            EXPECT_EQ(window->ui().panePreviewParent->height(), 230);
        EXPECT_EQ(window->MainModel().BackColor, QColor(0x99, 0x66, 0x33));
        EXPECT_EQ(window->ui().frmPreview->BackColor(), QColor(0x99, 0x66, 0x33));
        // The colour setting belongs to the main view and the preview; the favourites keep their
        // white ground.
        EXPECT_EQ(window->FavoritesModel().BackColor, QColor(Qt::white));
        finish();
        EXPECT_EQ(Config().GetBool("Librarian_MainForm", "NavigatePane"), c.navigate);
        EXPECT_EQ(Config().GetInt("Librarian_MainForm", "LibListWidth"), 260);
        EXPECT_EQ(Config().GetBool("Librarian_MainForm", "PreviewPane"), c.preview);
        EXPECT_EQ(Config().GetInt("Librarian_MainForm", "PreviewPane_Height"), 230);
        EXPECT_EQ(Config().GetInt("IconView", "BackColor"), 0x00336699);
    }
}

TEST_F(MainShell, ThePreviewOffersAllFourCommandsAtTheDefaultWidth)
{
    start();
    // The test rests on the default width, so it stops here if that width changes; in a wider pane
    // the four buttons would prove nothing.
    ASSERT_EQ(window->ui().paneLeft->width(), 210);
    TfrmIconPreview *preview = window->ui().frmPreview;
    for (QAction *action : {preview->atDeleteFormat, preview->atNewFormat, preview->atTrasparent, preview->atSave}) {
        SCOPED_TRACE(action->objectName().toStdString());
        QWidget *button = preview->tlb1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        // A toolbar that is too narrow hides the buttons that do not fit and offers them behind
        // its overflow button. The wait gives the layout time to settle before that is judged.
        EXPECT_TRUE(test::waitUntil([&] { return button->isVisible(); }, 120000)) << "not behind the overflow button";
        // Being visible is not enough: a button that is cut off at the edge would pass the check
        // above and fail this one.
        EXPECT_TRUE(preview->tlb1->rect().contains(button->geometry()));
    }
}

TEST_F(MainShell, TogglesHideAndShowThePanelsAtTheirLastSizes)
{
    Config().SetInt("Librarian_MainForm", "LibListWidth", 240);
    start();
    ASSERT_EQ(window->ui().paneLeft->width(), 240);

    // The preview goes away with the side and comes back with it; its toggle is off meanwhile.
    window->ui().atView_NavPane->trigger();
    QApplication::processEvents();
    // The toggles' checked and enabled states are refreshed by the idle updater. Calling it
    // directly saves the test from waiting for an idle moment.
    idleUpdater().updateNow();
    EXPECT_TRUE(window->ui().paneLeft->isHidden());
    // handle(1) is the bar between the first and the second pane of a splitter. It has to go with
    // the pane, or a bar with nothing to drag would be left.
    EXPECT_FALSE(window->ui().Splitter1->handle(1)->isVisible());
    EXPECT_FALSE(window->ui().atView_NavPane->isChecked());
    EXPECT_FALSE(window->ui().atView_Preview->isEnabled());
    // The toggle is disabled here, so the trigger must do nothing. If it worked, the preview would
    // be switched off unseen and missing when the side comes back.
    window->ui().atView_Preview->trigger();
    EXPECT_FALSE(window->ui().panePreviewParent->isHidden());
    window->ui().atView_NavPane->trigger();
    idleUpdater().updateNow();
    EXPECT_TRUE(window->ui().paneLeft->isVisible());
    EXPECT_TRUE(window->ui().panePreviewParent->isVisible());
    EXPECT_EQ(window->ui().paneLeft->width(), 240);
    EXPECT_TRUE(window->ui().atView_Preview->isEnabled());

    // The close button of the preview's title does what the Preview toggle does.
    const int height = window->ui().panePreviewParent->height();
    window->ui().btnEditor1->click();
    QApplication::processEvents();
    idleUpdater().updateNow();
    EXPECT_TRUE(window->ui().panePreviewParent->isHidden());
    EXPECT_FALSE(window->ui().splPreview->handle(1)->isVisible());
    EXPECT_FALSE(window->ui().atView_Preview->isChecked());
    window->ui().atView_Preview->trigger();
    EXPECT_TRUE(window->ui().panePreviewParent->isVisible());
    EXPECT_EQ(window->ui().panePreviewParent->height(), height);
}

TEST_F(MainShell, StatusBarGivesPanelZeroWhatTheFixedPanelsLeave)
{
    start();
    QStatusBar *bar = window->statusBar();
    EXPECT_EQ(window->ui().StatusPanels[1]->width(), 75);
    EXPECT_EQ(window->ui().StatusPanels[2]->width(), 75);
    EXPECT_EQ(window->ui().StatusPanels[1]->alignment(), Qt::AlignCenter);
    // Panel 0 gets the bar's width less the two fixed panels: 400 - 75 - 75 = 250.
    bar->resize(400, bar->height());
    EXPECT_EQ(window->ui().StatusPanels[0]->maximumWidth(), 250);
    // At 150 the fixed panels take the whole width and nothing is left. The limit then stays at
    // 250 from the resize before and does not become 0.
    bar->resize(150, bar->height());
    EXPECT_EQ(window->ui().StatusPanels[0]->maximumWidth(), 250);
    // One pixel more leaves 151 - 150 = 1, the smallest width that is applied. The two calls
    // together pin the border of the rule.
    bar->resize(151, bar->height());
    EXPECT_EQ(window->ui().StatusPanels[0]->maximumWidth(), 1);
}

TEST_F(MainShell, LaunchersFollowTheProgramFolderAndToolsStartCompanions)
{
    struct Case {
        const char *fault;
        std::vector<std::string> files;
        std::vector<const char *> shown;
        std::vector<std::string> started; // by F4, F6 and F7
    };
    // F4 and F6 both start Convertor, with -o and -sc, and F7 starts Netpick. So the first case
    // expects two starts from three keys, and Explorer adds a launcher in the second case but no
    // start.
    const Case cases[] = {
        {"only Convertor beside Librarian must show only its launcher", {"Librarian", "Convertor"},
         {"atProduct_Convertor"}, {"Convertor -o", "Convertor -sc"}},
        {"every companion must show its launcher", {"Librarian", "Convertor", "Netpick", "Explorer"},
         {"atProduct_Explorer", "atProduct_Convertor", "atProduct_Netpick"}, {"Convertor -o", "Convertor -sc", "Netpick"}},
        {"no companion must start nothing", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The folder is emptied for each case, since a program left by the case before would show
        // its launcher again. It is made anew at once because program() writes straight into it.
        fs::remove_all(programs.path());
        fs::create_directories(programs.path());
        for (const std::string &file : c.files)
            program(file);
        starts.started.clear();
        start();
        std::vector<std::string> shown;
        // The entries are read from the menu itself, so their order counts as well as their
        // presence.
        for (const QAction *item : window->Menu("mfTools")->actions()) {
            if (item->isVisible() && item->objectName().startsWith("atProduct_"))
                shown.push_back(item->objectName().toStdString());
        }
        EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end()));
        for (Qt::Key key : {Qt::Key_F4, Qt::Key_F6, Qt::Key_F7})
            QTest::keyClick(window.get(), key);
        EXPECT_EQ(starts.started, c.started);
        finish();
    }

    // A file that cannot be run is no launcher.
    test::writeFile(programs.file("Netpick"), "not a program");
    // The file exists under the right name but has read and write rights only, which separates "is
    // there" from "can be run".
    fs::permissions(programs.file("Netpick"), fs::perms::owner_read | fs::perms::owner_write);
    start();
    EXPECT_FALSE(window->ui().atProduct_Netpick->isVisible());
    starts.started.clear();
    // Triggers the action directly, past the menu that hides it: a hidden launcher must not start
    // its file by any other way either.
    window->ui().atProduct_Netpick->trigger();
    EXPECT_TRUE(starts.started.empty());
}

TEST_F(MainShell, ACompanionThatCannotBeStartedIsReported)
{
    program("Librarian");
    program("Explorer");
    start();
    // Explorer's file goes after the window showed its launcher; Convertor and Netpick were never there.
    fs::remove(programs.file("Explorer"));
    // Keys are pressed although neither companion exists. Tool commands stay available without
    // their program and report the failure, where a launcher would simply be hidden.
    for (Qt::Key key : {Qt::Key_F4, Qt::Key_F6, Qt::Key_F7})
        QTest::keyClick(window.get(), key);
    window->ui().atProduct_Explorer->trigger();
    EXPECT_TRUE(starts.started.empty());
    // Builds the expected message with the full path in the program folder, so the test also pins
    // where the program was looked for.
    const auto failed = [&](const char *name) { return "Create process [" + q(programs.file(name)) + "] failed"; };
    EXPECT_TRUE(hook.allMessagesOf(MessageKind::Error));
    // The order is that of the commands: F4 and F6 each miss Convertor, F7 misses Netpick, and the
    // launcher comes last.
    EXPECT_EQ(messages(),
              (std::vector<QString>{failed("Convertor"), failed("Convertor"), failed("Netpick"), failed("Explorer")}));
}

TEST_F(MainShell, ExtractFromFilesAddsEveryChosenFilesIcons)
{
    // Libraries of different sizes, 3 and 2 icons, give a sum of 5 that neither file reaches
    // alone, so a command that took just one of the chosen files would be seen.
    test::writeSolidLibrary(dir.file("a.icl"), 3);
    test::writeSolidLibrary(dir.file("b.icl"), 2);
    start();
    // The answer is queued before the key is pressed, because the command asks for its files while
    // the key click is still being handled.
    hook.fileAnswers = {FileAnswer{{QString::fromStdString(dir.file("a.icl")), QString::fromStdString(dir.file("b.icl"))}, 0}};
    QTest::keyClick(window.get(), Qt::Key_F3);
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(hook.fileRequests[0].caption, "Extract icons from files");
    // Every importer of the registry: the libraries and the image formats alike.
    EXPECT_TRUE(hook.fileRequests[0].filter.contains("Icon Library (*.ICL,*.DLL,*.EXE)"));
    EXPECT_TRUE(hook.fileRequests[0].filter.contains("Portable Network Graphics (*.PNG)"));
    EXPECT_EQ(window->Library().Count(), 5);
    // The library and the view's model are counted separately: icons that were added but not shown
    // would pass the first check and fail this one.
    EXPECT_EQ(window->MainModel().Count(), 5);
    EXPECT_TRUE(window->IsModified());

    // Cancel adds nothing.
    hook.fileAnswers = {FileAnswer{}};
    window->ui().atTool_Files->trigger();
    EXPECT_EQ(window->Library().Count(), 5);
}

TEST_F(MainShell, F5ExtractsTheIconsOfAFolderAndItsSubFolders)
{
    const std::string folder = dir.file("icons");
    fs::create_directories(folder + "/sub");
    ASSERT_TRUE(test::solidIcon(QColor(255, 0, 0), "top")->SaveToIco(folder + "/top.ico"));
    ASSERT_TRUE(test::solidIcon(QColor(0, 0, 255), "deep")->SaveToIco(folder + "/sub/deep.ico"));
    // Fixes the state of the sub-folder box before the dialog opens. The click on ckSub below
    // flips it, so from an unknown state it might just as well switch the sub-folders off.
    Config().SetBool("SearchFolder", "IncludeSub", false);
    start();
    QString line;
    // A modal dialog blocks the command that opens it, so its handler is registered beforehand.
    // The progress window opens from within the first dialog, hence the second handler inside the
    // first, set just before btnSearch is clicked.
    test::onNextModal([&](QWidget *modal) {
        auto *pick = qobject_cast<TfrmSearchFolder *>(modal);
        ASSERT_NE(pick, nullptr);
        pick->combFolder->setEditText(QString::fromStdString(folder));
        pick->ckSub->click();
        test::onNextModal(
            [&](QWidget *progress) {
                auto *search = qobject_cast<TfrmSearch *>(progress);
                ASSERT_NE(search, nullptr);
                // The search goes on while the progress window is open, and its label tells when
                // it has ended. Closing it earlier would cut the search short and make the count
                // depend on timing.
                EXPECT_TRUE(test::waitUntil([&] { return search->lbPath->text().contains("finished"); }, 120000));
                line = search->lbPath->text();
                search->btnCancel->click();
            },
            120000);
        pick->btnSearch->click();
    });
    QTest::keyClick(window.get(), Qt::Key_F5);
    EXPECT_EQ(line, "Extract icons finished, find 2 icons");
    // Gathered in a set, so the test does not depend on whether the folder or its sub-folder is
    // read first.
    std::set<std::string> names;
    for (int i = 0; i < window->Library().Count(); ++i)
        names.insert(window->Library().Icon(i)->Name());
    EXPECT_EQ(names, (std::set<std::string>{"top", "deep"}));
    EXPECT_EQ(window->MainModel().Count(), 2);
    update();
    EXPECT_EQ(status(1), "2 icons");
    EXPECT_TRUE(window->IsModified());
}

TEST_F(MainShell, AddFilesAndAddIconLibrariesListWhatTheUserAdds)
{
    // The window has to exist before the table, because the cases hold pointers to its actions.
    start();
    struct Case {
        const char *entry;
        QAction *action;
        std::string library;
    };
    const Case cases[] = {
        {"File > Add Files", window->ui().atFile_ImpFiles, dir.file("in/files.icl")},
        {"Download > Add Icon Libraries", window->ui().atDown_Import, dir.file("in/download.icl")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        fs::create_directories(dir.file("in"));
        test::writeSolidLibrary(c.library, 2);
        // Requests and messages pile up in the hook over both cases. Without clearing them the
        // second case would find two requests and the first case's message.
        hook.fileRequests.clear();
        hook.messages.clear();
        hook.fileAnswers = {FileAnswer{{QString::fromStdString(c.library)}, 0}};
        // The checks on the dialog run inside the handler. If no dialog opened they would be
        // skipped in silence, so the flag proves that the handler ran.
        bool shown = false;
        test::onNextModal(
            [&](QWidget *modal) {
                auto *form = qobject_cast<TfrmAddLib *>(modal);
                ASSERT_NE(form, nullptr);
                shown = true;
                // The dialog works on the chosen files after it has opened; its list can be
                // counted and the Add button pressed once that is over.
                ASSERT_TRUE(test::waitUntil([&] { return !form->isBusy(); }, 120000));
                EXPECT_EQ(form->listvLib->topLevelItemCount(), 1);
                // Without copying, the library is listed under the path it was chosen from, which
                // is the path looked up at the end of the case.
                form->ckCopy->setChecked(false);
                form->btnAdd->click();
            },
            120000);
        c.action->trigger();
        EXPECT_TRUE(shown);
        ASSERT_EQ(hook.fileRequests.size(), 1u);
        EXPECT_EQ(hook.fileRequests[0].caption, "Add icon libraries");
        EXPECT_EQ(messages(), std::vector<QString>{"1 icon libraries has succeeded add"});
        EXPECT_NE(listed(QString::fromStdString(c.library)), nullptr) << "the library joins the Libraries pane";
    }
}

TEST_F(MainShell, BySearchComputerFindsAndListsLibraries)
{
    const std::string disk = dir.file("disk");
    fs::create_directories(disk + "/deep");
    // The library lies one level below the folder that is searched, so it is found only if the
    // ckSub box set below takes effect.
    test::writeSolidLibrary(disk + "/deep/found.icl", 2);
    start();
    QString ended;
    test::onNextModal(
        [&](QWidget *modal) {
            auto *finder = qobject_cast<TfrmSearchICL *>(modal);
            ASSERT_NE(finder, nullptr);
            finder->editFolder->setText(QString::fromStdString(disk));
            finder->combFolder->setCurrentIndex(0);
            finder->ckSub->setChecked(true);
            ASSERT_TRUE(finder->btnSearch->isEnabled());
            finder->btnSearch->click();
            EXPECT_TRUE(test::waitUntil([&] { return !finder->Running(); }, 120000));
            // Read while the dialog is still open and the search has just ended. The guard gives
            // an empty text when there was no message, which then fails the comparison instead of
            // reading from an empty list.
            ended = hook.messages.empty() ? QString() : hook.messages.back().text;
            finder->btnCancel->click();
        },
        120000);
    window->ui().atFile_ImpHardDisk->trigger();
    EXPECT_EQ(ended, "Find 1 icon libraries, 0 libraries already in folder, add 1 libraries");
    EXPECT_NE(listed(QString::fromStdString(disk + "/deep/found.icl")), nullptr);
}

TEST_F(MainShell, LinksOpenOnlyWhatTheyMayOpen)
{
    // The mail link: one blank between the words of its subject, and a "%" of a translation as "=".
    start();
    window->ui().atHelp_SendEmail->trigger();
    ASSERT_EQ(urls.started.size(), 1u);
    EXPECT_EQ(urls.started[0], "mailto:support@zelicon.example?subject=About%20ZelIcon%20Pro%205");
    finish();

    // Each entry tries another way to bend a link: a "%" in the subject's texts and in the mail
    // address, a file and a script address in place of web pages, and a help path that climbs out
    // of the program folder.
    language("[Strings]\nAbout=100% Info\n[Copyright]\nZelIcon Pro=Zel%Icon\n"
             "[URLs]\nsupport@zelicon.example=help%desk@zelicon.example\n"
             "https://www.zelicon.example/=file:///etc/passwd\n"
             "https://www.zelicon.example/libraries/=javascript:x\n"
             "brill35.chm::/index.htm=../brill35.chm::/index.htm\n");
    urls.started.clear();
    start();
    window->ui().atHelp_SendEmail->trigger();
    window->ui().atHelp_Home->trigger();
    window->ui().atDown_ZelSoft->trigger();
    window->ui().atHelp_Help->trigger();
    // One start for four commands: the home page, the download page and the help are refused. In
    // the mail link "100% Info" becomes "100=%20Info", "Zel%Icon" becomes "Zel=Icon" and
    // "help%desk" becomes "help=desk", so the "%" signs left are those of the encoded blanks.
    EXPECT_EQ(urls.started, std::vector<std::string>{"mailto:help=desk@zelicon.example?subject=100=%20Info%20Zel=Icon%205"});
    finish();

    // The help file is the program folder's, whatever the working folder; a missing one opens nothing.
    fs::remove_all(programs.file("Language"));
    urls.started.clear();
    start();
    window->ui().atHelp_Help->trigger();
    EXPECT_TRUE(urls.started.empty());
    test::writeFile(programs.file("brill35.chm"), "help");
    const QString before = QDir::currentPath();
    // The working folder is moved away from the program folder, so a path resolved against it
    // would miss the file. It is put back right after the command, because it belongs to the whole
    // process and other tests.
    QDir::setCurrent(QString::fromStdString(dir.path()));
    window->ui().atHelp_Help->trigger();
    QDir::setCurrent(before);
    EXPECT_EQ(urls.started, std::vector<std::string>{programs.file("brill35.chm")});

    urls.started.clear();
    window->ui().atHelp_Home->trigger();
    window->ui().atDown_ZelSoft->trigger();
    EXPECT_EQ(urls.started, (std::vector<std::string>{"https://www.zelicon.example/", "https://www.zelicon.example/libraries/"}));
}

TEST_F(MainShell, LayoutFileKeepsTheBarsAndADamagedOneGivesTheBuiltInLayout)
{
    start();
    EXPECT_TRUE(window->ui().tbView->isVisible());
    window->ui().tbView->hide();
    finish();
    const std::string layout = dir.file("Librarian.ini");
    ASSERT_TRUE(fs::exists(layout));
    // The name the window works out for its layout file must be the file that closing has just
    // written.
    EXPECT_EQ(TfrmMain::LayoutFileName().toStdString(), layout);
    start();
    EXPECT_TRUE(window->ui().tbView->isHidden());
    EXPECT_TRUE(window->ui().tbStand->isVisible());
    finish();

    // Three stages of damage: text that is not base64, valid base64 whose content is no window
    // state, and bytes that are not even a proper settings file. The last begins with a zero byte,
    // so its length of 17 is given; without it the string would end before its first character.
    const std::string damaged[] = {
        "[frmMain]\nState=@@@ not base64 @@@\n",
        "[frmMain]\nState=" + QByteArray("no window state at all").toBase64().toStdString() + "\n",
        std::string("\0\xff\xfe[frmMain\nState", 17),
    };
    for (const std::string &text : damaged) {
        // Written after the previous window has closed and before the next one starts, since
        // finish() writes the layout file anew and would replace the damage.
        test::writeFile(layout, text);
        start();
        for (QToolBar *toolBar : {window->ui().tbStand, window->ui().tbView, window->ui().tbExtractExport}) {
            // Asks for the toolbar's own state, so a toolbar that a half-read layout had switched
            // off is noticed.
            EXPECT_FALSE(toolBar->isHidden()) << toolBar->objectName().toStdString();
            EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
        }
        finish();
    }
}

TEST_F(MainShell, ALayoutThatPutsAToolbarOutOfReachIsNotRestored)
{
    // The window's own layout file, written while a toolbar floated where no screen shows it.
    start();
    // A toolbar counts as floating when it is a window of its own, so these flags bring about what
    // dragging it out of its row does.
    window->ui().tbView->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window->ui().tbView->setGeometry(-30000, -30000, 200, 40);
    // Changing the window flags hides a widget, so it has to be shown again; otherwise the layout
    // would record a hidden toolbar and not one out of reach.
    window->ui().tbView->show();
    ASSERT_TRUE(window->ui().tbView->isFloating());
    finish();
    start();
    for (QToolBar *toolBar : {window->ui().tbStand, window->ui().tbView, window->ui().tbExtractExport}) {
        EXPECT_FALSE(toolBar->isFloating()) << toolBar->objectName().toStdString();
        EXPECT_FALSE(toolBar->isHidden()) << toolBar->objectName().toStdString();
        EXPECT_EQ(window->toolBarArea(toolBar), Qt::TopToolBarArea);
    }
}

TEST_F(MainShell, EveryLayoutTheWindowWritesIsRestoredAsItWas)
{
    // A file of its own, apart from the Librarian.ini that the window reads and writes itself, so
    // that saving and restoring are exercised here by direct calls.
    const std::string layout = dir.file("Layout.ini");
    const std::pair<const char *, std::function<void(TfrmMain &)>> arrangements[] = {
        {"as built", [](TfrmMain &) {}},
        {"one hidden", [](TfrmMain &w) { w.ui().tbView->hide(); }},
        {"all hidden", [](TfrmMain &w) { w.ui().tbStand->hide(), w.ui().tbView->hide(), w.ui().tbExtractExport->hide(); }},
        {"left and right", [](TfrmMain &w) {
             w.addToolBar(Qt::LeftToolBarArea, w.ui().tbView);
             w.addToolBar(Qt::RightToolBarArea, w.ui().tbExtractExport);
         }},
        {"three lines at the bottom", [](TfrmMain &w) {
             w.addToolBar(Qt::BottomToolBarArea, w.ui().tbStand);
             // The breaks put each toolbar on a line of its own, so the saved state has several
             // lines and the bounds check must step through more than one.
             w.addToolBarBreak(Qt::BottomToolBarArea);
             w.addToolBar(Qt::BottomToolBarArea, w.ui().tbView);
             w.addToolBarBreak(Qt::BottomToolBarArea);
             w.addToolBar(Qt::BottomToolBarArea, w.ui().tbExtractExport);
         }},
        {"floating", [](TfrmMain &w) {
             w.ui().tbView->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
             w.ui().tbView->setGeometry(100, 120, 300, 40);
             w.ui().tbView->show();
         }},
        {"floating and hidden", [](TfrmMain &w) {
             w.ui().tbExtractExport->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
             w.ui().tbExtractExport->setGeometry(200, 220, 300, 40);
             // Not shown after the change of flags, unlike the case before, so the state holds a
             // floating place for a toolbar that is switched off.
             w.ui().tbExtractExport->hide();
         }},
    };
    for (const auto &[name, arrange] : arrangements) {
        start();
        // The state right after start(), before this round's arrangement. It serves as the place
        // to go back to, so that the restore further down has something to change.
        const QByteArray designed = window->saveState(kMainLayoutVersion);
        arrange(*window);
        // Lets pending layout work finish, since saveState() records positions and sizes that
        // would otherwise still move.
        QCoreApplication::processEvents();
        const QByteArray arranged = window->saveState(kMainLayoutVersion);
        // The counterpart of the test with damaged states below: the bounds check must not turn
        // down anything the window itself can write.
        EXPECT_TRUE(windowStateInBounds(arranged)) << name;
        ASSERT_TRUE(saveWindowLayout(*window, layout, kMainLayoutVersion)) << name;
        // Takes the arrangement back first. Without this step the window would already look as
        // expected, and a restore that did nothing would pass.
        ASSERT_TRUE(window->restoreState(designed, kMainLayoutVersion)) << name;
        EXPECT_TRUE(restoreWindowLayout(*window, layout, kMainLayoutVersion)) << name;
        // Compares the complete states byte for byte. They are turned to hex so that a failure
        // prints readable text.
        EXPECT_EQ(window->saveState(kMainLayoutVersion).toHex().toStdString(), arranged.toHex().toStdString()) << name;
        finish();
    }
}

TEST_F(MainShell, ALayoutWhoseCountsRunPastItsEndIsRefusedAtOnce)
{
    // The window state as written, then damaged: the counts the window would loop over for minutes.
    start();
    const QByteArray designed = window->saveState(kMainLayoutVersion);
    // Returns a copy of the good state with as many bytes overwritten as are given, so the length
    // stays the same and each case differs from a valid state in one place.
    const auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray state = designed;
        return state.replace(at, bytes.size(), bytes);
    };
    // The search starts at 8, behind the four bytes of the version marker and the four of the
    // version number. From the byte found, the line count is at +1, the first line's toolbar count
    // at +9 and the length of its first name at +13.
    const qsizetype toolBars = designed.indexOf(char(0xfc), 8);  // the toolbar section after the docks'
    // indexOf() gives -1 when the byte is missing, and the patches would then land in the wrong
    // place and test something else.
    ASSERT_GT(toolBars, 0);
    const struct {
        const char *name;
        QByteArray state;
    } damaged[] = {
        // Found by fuzzing: states of the toolbars' arrangement with a few bytes changed, one to a line of
        // 0x7f000001 toolbars, one to 0x50d00001 lines.
        {"toolbars past the end, fuzzed",
         QByteArray::fromBase64("AAAA/wAAAAH9AAAAAAAAAwEAAAF8AAAA/wAAAAQAAAAIAAAACPwAAAACAAAAAH8AAAEAAAAMAHQAYgBWAGkAZQB3AwAAAAD/////"
                                "AAAAAAAAAAAAAAACAAAAAgAAAA4AdABiAFMAdABhAG4AZAEAAAAx/////wAAAAAAAAAAAAAAHgB0AGIARQB4AHQAcgBhAGMA"
                                "dABFAHgAcABvAHIAdAEAAAAA/////wAAAAAAAAAA")},
        {"lines past the end, fuzzed",
         QByteArray::fromBase64("AAAA/wAAAAH9AAAAAAAAAuMAAAF8AAAABAAAAAQAAAAIAAAACPxQ0AABAAAAAAAAAIgAAAAOAHQAYgBTAHQAYQBuAGQDAAAAAP//"
                                "//8AAAAAAAAAAAAAAAwAdABiAFYAaQBlAHcgAAAAAP///2QAAAAAAAAAAAAAAHAAdABiAEUAeAB0AHIAYQBjAHQARQB4AHCS"
                                "bwByAHQDAAAAAP////8AAAAAAAAAAA==")},
        {"lines past the end", patched(toolBars + 1, QByteArray::fromHex("7fffffff"))},
        {"toolbars past the end", patched(toolBars + 9, QByteArray::fromHex("7fffff00"))},
        {"a negative line count", patched(toolBars + 1, QByteArray::fromHex("ffffffff"))},
        {"docked areas past the end", patched(8, QByteArray::fromHex("fd7fffffff"))},
        {"a name past the end", patched(toolBars + 13, QByteArray::fromHex("7ffffffe"))},
        {"cut short", designed.left(designed.size() - 3)},
        {"no version marker", patched(0, QByteArray::fromHex("000000fe"))},
        {"an unknown section", designed + QByteArray::fromHex("07")},
    };
    const std::string layout = dir.file("Layout.ini");
    for (const auto &[name, state] : damaged) {
        // Checked on the bytes alone first, then through the file. The first call shows that the
        // bounds check itself refuses the state, and the second that restoreWindowLayout() acts on
        // such a refusal.
        EXPECT_FALSE(windowStateInBounds(state)) << name;
        test::writeFile(layout, "[frmMain]\nState=" + state.toBase64().toStdString() + "\n");
        EXPECT_FALSE(restoreWindowLayout(*window, layout, kMainLayoutVersion)) << name;
        // A refused layout must leave the window untouched, not half changed. It is also what lets
        // one window serve for all the cases.
        EXPECT_EQ(window->saveState(kMainLayoutVersion), designed) << name;
    }
}

} // namespace
} // namespace zelicon::librarian
