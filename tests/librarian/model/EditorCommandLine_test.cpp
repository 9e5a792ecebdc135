/*
 * Checks how an editor command is split into a program and an argument list with a file put in,
 * how that program is looked up, and how a desktop entry's Exec becomes such a command. The first
 * two tests compare against fixed expectations. The last one launches a stub script through gio,
 * reads back the arguments the stub recorded, and compares them with what commandFromExec followed
 * by BuildEditorCommandLine yields for the same entry and file.
 */
#include "librarian/model/EditorCommandLine.h"
#include "platform/XdgAssociations.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>

#include <filesystem>

using namespace zelicon;
using namespace zelicon::librarian;
using zelicon::test::ScratchFolder;

namespace {

// File names a shell would mangle: blanks, quotes, "$", ";" and capitals.
const QString kAwkwardFiles[] = {
    "/tmp/My Icons/Big Icon.ICO",
    "/tmp/it's \"quoted\".ico",
    "/tmp/$HOME; rm -rf x.ico",
    "/tmp/back\\slash `tick`.ico",
};

// Each recorded argument ends with a NUL, which no argument can contain, so blanks and quotes
// inside one survive. "a\0b\0" gives "a" and "b", two NULs in a row give an empty argument, and
// text after the last NUL is dropped.
QStringList split(const std::string &recorded)
{
    QStringList out;
    std::size_t start = 0;
    for (std::size_t end; (end = recorded.find('\0', start)) != std::string::npos; start = end + 1)
        out << QString::fromStdString(recorded.substr(start, end - start));
    return out;
}

} // namespace

TEST(EditorCommandLine, FileGoesIntoItsArgumentOrAfterTheLast)
{
    struct Case {
        const char *command;
        QString program;
        QStringList arguments;  // "F" stands for the file
    };
    const Case cases[] = {
        {"gimp %1", "gimp", {"F"}},
        {"\"/opt/My Editor/ed\" \"%1\"", "/opt/My Editor/ed", {"F"}},
        {"ed --file=%1", "ed", {"--file=F"}},
        {"\"/opt/My Editor/ed\"", "/opt/My Editor/ed", {"F"}},
        {"ed -a %1 -b %1", "ed", {"-a", "F", "-b", "F"}},
        {"ed --icon zel %1", "ed", {"--icon", "zel", "F"}},
    };
    for (const QString &file : kAwkwardFiles) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.command) + " with " + file.toStdString());
            const EditorCommandLine line = BuildEditorCommandLine(c.command, file);
            EXPECT_EQ(line.program, c.program);
            QStringList expected = c.arguments;
            // Every capital F is replaced, so an expected argument may hold one only where the
            // file goes. The lower-case f in "--file=F" is left alone.
            for (QString &argument : expected)
                argument.replace('F', file);
            EXPECT_EQ(line.arguments, expected);
        }
    }
    // An empty program is how failure shows, here for an empty command and for a quote that is
    // never closed.
    EXPECT_TRUE(BuildEditorCommandLine("", "/x.ico").program.isEmpty());
    EXPECT_TRUE(BuildEditorCommandLine("\"/opt/ed %1", "/x.ico").program.isEmpty());
}

TEST(EditorCommandLine, ProgramIsTheFirstArgumentFoundOnThePath)
{
    EXPECT_EQ(commandProgram("gimp %1"), "gimp");
    EXPECT_EQ(commandProgram("\"/opt/My Editor/ed\" \"%1\""), "/opt/My Editor/ed");
    EXPECT_FALSE(findCommandProgram("sh %1").isEmpty());
    EXPECT_TRUE(findCommandProgram("no-such-editor-here %1").isEmpty());
    const ScratchFolder dir;
    test::writeFile(dir.file("notes.txt"), "");
    EXPECT_TRUE(findCommandProgram(QString::fromStdString(dir.file("notes.txt")) + " %1").isEmpty());  // not a program
    EXPECT_EQ(findCommandProgram("\"/bin/sh\" %1"), "/bin/sh");
}

// Each desktop entry's Exec, turned into our command and run for a file, gives the editor the arguments
// gio gives it when it launches the same entry for the same file. (%k is left out: `gio launch` of an
// entry given by its path expands it to nothing.)
TEST(EditorCommandLine, ExecLaunchesLikeGio)
{
    ZELICON_REQUIRE_TOOL("gio");
    const ScratchFolder dir;
    // The blank in the folder name makes the quoting of the program path in Exec matter.
    std::filesystem::create_directories(dir.file("My Tools"));
    const std::string stub = dir.file("My Tools/record-args");
    // The arguments go to a ".part" file that is renamed when complete. The wait below looks only
    // for the final name, so it can't pick up a half-written recording.
    test::writeFile(stub, "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"$RECORD.part\"\nmv \"$RECORD.part\" \"$RECORD\"\n");
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    const std::string quotedStub = quoteDesktopArgument(stub);

    // These cover a file as path or URI, alone or inside an argument, and codes that expand to
    // something else: %i becomes the two arguments "--icon" and "zel-editor", %c the single
    // argument "Zel Editor", and "100%%" becomes "100%".
    const std::string execs[] = {
        quotedStub + " %f",
        quotedStub + " %F",
        quotedStub + " %u",
        quotedStub + " %U",
        quotedStub + " --file=%f",
        quotedStub + " --new-window %F",
        quotedStub + " %i %f",
        quotedStub + " %c %f",
        quotedStub + " 100%% %U",
    };
    for (const QString &file : kAwkwardFiles) {
        for (const std::string &exec : execs) {
            SCOPED_TRACE(exec + " with " + file.toStdString());
            // gio reads the entry from disk while commandFromExec gets this struct, so name, icon
            // and Exec must be the same in both.
            DesktopApplication app;
            app.name = "Zel Editor";
            app.icon = "zel-editor";
            app.path = dir.file("zel-editor.desktop");
            app.exec = exec;
            test::writeFile(app.path, "[Desktop Entry]\nType=Application\nName=" + app.name + "\nIcon=" + app.icon +
                                          "\nExec=" + exec + "\n");
            const std::string record = dir.file("record");
            // A recording left from the previous round would end the wait at once and be compared
            // with the wrong file or Exec.
            std::filesystem::remove(record);
            qputenv("RECORD", QByteArray::fromStdString(record));
            const test::ToolResult gio = test::runTool("gio", {"launch", app.path, file.toStdString()});
            ASSERT_EQ(gio.exitCode, 0) << gio.errors;
            // gio's exit doesn't mean that the stub has finished, so the recording is polled for
            // every 10 ms up to the limit.
            QElapsedTimer waited;
            waited.start();
            while (!std::filesystem::exists(record) && waited.elapsed() < test::kEventWaitMs)
                QThread::msleep(10);
            ASSERT_TRUE(std::filesystem::exists(record));

            // gio hands %u and %U a file as a file:// URI; our command has a path where it has the URI.
            QStringList fromGio = split(test::readFile(record));
            for (QString &argument : fromGio) {
                if (argument.startsWith("file://"))
                    argument = QUrl(argument).toLocalFile();
            }
            const EditorCommandLine ours = BuildEditorCommandLine(QString::fromStdString(commandFromExec(app)), file);
            EXPECT_EQ(ours.program.toStdString(), stub);
            EXPECT_EQ(ours.arguments, fromGio);
        }
    }
    qunsetenv("RECORD");
}
