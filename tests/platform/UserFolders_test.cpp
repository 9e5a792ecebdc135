// The user's folders against xdg-user-dir itself, for user-dirs.dirs files of several shapes.

#include "platform/UserFolders.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <filesystem>
#include <memory>

namespace zelicon {
namespace {

using test::ScopedEnv;

TEST(UserFolders, AgreeWithXdgUserDir)
{
    ZELICON_REQUIRE_TOOL("xdg-user-dir");
    struct Case {
        const char *fault;
        const char *file;  // null: no user-dirs.dirs at all
        const char *musicVariable;
    };
    // The expected folders are not written here: each file is given to both xdg-user-dir and
    // userFolder(), and their answers are compared.
    const Case cases[] = {
        {"$HOME in quotes", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr},
        {"full paths, blanks, comments, indentation",
         "# written by hand\n  XDG_DESKTOP_DIR=\"/srv/desk top\"\nXDG_PICTURES_DIR=/srv/pictures\n", nullptr},
        {"the last assignment wins", "XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", nullptr},
        {"escaped quote and dollar", "XDG_DOCUMENTS_DIR=\"$HOME/say \\\"hi\\\" \\$5\"\n", nullptr},
        {"non-ASCII names", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen ÄÖ\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n", nullptr},
        {"an empty value falls back", "XDG_DESKTOP_DIR=\"\"\nXDG_DOCUMENTS_DIR=\"\"\n", nullptr},
        {"no file: the fallbacks", nullptr, nullptr},
        {"the environment when the file is silent", "XDG_DESKTOP_DIR=\"$HOME/d\"\n", "/env/music"},
        {"the file before the environment", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", "/env/music"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        test::ScratchFolder home;
        if (c.file) {
            // With XDG_CONFIG_HOME unset below, the configuration folder is .config in the home
            // folder.
            std::filesystem::create_directories(home.file(".config"));
            test::writeFile(home.file(".config/user-dirs.dirs"), c.file);
        }
        // Both $HOME inside the file and the fallback folders then resolve to the scratch home,
        // not to that of the user running the test.
        ScopedEnv setHome("HOME", home.path().c_str());
        ScopedEnv noConfigHome("XDG_CONFIG_HOME", nullptr);
        // Held by pointer, so that growing the vector moves only the pointers and each override
        // stays in place until the case ends.
        std::vector<std::unique_ptr<ScopedEnv>> noVariables;
        // Variables set in the tester's own session would otherwise answer for folders the file
        // does not name.
        for (const char *variable : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_PICTURES_DIR", "XDG_TEMPLATES_DIR"})
            noVariables.push_back(std::make_unique<ScopedEnv>(variable, nullptr));
        ScopedEnv music("XDG_MUSIC_DIR", c.musicVariable);
        // Each case asks for all five folders, including those its file leaves out, so the
        // fallbacks are compared every time.
        for (const char *name : {"DESKTOP", "DOCUMENTS", "PICTURES", "TEMPLATES", "MUSIC"}) {
            // The tool is a child process and inherits the overridden environment, so it sees the
            // same home and variables as userFolder().
            const test::ToolResult oracle = test::runTool("xdg-user-dir", {name});
            ASSERT_EQ(oracle.exitCode, 0) << oracle.errors;
            // The tool ends its answer with a line break, userFolder() does not.
            EXPECT_EQ(userFolder(name) + "\n", oracle.output) << name;
        }
    }
}

TEST(UserFolders, ConfigHomeIsHonoured)
{
    test::ScratchFolder config;
    // The file lies directly in the configuration folder, without a .config level in between.
    test::writeFile(config.file("user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/data/docs\"\n");
    ScopedEnv configHome("XDG_CONFIG_HOME", config.path().c_str());
    EXPECT_EQ(userFolder("DOCUMENTS"), "/data/docs");
}

TEST(UserFolders, ALeadingTildeMeansTheHomeFolder)
{
    struct Case { const char *fault; const char *typed; const char *home; const char *expanded; };
    // Exactly one slash joins home and rest: "/home/u/" with "~/x" gives /home/u/x, and "/" gives
    // /x. A lone tilde gives the home folder as it is, so "/" is not trimmed to nothing. Without a
    // home the text stays as typed.
    const Case cases[] = {
        {"tilde alone", "~", "/home/u", "/home/u"},
        {"tilde and a slash", "~/", "/home/u", "/home/u/"},
        {"a folder below home", "~/tilde_icons", "/home/u", "/home/u/tilde_icons"},
        {"deeper, with blanks", "~/a b/c", "/home/u", "/home/u/a b/c"},
        {"a home ending in a slash is not doubled", "~/x", "/home/u/", "/home/u/x"},
        {"home is the root", "~/x", "/", "/x"},
        {"home is the root, tilde alone", "~", "/", "/"},
        {"another user's home is not looked up", "~bob/x", "/home/u", "~bob/x"},
        {"a tilde inside stays", "/tmp/~/x", "/home/u", "/tmp/~/x"},
        {"a relative name with a tilde later", "a~", "/home/u", "a~"},
        {"a name starting with a tilde and more", "~~", "/home/u", "~~"},
        {"no home: as typed", "~/x", "", "~/x"},
        {"empty text", "", "/home/u", ""},
        {"an absolute path", "/usr/lib", "/home/u", "/usr/lib"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The home folder is passed in, so these cases do not depend on the environment.
        EXPECT_EQ(expandHomeFolder(c.typed, c.home), c.expanded);
    }
    ScopedEnv setHome("HOME", "/srv/someone");
    EXPECT_EQ(homeFolder(), "/srv/someone");
    // The form with one argument takes the home folder from homeFolder().
    EXPECT_EQ(expandHomeFolder(std::string_view("~/x")), "/srv/someone/x");
    // Laid over setHome and destroyed before it, so each override puts back the value it found.
    ScopedEnv noHome("HOME", nullptr);
    // The fallback differs between machines, so the test only asks that both forms agree on it.
    EXPECT_EQ(expandHomeFolder(std::string_view("~/x")), expandHomeFolder("~/x", homeFolder()))
        << "without $HOME, the home folder's own fallback";
}

} // namespace
} // namespace zelicon
