// The thumbnail grid on a real X server (run by tests/support/run-under-xvfb.sh, no window manager): the
// click script of the offscreen tests, played with xdotool's pointer, keyboard and wheel buttons, ends with
// the same selection and top row.

#include "netpick/views/uImageListView.h"

#include "ClickScript.h"
#include "FakeThumbList.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zelicon::netpick {
namespace {

using test::ClickScript;
using test::FakeThumbList;

// The grid's window lies at (100, 100).
constexpr int kGridX = 100;
constexpr int kGridY = 100;

// True only when xdotool has ended within waitUntil's time limit and reported success, so a
// caller's ASSERT_TRUE stops the script at the first step that was not played.
bool runXdotool(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    const bool ended = test::waitUntil([&] { return xdotool.state() == QProcess::NotRunning; });
    return ended && xdotool.exitCode() == 0;
}

// Adds the window's place to a point of the grid: (10, 20) becomes "mousemove 110 120". The
// trailing sleep lets a caller append a click to the same xdotool run.
QStringList at(QPoint point)
{
    return {"mousemove", QString::number(kGridX + point.x()), QString::number(kGridY + point.y()), "sleep", "0.1"};
}

TEST(ThumbGridOnX, TheClickScriptEndsAsOffscreen)
{
    ZELICON_REQUIRE_TOOL("xdotool");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";

    FakeThumbList source(ClickScript::kCount, ClickScript::kCellWidth, ClickScript::kCellHeight);
    TQVImageListView grid;
    QScrollBar *bar = grid.findChild<QScrollBar *>();
    int selectedChanges = 0;
    QObject::connect(&grid, &TQVImageListView::OnSelectedChange, [&](QWidget *) { ++selectedChanges; });
    // The window's place must be the one at() adds, or the clicks land beside their cells.
    grid.setGeometry(kGridX, kGridY, ClickScript::width(bar->sizeHint().width()), ClickScript::kHeight);
    grid.SetSource(&source);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // The wait after each click keeps the next one from being sent before the grid has handled
    // this one. Ctrl and Shift are pressed and released within a single run, so neither stays held
    // for a later step.
    ASSERT_TRUE(runXdotool(at(ClickScript::plain()) + QStringList{"click", "1"}));
    ASSERT_TRUE(test::waitUntil([&] { return selectedChanges == 1; }));
    ASSERT_TRUE(runXdotool(at(ClickScript::ctrl()) + QStringList{"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
    ASSERT_TRUE(test::waitUntil([&] { return selectedChanges == 2; }));
    ASSERT_TRUE(runXdotool(at(ClickScript::shift()) + QStringList{"keydown", "shift", "click", "1", "keyup", "shift"}));
    ASSERT_TRUE(test::waitUntil([&] { return selectedChanges == 3; }));
    // Button 5 is the wheel turned down in X.
    ASSERT_TRUE(runXdotool(QStringList{"click", "--repeat", QString::number(ClickScript::kWheelClicksDown),
                                       "--delay", "50", "5"}));
    EXPECT_TRUE(test::waitUntil([&] { return bar->value() == ClickScript::kTopRow; }));
    // The condition is never true, so this waits the full 200 ms: a late extra scroll or selection
    // change would show in the checks below.
    test::waitUntil([] { return false; }, 200);

    EXPECT_EQ(source.selectedIndices(), ClickScript::selection());
    EXPECT_EQ(grid.CurrentSelected(), ClickScript::kCurrentSelected);
    EXPECT_EQ(bar->value(), ClickScript::kTopRow);
}

} // namespace
} // namespace zelicon::netpick
