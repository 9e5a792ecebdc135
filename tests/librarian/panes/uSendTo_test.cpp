// The send-to targets: mail through the real xdg-email to a stand-in mail program, desktop links and
// copies into the documents folder below a scratch home.

#include "librarian/panes/uSendTo.h"

#include "base/FolderWalk.h"
#include "core/ui/Product.h"
#include "platform/DesktopLink.h"

#include "ScratchHome.h"
#include "ScriptedDialogHook.h"
#include "StandInMailer.h"

#include <QFileInfo>

#include <filesystem>
#include <sys/stat.h>

namespace zelicon::librarian {
namespace {

using test::ScriptedDialogHook;

// Calls Send() on a target directly, with no queue or worker, and checks the return value,
// ErrorText() and what reached the mail program or the disk. A false return comes with a short
// text, while a user who declines to overwrite gets true and an empty text. The surroundings a
// target depends on, such as the home folders, PATH, the mail program or the dialog hook, are
// replaced before Send() runs. The string below is the exact question expected when the documents
// folder already holds the name.
const QString kOverwrite = "The destination file already exists. Do you want to overwrite it?";

// A library file "Games.icl" in a folder of its own.
class Library {
public:
    // Writes into m_folder, which is built before this body runs. The copy tests look for this
    // fixed text at the destination.
    Library() { test::writeFile(path().toStdString(), "library bytes"); }
    QString path() const { return QString::fromStdString(m_folder.file("Games.icl")); }

private:
    test::ScratchFolder m_folder;
};

TEST(SendToMail, NewMessageWithTheLibraryAttached)
{
    ZELICON_REQUIRE_TOOL("xdg-email");
    const Library library;
    struct Case {
        const char *fault;
        std::function<std::unique_ptr<TSendTo>()> make;
        int status;
        QString recipient;
        bool sent;
    };
    const Case cases[] = {
        {"the user picks the recipients", [] { return std::make_unique<TSendTo_Email>(); }, 0, "", true},
        {"the release mail goes to the maker", [] { return std::make_unique<TSendTo_Glyphscout>(); }, 0,
         kSupportMailAddress, true},
        {"a failing mail program", [] { return std::make_unique<TSendTo_Email>(); }, 1, "", false},
    };
    // A new target for each case, so an error text cannot carry over. Status 1 makes the mail
    // program fail after it has taken the message, which is why one mail is expected there too
    // although Send() returns false.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::StandInMailer mailer(c.status);
        const std::unique_ptr<TSendTo> target = c.make();
        EXPECT_EQ(target->Send(library.path(), "Games"), c.sent);
        EXPECT_EQ(target->ErrorText(), c.sent ? "" : "MAPI failed");
        const std::vector<test::ReceivedMail> mails = mailer.received();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].recipient(), c.recipient);
        EXPECT_EQ(mails[0].field("subject"), "Icon library: Games");
        // The title comes from the name given to Send() and the file name from the path, hence
        // Games and Games.icl.
        EXPECT_EQ(mails[0].field("body"), "Icon library: Games    File name: Games.icl");
        EXPECT_EQ(mails[0].field("attach"), library.path());
    }
}

TEST(SendToMail, NoMailProgramStarterIsAFailure)
{
    const Library library;
    // With no usable folder to search, xdg-email cannot be started. The outcome is the same as for
    // a mail program that fails: false and the same text.
    test::ScopedEnv noPath("PATH", "/nonexistent");
    TSendTo_Email target;
    EXPECT_FALSE(target.Send(library.path(), "Games"));
    EXPECT_EQ(target.ErrorText(), "MAPI failed");
}

TEST(SendToDesktop, TwiceLeavesOneLink)
{
    const Library library;
    test::ScratchHome home;
    // The second send meets the link left by the first and must still succeed. A second link under
    // another name, or a leftover file, would break the count of 1 below.
    for (int i = 0; i < 2; ++i) {
        TSendTo_DesktopShortcut target;
        EXPECT_TRUE(target.Send(library.path(), "Games"));
        EXPECT_EQ(target.ErrorText(), "");
    }
    const std::vector<FolderEntry> files = listFolder(home.desktop());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "Shortcut to Games.desktop");
    // The whole file is compared, so the order of the lines and the final line break matter. The
    // path goes in as an encoded file URL.
    EXPECT_EQ(test::readFile(files[0].path), "[Desktop Entry]\nType=Link\nName=Shortcut to Games\nURL="
                                                 + QUrl::fromLocalFile(library.path()).toEncoded().toStdString() + "\n");
}

TEST(SendToDesktop, LinkIsAcceptedByDesktopFileValidate)
{
    ZELICON_REQUIRE_TOOL("desktop-file-validate");
    const Library library;
    test::ScratchHome home;
    TSendTo_DesktopShortcut target;
    ASSERT_TRUE(target.Send(library.path(), "Games"));
    const test::ToolResult result = test::runTool("desktop-file-validate", {home.desktop() + "/Shortcut to Games.desktop"});
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
}

