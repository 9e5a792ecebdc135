#pragma once
// The real Librarian on the X server of an X11 test (the test runs whole under run-under-xvfb.sh, no
// window manager): started as a user would over a scratch data folder and runtime folder, its windows
// found by their titles with xdotool, keys sent with xdotool, photographed with ImageMagick's import.

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace zelicon::librarian {

inline const char kProgram[] = ZELICON_PROGRAM_DIR "/Librarian";
inline const char kTitle[] = "Zel Icon Library Manager 5 -- ";

class LibrarianRun : public ::testing::Test {
protected:
    test::ScratchFolder dir;
    std::string home = dir.file("home");
    std::string runtime = dir.file("run");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories(home);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        environment.insert("ZELICON_HOME", QString::fromStdString(home));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    }

    void start(QProcess &process, const std::string &argument, const std::string &program = kProgram)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QString::fromStdString(program), argument.empty() ? QStringList() : QStringList{QString::fromStdString(argument)});
        ASSERT_TRUE(process.waitForStarted(test::kEventWaitMs));
    }

    // The window titled `title`, waited for; empty when none came within 20 seconds.
    std::string waitForWindow(const std::string &title)
    {
        const test::ToolResult found = test::runTool("xdotool", {"search", "--sync", "--name", "^" + title + "$"});
        const std::string out = found.output;
        return out.substr(0, out.find('\n'));
    }

    // The window's top left corner on the screen.
    QPoint origin(const std::string &window)
    {
        const test::ToolResult geometry = test::runTool("xdotool", {"getwindowgeometry", "--shell", window});
        QPoint at;
        for (const QString &line : QString::fromStdString(geometry.output).split('\n')) {
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }

    void key(const std::string &window, const std::string &keys)
    {
        test::runTool("xdotool", {"windowfocus", "--sync", window});
        test::runTool("xdotool", {"key", "--clearmodifiers", keys});
        QTest::qWait(300);
    }

    void closeWithAltF4(QProcess &process, const std::string &window)
    {
        test::runTool("xdotool", {"windowfocus", "--sync", window});
        test::runTool("xdotool", {"key", "--clearmodifiers", "alt+F4"});
        ASSERT_TRUE(process.waitForFinished(test::kEventWaitMs)) << "Alt+F4 did not end Librarian";
        EXPECT_EQ(process.exitCode(), 0);
    }

    QImage screenshot(const std::string &window, const std::string &name)
    {
        const std::string file = dir.file(name);
        const test::ToolResult taken = test::runTool("import", {"-window", window, file});
        EXPECT_EQ(taken.exitCode, 0) << taken.errors;
        // ZELICON_KEEP_SCREENSHOTS names a folder that keeps the screenshots for a person to look at.
        if (const char *keep = std::getenv("ZELICON_KEEP_SCREENSHOTS"))
            std::filesystem::copy_file(file, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
        return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
    }
    // Screenshots of `window` until one shows what `shows` looks for; the last one.
    QImage screenshotWhen(const std::string &window, const std::string &name, const std::function<bool(const QImage &)> &shows)
    {
        return test::waitForPicture([&] { return screenshot(window, name); }, shows);
    }
};

} // namespace zelicon::librarian
