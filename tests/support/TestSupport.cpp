/*
 * Runs the waiting, file and process work that tests lean on. Scratch folders are deleted by their
 * destructor and their paths kept in a process-wide list, which the exit handler walks to delete
 * them a second time. Outside programs go through one runner that reports failure in its result,
 * and the icon library builder chains two such runs over files it writes in a scratch folder.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelicon::test {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0, and each round of events is followed by another test.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

std::string dataPath(const std::string &name) { return std::string(ZELICON_TEST_DATA) + "/" + name; }

namespace {

// Never freed, so that it outlives every destructor run at exit.
std::vector<std::string> &removedScratchFolders()
{
    static auto *folders = new std::vector<std::string>;
    return *folders;
}

// Errors go into `ec` and are dropped, since this runs from a destructor and at exit. Rights are
// added while the iterator stands on a folder, before the increment opens it; links are skipped so
// that their targets keep their rights.
void removeFolder(const std::string &path)
{
    std::error_code ec;
    // Tests make folders read-only to simulate failures; give the rights back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

} // namespace

void sweepScratchFoldersAtExit()
{
    // Exit handlers and destructors of statics run in reverse order of registration, so this must
    // be called before those statics are made.
    removedScratchFolders();
    // Run after the destructors of statics made later, the settings object's among them.
    std::atexit([] {
        for (const std::string &path : removedScratchFolders())
            removeFolder(path);
    });
}

ScratchFolder::ScratchFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so `pattern` then
    // holds the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelicon-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    removeFolder(m_path);
    removedScratchFolders().push_back(m_path);
}

bool hasTool(const std::string &program)
{
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

ToolResult runTool(const std::string &program, const std::vector<std::string> &arguments, int timeoutMs)
{
    QStringList args;
    for (const std::string &a : arguments)
        args << QString::fromStdString(a);
    QProcess process;
    process.start(QString::fromStdString(program), args);
    ToolResult result;
    // Each wait gets the full timeout. On failure exitCode stays -1 and output stays empty.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.errors = "could not run " + program;
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput().toStdString();
    result.errors = process.readAllStandardError().toStdString();
    return result;
}

std::string buildIconLibrary(const ScratchFolder &dir, const std::string &arch, const std::vector<std::string> &iconLines,
                             const std::string &fileName, std::string &error)
{
    std::string script;
    for (const std::string &line : iconLines)
        script += line + "\n";
    const std::string rc = dir.file(fileName + ".rc"), object = dir.file(fileName + ".o"), library = dir.file(fileName);
    writeFile(rc, script);
    // windres runs the C preprocessor; the cross compiler is not installed, the system's cpp serves.
    const ToolResult compiled = runTool(arch + "-w64-mingw32-windres", {"--preprocessor=cpp", rc, "-O", "coff", "-o", object});
    // When windres fails, ld is not run and the windres result stands in, so its error text
    // reaches `error`.
    const ToolResult linked = compiled.exitCode == 0
        ? runTool(arch + "-w64-mingw32-ld", {"--dll", "-e", "0", "-o", library, object})
        : compiled;
    if (linked.exitCode != 0) {
        error = linked.errors;
        return {};
    }
    return library;
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open also leaves the stream failed, so this one check covers it.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace zelicon::test
