// The main window as the running instance: the test process holds Librarian's lock and serves its
// hand-overs through the delivery gate, as the program does; build/bin/Librarian runs as the second
// instance, and the hand-over test program sends pokes as Explorer does.
//
// Waits spin the event loop with test::waitUntil, never QTest::qWait: a wait inside a handler (a question,
// a job dialog) must not run deferred deletes, or a finished conversation's socket would be freed while
// its own read is still on the stack, which no real dialog loop does.

#include "librarian/mainwindow/fMain.h"

#include "librarian/dialogs/fExtractPathing.h"
#include "librarian/panes/fIconSearchOpt.h"
#include "librarian/panes/fLibs.h"

#include "core/config/uConf.h"
#include "core/formats/uIconIO.h"
#include "core/app/HandoverGate.h"
#include "core/app/IdleUpdater.h"
#include "platform/HandoverServer.h"
#include "platform/InstanceLock.h"
#include "platform/NativePath.h"

#include "MainWindowLibraries.h"
#include "ScopedOverrides.h"
#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogHook;

QString q(const std::string &text) { return QString::fromStdString(text); }

// CF_TEXT lines as the test program takes them on its command line (\r \n \0 escaped).
std::string escapedLines(const std::vector<std::string> &lines)
{
    std::string data;
    for (const std::string &line : lines)
        data += line + "\\r\\n";
    return data + "\\0";
}

class RunningInstance : public ::testing::Test {
protected:
    test::ScratchFolder dir;
    test::ScopedEnv home{"ZELICON_HOME", dir.path().c_str()};
    std::string runtime = dir.file("run");
    std::optional<test::ScopedEnv> runtimeEnv;
    ScriptedDialogHook hook;
    ScopedDialogHook install{hook};
    InstanceLock lock;
    std::unique_ptr<HandoverServer> server;
    std::unique_ptr<HandoverGate> gate;
    std::unique_ptr<TfrmMain> window;
    QString a;

    void SetUp() override
    {
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        runtimeEnv.emplace("XDG_RUNTIME_DIR", runtime.c_str());
        lock = InstanceLock::acquire("Mutex_Tolvane_Brightmark");
        ASSERT_TRUE(lock.isHeld()) << lock.error();
        server = std::make_unique<HandoverServer>(QStringLiteral("Librarian"), QStringList{QStringLiteral("ddeServer")});
        gate = std::make_unique<HandoverGate>();
        gate->pollIntervalMs = 10;
        gate->attach(*server);
        ASSERT_TRUE(server->listen()) << server->lastError().toStdString();
        for (int i = 0; i < 4; ++i)
            Config().SetString("Librarian_Recent", "FileName" + std::to_string(i), "");
        a = library("a.icl");
        window = std::make_unique<TfrmMain>(QStringList{a});
        window->serveHandovers(*gate);
        window->show();
        ASSERT_TRUE(loaded());
    }
    void TearDown() override
    {
        hook.onMessage = nullptr;
        hook.buttonAnswers = {DialogButton::No};
        if (window)
            window->close();
        window.reset();
    }
    QString library(const std::string &name, int count = 3)
    {
        test::writeSolidLibrary(dir.file(name), count);
        return q(dir.file(name));
    }
    void modify() { window->MainModel().SetCaption(0, QStringLiteral("Changed")); }
    // Whether the read an open began has ended within the ceiling.
    bool loaded() { return test::waitUntil([this] { return !window->IsLoading(); }, 120000); }

    // Runs a program to its end while the event loop serves the hand-over; its exit code, -1 when it did
    // not end.
    int run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted(test::kEventWaitMs))
            return -1;
        const bool ended = test::waitUntil([&] { return process.state() == QProcess::NotRunning; });
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    int second(const QStringList &arguments)
    {
        return run(QStringLiteral(ZELICON_PROGRAM_DIR "/Librarian"), arguments);
    }
    void send(const std::string &kind, const std::vector<std::string> &lines)
    {
        QStringList arguments = {"--peer-send", q(server->socketPath()), "Librarian", "ddeServer", q(kind)};
        if (kind == "poke")
            arguments << "ddeServerItem";
        arguments << q(escapedLines(lines));
        ASSERT_EQ(run(QStringLiteral(HANDOVER_PEER), arguments), 0);
    }
    // The next job dialog (folder extraction, library search) is closed once its job has finished, as
    // the user does.
    void closeJobDialogWhenDone()
    {
        test::onNextModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmSearch *>(modal);
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(test::waitUntil([dialog] { return !dialog->Running(); }));
            dialog->btnCancel->click();
        });
    }
    // Lets the gate deliver what arrived.
    void settle() { test::waitUntil([] { return false; }, 150); }
};

TEST_F(RunningInstance, SecondInstanceHandsOverTwoLibrariesWithOneQuestion)
{
    const QString b = library("b.icl"), c = library("c.icl", 4);
    modify();
    hook.buttonAnswers = {DialogButton::No};
    EXPECT_EQ(second({b, c}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return window->LibraryPath() == c; }));
    EXPECT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(window->History(), (QStringList{a, b, c}));
}

TEST_F(RunningInstance, SecondInstanceHandsOverANameThatIsNotUtf8)
{
    // The second instance is started by a script, so that the name reaches it as its bytes; the path
    // comes as a folder box may give it, through "..".
    const std::string bad = dir.file("bad\xFFname.icl");
    test::writeSolidLibrary(bad, 2);
    fs::create_directories(dir.file("sub"));
    const std::string script = dir.file("second.sh");
    test::writeFile(script, "#!/bin/sh\nexec '" ZELICON_PROGRAM_DIR "/Librarian' '" + dir.file("sub/../bad\xFFname.icl") + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    EXPECT_EQ(run(q(script), {}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return window->LibraryPath() == pathFromNative(bad); }, test::kEventWaitMs));
    EXPECT_EQ(window->Library().Count(), 2);
    EXPECT_TRUE(hook.messages.empty()) << (hook.messages.empty() ? "" : hook.messages[0].text.toStdString());
}

