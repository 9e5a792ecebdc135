// Netpick end to end on a real X server (run by tests/support/run-under-xvfb.sh, no window manager): the
// program is started as a user would, driven by keys with xdotool and photographed with ImageMagick's
// import. The engine's sandbox is off (the tests may run as root), and HOME, the XDG folders and the data
// folder are the test's own.
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zelicon::netpick {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

const char kProgram[] = ZELICON_PROGRAM_DIR "/Netpick";
const char kCaption[] = "Zel Web Icon Extractor 5";

class NetpickOnX : public ::testing::Test {
protected:
    ScratchFolder home;
    QProcess program;

    void SetUp() override
    {
        for (const char *tool : {"xdotool", "import", "icotool"})
            ZELICON_REQUIRE_TOOL(tool);
        ASSERT_TRUE(std::getenv("DISPLAY")) << "run through run-under-xvfb.sh";
        for (const char *folder : {"config", "data", "cache", "runtime", "zelicon"})
            fs::create_directories(home.file(folder));
        fs::permissions(home.file("runtime"), fs::perms::owner_all);
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    QProcessEnvironment environment(bool withoutSandbox = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("QTWEBENGINE_DISABLE_SANDBOX");
        if (withoutSandbox)
            env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("HOME", QString::fromStdString(home.path()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home.file("data")));
        env.insert("XDG_CACHE_HOME", QString::fromStdString(home.file("cache")));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.file("runtime")));
        env.insert("ZELICON_HOME", QString::fromStdString(home.file("zelicon")));
        return env;
    }
    void start(QProcess &process, const QStringList &arguments = {}, bool withoutSandbox = true)
    {
        process.setProcessEnvironment(environment(withoutSandbox));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(kProgram, arguments);
        ASSERT_TRUE(process.waitForStarted(test::kEventWaitMs));
    }
    static std::string xdotool(const std::vector<std::string> &arguments, int timeoutMs = 30000)
    {
        return test::runTool("xdotool", arguments, timeoutMs).output;
    }
    // The windows whose title matches `pattern`, one id a line.
    static std::vector<std::string> windows(const std::string &pattern)
    {
        std::vector<std::string> ids;
        std::string out = xdotool({"search", "--onlyvisible", "--name", pattern});
        for (std::size_t at = 0; (at = out.find_first_not_of('\n', at)) != std::string::npos;) {
            const std::size_t end = out.find('\n', at);
            ids.push_back(out.substr(at, end - at));
            at = end;
        }
        return ids;
    }
    // The first window whose title matches `pattern`; empty when none shows within the time.
    static std::string waitForWindow(const std::string &pattern)
    {
        std::vector<std::string> found;
        test::waitUntil([&] {
            found = windows(pattern);
            return !found.empty();
        });
        return found.empty() ? std::string() : found.front();
    }
    QImage screenshot(const std::string &name)
    {
        const std::string file = home.file(name);
        EXPECT_EQ(test::runTool("import", {"-window", "root", file}).exitCode, 0);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    // A page with a red block and two pictures, blue and green, of 48 × 48.
    std::string redPage()
    {
        for (const auto &[name, colour] : {std::pair{"blue.png", Qt::blue}, std::pair{"green.png", Qt::green}}) {
            QImage image(48, 48, QImage::Format_RGB32);
            image.fill(colour);
            image.save(QString::fromStdString(home.file(name)));
        }
        const std::string path = home.file("red.html");
        test::writeFile(path, "<html><head><title>Red block</title></head><body style='margin:8px;background:#fff'>"
                              "<div style='width:32px;height:32px;background:#ff0000'></div>"
                              "<img src='blue.png'><img src='green.png'></body></html>");
        return path;
    }
    // Types an address into the address box of `window` and presses Return.
    static void typeAddress(const std::string &window, const std::string &address)
    {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"type", "--delay", "10", address});
        xdotool({"key", "Return"});
    }
};

// The bounding box of the pure red pixels of a shot, and how many there are.
QRect redBlock(const QImage &shot, int &count)
{
    QRect box;
    count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
    return box;
}