TEST(SendToDesktop, MissingDesktopOrDocumentsFolder)
{
    test::ScratchFolder library;
    // A unique name, so that a copy at "/" would be seen.
    const QString file = QString::fromStdString(library.file("zelicon-send-to-test.icl"));
    test::writeFile(file.toStdString(), "x");
    struct Case {
        const char *fault;
        std::optional<std::string> home;  // nothing: a scratch home whose folders were never made
    };
    const Case cases[] = {{"folders named but missing", std::nullopt}, {"no home at all", std::string()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::ScratchHome home(false);
        // Declared outside the if so that both overrides last until the targets have run. They are
        // built after home and destroyed before it, so the settings are undone in reverse order.
        std::optional<test::ScopedEnv> emptyHome;
        std::optional<test::ScopedAccountHome> noAccountHome;  // an empty HOME falls back to the account's
        if (c.home) {
            emptyHome.emplace("HOME", c.home->c_str());
            noAccountHome.emplace(*c.home);
        }
        TSendTo_DesktopShortcut desktop;
        EXPECT_FALSE(desktop.Send(file, "zelicon-send-to-test"));
        EXPECT_EQ(desktop.ErrorText(), "Destination folder not found");
        TSendTo_MyDocument documents;
        EXPECT_FALSE(documents.Send(file, "zelicon-send-to-test"));
        EXPECT_EQ(documents.ErrorText(), "Destination folder not found");
        // The targets must not create the missing folders. With an empty home, a path joined onto
        // it would begin at the file system root, hence the three paths looked up below.
        EXPECT_EQ(listFolder(home.path()).size(), 1u) << "only .config";
        EXPECT_FALSE(pathExists("/zelicon-send-to-test.icl"));
        EXPECT_FALSE(pathExists("/Shortcut to zelicon-send-to-test.desktop"));
        EXPECT_FALSE(pathExists("/Desktop/Shortcut to zelicon-send-to-test.desktop"));
    }
}

TEST(SendToMyDocuments, ExistingFileIsReplacedOnlyOnYes)
{
    const Library library;
    struct Case {
        DialogButton answer;
        std::string expected;
    };
    const Case cases[] = {{DialogButton::Yes, "library bytes"}, {DialogButton::No, "older"},
                          {DialogButton::Cancel, "older"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        test::ScratchHome home;
        const std::string copy = home.documents() + "/Games.icl";
        test::writeFile(copy, "older");
        ScriptedDialogHook hook;
        ScopedDialogHook install(hook);
        hook.buttonAnswers = {c.answer};
        TSendTo_MyDocument target;
        // No and Cancel also return true with no error text: keeping the old file is the user's
        // choice and not a failure.
        EXPECT_TRUE(target.Send(library.path(), "Games"));
        EXPECT_EQ(target.ErrorText(), "");
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, kOverwrite);
        EXPECT_EQ(hook.messages[0].buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
        EXPECT_EQ(test::readFile(copy), c.expected);
    }
}

TEST(SendToMyDocuments, NewCopyAsksNothing)
{
    const Library library;
    test::ScratchHome home;
    ScriptedDialogHook hook;
    ScopedDialogHook install(hook);
    TSendTo_MyDocument target;
    EXPECT_TRUE(target.Send(library.path(), "Games"));
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(test::readFile(home.documents() + "/Games.icl"), "library bytes");
}

TEST(SendToMyDocuments, FailedCopyKeepsTheOldFile)
{
    test::ScratchHome home;
    test::ScratchFolder broken;
    // A "library" that cannot be read: the copy fails after the user agreed to replace.
    std::filesystem::create_directories(broken.file("Games.icl"));
    test::writeFile(home.documents() + "/Games.icl", "older");
    ScriptedDialogHook hook;
    ScopedDialogHook install(hook);
    // Yes is needed to get as far as the copy; with No the old file would stay without a copy
    // having been tried.
    hook.buttonAnswers = {DialogButton::Yes};
    TSendTo_MyDocument target;
    EXPECT_FALSE(target.Send(QString::fromStdString(broken.file("Games.icl")), "Games"));
    EXPECT_EQ(target.ErrorText(), "Copy file failed");
    EXPECT_EQ(test::readFile(home.documents() + "/Games.icl"), "older");
    EXPECT_EQ(listFolder(home.documents()).size(), 1u) << "a temporary file was left";
}

TEST(SendToMyDocuments, CopyOntoItselfTouchesNothing)
{
    test::ScratchHome home;
    const std::string file = home.documents() + "/Games.icl";
    test::writeFile(file, "library bytes");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ScriptedDialogHook hook;
    ScopedDialogHook install(hook);
    // The second spelling reaches the same file through an extra ./ step, so comparing the path
    // texts would not find them equal. Send() has to notice that source and destination are one
    // file before it asks or writes anything.
    for (const QString &path : {QString::fromStdString(file), QString::fromStdString(home.path() + "/Dokumente/./Games.icl")}) {
        TSendTo_MyDocument target;
        EXPECT_TRUE(target.Send(path, "Games"));
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Putting a new file in its place would change the inode, and writing into the old one its
    // modification time.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(test::readFile(file), "library bytes");
}

} // namespace
} // namespace zelicon::librarian
