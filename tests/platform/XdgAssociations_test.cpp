/*
 * Checks how desktop entries are read, how their Exec lines become commands with %1 in the file's
 * place, and which applications a MIME type leads to. DesktopEntryFile undoes the escapes of a
 * value but leaves its quotes, because the splitting of a command needs them later.
 * commandFromExec() then replaces the field codes, and splitDesktopCommand() and
 * joinDesktopCommand() convert between command text and arguments. The association tests run
 * mimeAssociations() on the folders of an XdgFixture and take away one source after another to see
 * which answers next.
 */
#include "platform/XdgAssociations.h"

#include "TestSupport.h"
#include "XdgFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelicon;
using zelicon::test::ScratchFolder;
using zelicon::test::XdgFixture;

TEST(XdgAssociations, DesktopEntryValuesUndoEscapesAndKeepQuotes)
{
    const ScratchFolder dir;
    // After the C++ escapes, the Name line reads A\sB\\C\tD, where \s stands for a blank and \t
    // for a tab. The first Exec line ends in a carriage return and a line feed, and neither may
    // end up in the value.
    test::writeFile(dir.file("e.desktop"),
                    "# comment\n"
                    "[Desktop Entry]\n"
                    "Name=A\\sB\\\\C\\tD\n"
                    "Name[de]=Ade\n"
                    "Exec=\"/a b/ed\" \"%f\"\r\n"
                    "MimeType=image/png;a\\;b;;\n"
                    "[Desktop Action x]\n"
                    "Exec=other\n");
    DesktopEntryFile file;
    ASSERT_TRUE(file.read(dir.file("e.desktop")));
    EXPECT_EQ(file.value("Desktop Entry", "Name"), "A B\\C\tD");
    EXPECT_EQ(file.value("Desktop Entry", "Name[de]"), "Ade");
    EXPECT_EQ(file.value("Desktop Entry", "Exec"), "\"/a b/ed\" \"%f\"");
    EXPECT_EQ(file.value("Desktop Action x", "Exec"), "other");
    // A missing key gives no value at all, which is not the same as an empty one.
    EXPECT_FALSE(file.value("Desktop Entry", "Icon"));
    // The escaped semicolon belongs to its item, and the empty item between the two at the end is
    // dropped: "image/png;a\;b;;" gives two items.
    EXPECT_EQ(file.list("Desktop Entry", "MimeType"), (std::vector<std::string>{"image/png", "a;b"}));

    // The same text already in memory reads alike, a last line without its end included.
    DesktopEntryFile fromText;
    // The added line follows the action's group, so Icon belongs to that group and not to Desktop
    // Entry.
    fromText.parse(test::readFile(dir.file("e.desktop")) + "Icon=last");
    for (const char *key : {"Name", "Name[de]", "Exec"})
        EXPECT_EQ(fromText.value("Desktop Entry", key), file.value("Desktop Entry", key)) << key;
    EXPECT_EQ(fromText.value("Desktop Action x", "Icon"), "last");
}

