#pragma once
// The main window's offscreen test fixture: a window over a scratch data folder, with the scripted dialog
// hook installed and no recent files or window settings left from another test (the configuration lives
// as long as the process, and each closed window writes its settings into it).

#include "librarian/mainwindow/fMain.h"

#include "librarian/document/DocumentRules.h"
#include "librarian/panes/LibraryTreeModel.h"
#include "librarian/panes/fLibs.h"

#include "core/config/uConf.h"
#include "core/app/IdleUpdater.h"

#include "MainWindowLibraries.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace zelicon::librarian {

inline QString q(const std::string &text) { return QString::fromStdString(text); }

class MainWindow : public ::testing::Test {
protected:
    test::ScratchFolder dir;
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    test::ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    std::unique_ptr<TfrmMain> window;

    void SetUp() override
    {
        std::filesystem::create_directories(dir.file("Library"));
        for (int i = 0; i < kMaxRecentFiles; ++i)
            Config().SetString("Librarian_Recent", "FileName" + std::to_string(i), "");
        Config().SetString("General", "Language", "");
        Config().SetBool("Librarian_MainForm", "NavigatePane", true);
        Config().SetInt("Librarian_MainForm", "LibListWidth", 210);
        Config().SetBool("Librarian_MainForm", "PreviewPane", true);
        Config().SetInt("Librarian_MainForm", "PreviewPane_Height", 190);
        // One picture per icon, as the tests' pictures and counts assume: the Windows mode.
        Config().SetInt("IconView", "ViewMode", TVNIconList2::kWindowsMode);
        Config().SetInt("IconView", "BackColor", 0xFFFFFF);
    }
    void TearDown() override
    {
        if (window) {
            hook.buttonAnswers = {DialogButton::No};
            window->close();
        }
    }
    void start(const QStringList &arguments = {})
    {
        window = std::make_unique<TfrmMain>(arguments);
        window->show();
        waitForLoad();
    }
    void update() { idleUpdater().updateNow(); }
    // Waits until the read an open began has ended and its document is shown.
    void waitForLoad()
    {
        EXPECT_TRUE(test::waitUntil([this] { return !window->IsLoading(); }, 120000)) << "the read did not end";
        update();
    }
    // Opens `path` (blank: through the Open dialog) and waits for its read.
    void open(const QString &path)
    {
        window->OpenFile(path);
        waitForLoad();
    }
    // A library of `count` solid icons in the scratch folder.
    QString library(const std::string &name, int count = 3)
    {
        const std::string path = dir.file(name);
        test::writeSolidLibrary(path, count);
        return q(path);
    }
    QString status(int panel) const { return window->ui().StatusPanels[panel]->text(); }
    std::vector<QString> messages() const { return hook.messageTexts(); }
    const TLibListItem *listed(const QString &path) const { return window->ui().frmLibs->FindLibrary(path); }
    // Lists `path` in the Libraries tree's top folder and picks it there; its node.
    const LibraryNode *pickListed(const QString &path)
    {
        window->ui().frmLibs->AddLibrary(path, QStringLiteral("\\"));
        const LibraryNode *node = window->ui().frmLibs->LibraryItems().FindLibraryNode(path.toStdString());
        if (node)
            pick(node);
        return node;
    }
    // Makes `node` the tree's one selected node, as a click on it does.
    void pick(const LibraryNode *node)
    {
        window->ui().frmLibs->treevLib->selectionModel()->setCurrentIndex(window->ui().frmLibs->model()->indexOf(node),
                                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

} // namespace zelicon::librarian