TEST_F(RunningInstance, SecondInstanceWithoutArgumentsChangesNothing)
{
    EXPECT_EQ(second({}), 0);
    settle();
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_TRUE(hook.fileRequests.empty());
}

TEST_F(RunningInstance, EmptyArgumentShowsTheOpenDialog)
{
    EXPECT_EQ(second({QString()}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return hook.fileRequests.size() == 1; }));
    EXPECT_EQ(hook.fileRequests[0].caption, "Open files");
    EXPECT_EQ(window->LibraryPath(), a) << "the dialog was cancelled";
}

TEST_F(RunningInstance, PokesFillAnUntitledLibrary)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    const std::vector<std::string> icons = test::nsisIconFiles();
    const std::string folder = dir.file("poked");
    fs::create_directories(folder + "/sub");
    for (const std::string &icon : icons)
        fs::copy_file(icon, folder + "/sub/" + fs::path(icon).filename().string());
    TQVIconList expected;
    int total = 0;
    IconIO().ImportFiles(expected, icons, total);
    TQVIconList two;
    IconIO().ImportFiles(two, {icons[0], icons[1]}, total);

    struct Case {
        const char *fault;
        std::vector<std::string> lines;
        int icons;
        bool jobDialog; // several paths or a folder go through the extraction dialog
    };
    const Case cases[] = {
        {"a folder brings its sub-folders' icons", {folder}, expected.Count(), true},
        {"two icon files bring both", {icons[0], icons[1]}, two.Count(), true},
        {"a line naming nothing readable leaves an empty library", {dir.file("nothing-here")}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        window->Library().SetModified(false); // the previous case's icons are dropped without a question
        window->OpenFile(a);
        ASSERT_TRUE(loaded());
        ASSERT_EQ(window->LibraryPath(), a);
        if (c.jobDialog)
            closeJobDialogWhenDone();
        send("poke", c.lines);
        EXPECT_TRUE(test::waitUntil([&] { return window->LibraryPath().isEmpty() && window->Library().Count() == c.icons; }));
        settle();
        EXPECT_EQ(window->Library().Count(), c.icons);
        EXPECT_EQ(window->MainModel().Count(), c.icons);
        EXPECT_TRUE(hook.messages.empty());
    }
}

TEST_F(RunningInstance, SearchClosesTheDocumentAndShowsItsMatchesUntitled)
{
    const QString b = library("b.icl", 4);
    window->ui().frmLibs->AddLibrary(a, QStringLiteral("\\"));
    window->ui().frmLibs->AddLibrary(b, QStringLiteral("\\"));
    modify();
    hook.buttonAnswers = {DialogButton::No};
    window->ui().frmSearch->editKey->setText(QStringLiteral("Colour 2"));
    closeJobDialogWhenDone();
    window->ui().frmSearch->atSearchExecute();
    ASSERT_TRUE(test::waitUntil([&] { return window->Library().Count() == 2; }));
    EXPECT_EQ(hook.messages.size(), 1u) << "the modified library was asked about first";
    EXPECT_EQ(window->LibraryPath(), "");
    EXPECT_EQ(window->MainModel().Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(window->Library().Icon(i)->Name(), "Colour 2");
}

TEST_F(RunningInstance, CancelDropsThePoke)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    modify();
    hook.buttonAnswers = {DialogButton::Cancel};
    send("poke", {test::nsisIconFiles().at(0)});
    EXPECT_TRUE(test::waitUntil([&] { return hook.messages.size() == 1; }));
    settle();
    EXPECT_EQ(window->LibraryPath(), a);
    EXPECT_EQ(window->Library().Count(), 3);
    EXPECT_TRUE(window->IsModified());
}

// A poke closes the document and adds its files: one that came while a dropped file is still read would
// close the document before the drop's icons joined it.
TEST_F(RunningInstance, RequestsWaitWhileADroppedFileIsRead)
{
    EXPECT_FALSE(gate->isBlocked());
    window->ViewDropFiles({q(test::dataPath("qvgraph/wmf-dotted-fat-pen.wmf"))});
    EXPECT_TRUE(gate->isBlocked());
    ASSERT_TRUE(test::waitUntil([&] { return !window->isDocumentBusy(); }));
    EXPECT_FALSE(gate->isBlocked());
}

TEST_F(RunningInstance, RequestDuringAQuestionRunsAfterIt)
{
    const QString b = library("b.icl"), c = library("c.icl");
    modify();
    std::vector<QString> openWhenAsked;
    hook.onMessage = [&](const MessageRequest &) {
        if (!openWhenAsked.empty())
            return;
        send("execute", {c.toStdString()});
        EXPECT_TRUE(test::waitUntil([&] { return gate->heldCount() == 1; })) << "held while the question is open";
        openWhenAsked.push_back(window->LibraryPath());
    };
    hook.buttonAnswers = {DialogButton::No};
    send("execute", {b.toStdString()});
    EXPECT_TRUE(test::waitUntil([&] { return window->LibraryPath() == c; }));
    EXPECT_EQ(openWhenAsked, std::vector<QString>{a});
    EXPECT_EQ(window->History(), (QStringList{a, b, c}));
}

} // namespace
} // namespace zelicon::librarian