// A named pipe with no writer, a device, a folder and a file past the cap are refused at once (a read
// that waited on the pipe would never end), and leave the entries read before; a file of exactly the cap
// is read.
TEST(XdgAssociations, DesktopEntryReaderRefusesPipesDevicesAndOversizedFiles)
{
    const ScratchFolder dir;
    const std::string entry = dir.file("entry.desktop");
    test::writeFile(entry, "[Desktop Entry]\nName=Kept\n");
    const std::string fifo = dir.file("fifo.desktop");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // truncate() extends the empty file without writing data, so even a large size takes next to
    // no disk space; the gap reads as zero bytes.
    auto sparse = [&dir](const char *name, off_t size) {
        const std::string path = dir.file(name);
        test::writeFile(path, "");
        EXPECT_EQ(::truncate(path.c_str(), size), 0);
        return path;
    };
    // One byte more than the cap and exactly the cap: the pair pins the limit down to the byte.
    const std::string oversized = sparse("oversized.desktop", off_t(kMaxDesktopFileBytes) + 1);
    const std::string atCap = sparse("cap.desktop", off_t(kMaxDesktopFileBytes));

    struct Case {
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {fifo, false}, {"/dev/zero", false}, {dir.path(), false}, {oversized, false}, {atCap, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        DesktopEntryFile file;
        // A good entry is read first, so that a refusal, which must leave it alone, can be told
        // from a successful read, which replaces it.
        ASSERT_TRUE(file.read(entry));
        EXPECT_EQ(file.read(c.path), c.read);
        // The file at the cap holds only zero bytes, so after reading it Name is gone; after a
        // refusal it is still "Kept".
        EXPECT_EQ(file.value("Desktop Entry", "Name"), c.read ? std::nullopt : std::optional<std::string>("Kept"));
    }
}

TEST(XdgAssociations, CommandsSplitAndJoinWithDesktopEntryQuoting)
{
    using Args = std::vector<std::string>;
    struct Case {
        const char *command;
        Args arguments;
    };
    // Inside quotes, a backslash protects a quote, a dollar, a backslash or a backtick. Blanks in
    // a row separate only once, while a pair of quotes with nothing in them still counts as an
    // argument.
    const Case cases[] = {
        {"gimp %1", {"gimp", "%1"}},
        {"\"/opt/My Editor/ed\" \"%1\"", {"/opt/My Editor/ed", "%1"}},
        {"ed --file=%1", {"ed", "--file=%1"}},
        {"\"/opt/ed\"", {"/opt/ed"}},
        {"ed \"a \\\"q\\\" \\$HOME \\\\ \\`x\\`\"", {"ed", "a \"q\" $HOME \\ `x`"}},
        {"  ed   two  ", {"ed", "two"}},
        {"ed \"\"", {"ed", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(splitDesktopCommand(c.command), c.arguments);
        // The way back compares arguments and not text, since joining need not restore the
        // original blanks and quotes.
        EXPECT_EQ(splitDesktopCommand(joinDesktopCommand(c.arguments)), c.arguments);
    }
    // A quote that is never closed makes the whole command invalid: the result is empty, without
    // even the "ed" before it.
    EXPECT_TRUE(splitDesktopCommand("ed \"open").empty());
    EXPECT_EQ(quoteDesktopArgument("/usr/bin/ed"), "/usr/bin/ed");
    // The second argument forces quotes around text that would not need them.
    EXPECT_EQ(quoteDesktopArgument("/usr/bin/ed", true), "\"/usr/bin/ed\"");
    EXPECT_EQ(quoteDesktopArgument("a;b"), "\"a;b\"");
}

TEST(XdgAssociations, ExecFieldCodesBecomeTheSuitesCommand)
{
    DesktopApplication app;
    app.name = "Zel Editor";
    app.icon = "zel-editor";
    app.path = "/usr/share/applications/zel-editor.desktop";
    struct Case {
        const char *exec;
        const char *command;
    };
    // The four file codes all become %1. %i grows into two arguments, %c is the application's name
    // and %k the path of its entry. A blank brought in by %c puts the whole argument in quotes, %%
    // is a plain percent sign, and the codes from %d to %m leave nothing behind.
    const Case cases[] = {
        {"ed %f", "ed %1"},
        {"ed %F", "ed %1"},
        {"ed %u", "ed %1"},
        {"ed %U", "ed %1"},
        {"ed --file=%f", "ed --file=%1"},
        {"\"/opt/My Editor/ed\" %f", "\"/opt/My Editor/ed\" %1"},
        {"ed %i %f", "ed --icon zel-editor %1"},
        {"ed --name=%c %k", "ed \"--name=Zel Editor\" /usr/share/applications/zel-editor.desktop"},
        {"ed 100%% %f", "ed 100% %1"},
        {"ed %d %D %n %N %v %m %f", "ed %1"},
        {"ed", "ed"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        app.exec = c.exec;
        EXPECT_EQ(commandFromExec(app), c.command);
    }
    // Without an icon, %i has to vanish together with its --icon, or the option would take the
    // file as its value.
    app.icon.clear();
    app.exec = "ed %i %f";
    EXPECT_EQ(commandFromExec(app), "ed %1");
}

TEST(XdgAssociations, DefaultIsWhatXdgMimeNamesAndOthersFollowAddedAndRemoved)
{
    const XdgFixture fixture;
    const MimeAssociations found = mimeAssociations(XdgFolders::fromEnvironment(), XdgFixture::kIconType);
    ASSERT_TRUE(found.defaultApplication);
    EXPECT_EQ(found.defaultApplication->id, "zel-painter.desktop");
    EXPECT_EQ(found.defaultApplication->name, "Zel Painter");
    EXPECT_EQ(found.defaultApplication->icon, "zel-painter");
    EXPECT_EQ(commandFromExec(*found.defaultApplication), "true --paint %1");
    // The default is not repeated among the others. zel-sketch is absent too, although it is
    // listed in the next test, where mimeapps.list is gone.
    ASSERT_EQ(found.others.size(), 1u);
    EXPECT_EQ(found.others[0].id, "zel-viewer.desktop");
    EXPECT_EQ(commandFromExec(found.others[0]), "cat --view=%1");

    ZELICON_REQUIRE_TOOL("xdg-mime");
    const test::ToolResult oracle = test::runTool("xdg-mime", {"query", "default", XdgFixture::kIconType});
    EXPECT_EQ(oracle.output, found.defaultApplication->id + "\n");
}

TEST(XdgAssociations, CacheAndDefaultsListAnswerWhenNoMimeappsListDoes)
{
    const XdgFixture fixture;
    // mimeapps.list has to go first, since its answer would come before that of defaults.list.
    std::filesystem::remove(fixture.root() + "/config/mimeapps.list");
    test::writeFile(fixture.applications() + "/defaults.list",
                    "[Default Applications]\nimage/vnd.microsoft.icon=zel-viewer.desktop\n");
    MimeAssociations found = mimeAssociations(XdgFolders::fromEnvironment(), XdgFixture::kIconType);
    ASSERT_TRUE(found.defaultApplication);
    EXPECT_EQ(found.defaultApplication->id, "zel-viewer.desktop");
    ASSERT_EQ(found.others.size(), 2u);
    EXPECT_EQ(found.others[0].id, "zel-sketch.desktop");
    EXPECT_EQ(found.others[1].id, "zel-painter.desktop");
    // Only this comparison needs the tool, so the rest of the test still runs where it is not
    // installed.
    if (test::hasTool("xdg-mime"))
        EXPECT_EQ(test::runTool("xdg-mime", {"query", "default", XdgFixture::kIconType}).output, "zel-viewer.desktop\n");

    // With both lists gone only the cache is left, and the first of the others above, zel-sketch,
    // moves up to be the default.
    std::filesystem::remove(fixture.applications() + "/defaults.list");
    found = mimeAssociations(XdgFolders::fromEnvironment(), XdgFixture::kIconType);
    ASSERT_TRUE(found.defaultApplication);
    EXPECT_EQ(found.defaultApplication->id, "zel-sketch.desktop");
    // A type that no application handles gives an empty default, which callers have to check
    // before using it.
    EXPECT_FALSE(mimeAssociations(XdgFolders::fromEnvironment(), "image/x-none").defaultApplication);
}