TEST_F(NetpickOnX, LoadsATypedAddressShowsItAndKeepsItInTheHistory)
{
    start(program);
    const std::string window = waitForWindow(std::string("^") + kCaption + "$");
    ASSERT_FALSE(window.empty()) << "no browser window";
    typeAddress(window, redPage());
    ASSERT_FALSE(waitForWindow(std::string("^") + kCaption + " - Red block$").empty()) << "the page's title never showed";
    // The title comes before the page is painted: the block is waited for on the screen.
    int count = 0;
    QRect block;
    test::waitUntil([&] {
        block = redBlock(screenshot("shot.png"), count);
        return block.size() == QSize(32, 32) && count == 32 * 32;
    });
    EXPECT_EQ(block.size(), QSize(32, 32));
    EXPECT_EQ(count, 32 * 32);

    // F2: the Create icons dialog shows both pictures; saved into a typed folder they become two icons.
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "F2"});
    const std::string dialog = waitForWindow("^Create icons -- ");
    ASSERT_FALSE(dialog.empty()) << "no Create icons dialog";
    // The dialog's grid paints the pictures as their thumbnails come.
    int blue = 0, green = 0;
    test::waitUntil([&] {
        const QImage shot = screenshot("dialog.png");
        blue = green = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                blue += (shot.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
                green += (shot.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
            }
        return blue >= 48 * 48 && green >= 48 * 48;
    });
    EXPECT_GE(blue, 48 * 48);
    EXPECT_GE(green, 48 * 48);
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"key", "alt+i"});
    const std::string folderDialog = waitForWindow("^Create icons && Save to Icon Files$");
    ASSERT_FALSE(folderDialog.empty()) << "no folder dialog";
    const std::string folder = home.file("icons");
    xdotool({"windowfocus", "--sync", folderDialog});
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", folder});
    xdotool({"key", "Return"});
    // The icons are written, then a message box titled after the program says how many.
    const std::string message = waitForWindow("^Netpick$");
    ASSERT_FALSE(message.empty()) << "no message after saving";
    xdotool({"windowfocus", "--sync", message});
    xdotool({"key", "Return"});
    EXPECT_TRUE(test::waitUntil([&] { return windows("^Create icons").empty(); }));
    int icons = 0;
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            const test::ToolResult listing = test::runTool("icotool", {"-l", entry.path().string()});
            EXPECT_EQ(listing.exitCode, 0);
            EXPECT_NE(listing.output.find("--width=48 --height=48"), std::string::npos) << listing.output;
            ++icons;
        }
    EXPECT_EQ(icons, 2);

    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const std::string ini = test::readFile(home.file("zelicon/zeliconpro.ini"));
    EXPECT_NE(ini.find("HistURL0=file://" + redPage()), std::string::npos) << ini;
}

// How long the second copy takes is measured by bench/netpick_second_copy_bench.cpp.
TEST_F(NetpickOnX, ASecondCopyEndsWithZeroAndLeavesOneWindow)
{
    start(program);
    ASSERT_FALSE(waitForWindow(std::string("^") + kCaption).empty());
    for (const QStringList &arguments : {QStringList{QString::fromStdString(redPage())}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(test::kEventWaitMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // Time for the first copy to do something with what it was handed, which it must not.
        QThread::msleep(500);
        EXPECT_EQ(windows(std::string("^") + kCaption).size(), 1u);
        // The first copy ignores what it was handed: it shows no page.
        EXPECT_EQ(windows(std::string("^") + kCaption + "$").size(), 1u);
    }
}

TEST_F(NetpickOnX, RootWithTheSandboxIsToldWhyAndEnds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "runs only as root";
    start(program, {}, false);
    const std::string message = waitForWindow("^Netpick$");
    ASSERT_FALSE(message.empty()) << "no message";
    xdotool({"windowfocus", "--sync", message});
    xdotool({"key", "Return"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(windows(std::string("^") + kCaption).empty());
}

// The processes of user `uid` whose command line holds `word`, by id.
std::vector<int> processesWith(const std::string &word, uid_t uid)
{
    std::vector<int> ids;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (name.find_first_not_of("0123456789") != std::string::npos || ::stat(entry.path().c_str(), &info) != 0
            || info.st_uid != uid)
            continue;
        std::string command = test::readFile(entry.path().string() + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.find(word) != std::string::npos)
            ids.push_back(std::stoi(name));
    }
    return ids;
}

std::string userNamespaceOf(int pid)
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/user", error).string();
}

TEST_F(NetpickOnX, AsAPlainUserThePageRendersInASandbox)
{
    constexpr int kNobody = 65534;
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    ZELICON_REQUIRE_TOOL("setpriv");
    ZELICON_REQUIRE_TOOL("unshare");
    const std::string id = std::to_string(kNobody);
    if (test::runTool("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "unshare", "--user", "true"}).exitCode != 0)
        GTEST_SKIP() << "this system gives a plain user no user namespace, which the sandbox needs";
    // Folders the plain user may use: its HOME, data and runtime folders.
    for (const char *folder : {"", "/config", "/data", "/cache", "/runtime", "/zelicon"}) {
        fs::permissions(home.path() + folder, fs::perms::all);
        ASSERT_EQ(::chown((home.path() + folder).c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(home.file("runtime"), fs::perms::owner_all);
    const std::string page = redPage();
    for (const std::string &file : {page, home.file("blue.png"), home.file("green.png")})
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    QProcessEnvironment env = environment(false);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start("setpriv", {"--reuid=" + QString::fromStdString(id), "--regid=" + QString::fromStdString(id),
                              "--clear-groups", kProgram});
    ASSERT_TRUE(program.waitForStarted(test::kEventWaitMs));
    const std::string window = waitForWindow(std::string("^") + kCaption + "$");
    ASSERT_FALSE(window.empty()) << "no browser window";
    typeAddress(window, page);
    ASSERT_FALSE(waitForWindow(std::string("^") + kCaption + " - Red block$").empty()) << "the page's title never showed";
    // setpriv runs the program in its own process; the engine's helpers (the zygote and the renderers it
    // forks, which keep its command line) run under the same user.
    const std::vector<int> programs = processesWith("/Netpick", kNobody);
    ASSERT_FALSE(programs.empty());
    const std::string own = userNamespaceOf(programs.front());
    int sandboxed = 0;
    for (const int pid : processesWith("QtWebEngineProcess", kNobody))
        sandboxed += userNamespaceOf(pid) != own;
    EXPECT_GT(sandboxed, 0) << "no helper of the engine runs in a user namespace of its own";
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program.waitForFinished(test::kEventWaitMs));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
} // namespace zelicon::netpick
