// The image view in a real window on an X server (run by tests/support/run-under-xvfb.sh, no window
// manager): xdotool drives the pointer, ImageMagick's import takes the screen.
#include "convertor/GraphView.h"

#include "Pages.h"
#include "WidgetTest.h"
#include "XWindows.h"

#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QRadioButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace zelicon::convertor {
namespace {

using test::positionColour;

// Fixture that puts the view on the screen and drives it with real pointer events. The page is
// neither scrolled nor zoomed, so a viewport position equals a page position and the tests can
// compare the screen at screenOf(p) directly with positionColour(p).
class ViewOnX : public ::testing::Test {
protected:
    WorkingImage image;
    // Works on image by reference, so image has to be declared first: it is then built before the
    // view and destroyed after it.
    GraphView view {image};

    void SetUp() override
    {
        ZELICON_REQUIRE_TOOL("xdotool");
        ZELICON_REQUIRE_TOOL("import");
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
        view.ShowPage(test::positionPage(400, 300));
        view.InitWorkingImage();
        // The fixed-frame test relies on this choice: its expected region is 32 × 32.
        view.rbtn32->click();
        view.setGeometry(60, 40, 700, 560);
        view.show();
        // The native window handle is null until the window has been created, hence the check
        // before isExposed().
        ASSERT_TRUE(test::waitUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
        // The requested position takes effect through the X server. Points mapped before that
        // would send the pointer to stale screen coordinates.
        ASSERT_TRUE(test::waitUntil([&] { return view.imageMain->viewport()->mapToGlobal(QPoint(0, 0)).x() >= 60; }));
    }
    QPoint screenOf(QPoint client) const { return view.imageMain->viewport()->mapToGlobal(client); }
    // Runs xdotool with the steps, beside the event loop.
    static bool pointer(const QStringList &steps)
    {
        QProcess gesture;
        gesture.start("xdotool", steps);
        // waitUntil lets this process handle X events while xdotool runs, so the view can react
        // between the steps.
        const bool ended = test::waitUntil([&] { return gesture.state() == QProcess::NotRunning; });
        return ended && gesture.exitCode() == 0;
    }
    static QStringList moveTo(QPoint at)
    {
        // xdotool accepts chained commands, so these lists can be joined with + into one run. The
        // pause gives the view time to handle the motion before the next step.
        return {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.3"};
    }
};

TEST_F(ViewOnX, DraggedFreeMarqueeBecomesTheWorkingImageEvenUnderAnotherWindow)
{
    ZELICON_REQUIRE_TOOL("xmessage");
    ZELICON_REQUIRE_TOOL("xwininfo");
    view.atTool_MarqueeRandom->trigger();
    const QPoint from(70, 60), to(150, 120);
    // Another program's window covers the region's bottom-left corner, away from the pointer's path.
    test::XMessageWindow other(0, 0, "covering");
    ASSERT_FALSE(other.id().empty());
    const std::optional<test::XFrame> frame = test::xwininfoFrame(other.id());
    ASSERT_TRUE(frame);
    const QPoint corner = screenOf(QPoint(100, 100));
    // With its left edge one window width left of the corner, the window lies over x < 100, y >=
    // 100 in viewport terms. Of the region 70..149 × 60..119 it can hide only 70..99 × 100..119,
    // and the drag through (110, 90) stays clear of that.
    ASSERT_EQ(test::runTool("xdotool", {"windowmove", other.id(), std::to_string(corner.x() - frame->width),
                                        std::to_string(corner.y())}).exitCode, 0);
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::XFrame> moved = test::xwininfoFrame(other.id());
        return moved && moved->left == corner.x() - frame->width;
    }));

    test::ScratchFolder scratch;
    const std::string shot = scratch.file("screen.png");
    ASSERT_EQ(test::runTool("import", {"-window", "root", shot}).exitCode, 0);
    const QImage screen(QString::fromStdString(shot));
    // Unless the patch is known to be hidden, the pixel comparison at the end would prove nothing
    // about overlapping windows.
    ASSERT_NE(screen.pixel(screenOf(QPoint(90, 110))) & 0xFFFFFF, positionColour(90, 110)) << "not covered";

    ASSERT_TRUE(pointer(moveTo(screenOf(from)) + QStringList{"mousedown", "1", "sleep", "0.3"} +
                        moveTo(screenOf(QPoint(110, 90))) + moveTo(screenOf(to)) + QStringList{"mouseup", "1"}));
    // The end point is exclusive: 150 - 70 gives 80 columns and 120 - 60 gives 60 rows. The
    // release may be handled after xdotool has exited, so the size is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return view.WorkImage().width() == 80; }));
    ASSERT_EQ(view.WorkImage().height(), 60);
    // Pixel (0, 0) of the working image is page pixel (70, 60). The hidden patch is compared too,
    // so colours taken from the screen would fail here.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(view.WorkImage().pixel(x, y), positionColour(70 + x, 60 + y)) << x << "," << y;
}

TEST_F(ViewOnX, FixedFrameLiesJustOutsideTheUnchangedRegion)
{
    view.atTool_MarqueeFixed->trigger();
    const QPoint at(180, 140);
    ASSERT_TRUE(pointer(moveTo(screenOf(QPoint(100, 100))) + moveTo(screenOf(QPoint(150, 120))) + moveTo(screenOf(at))));
    // No button is pressed: the fixed frame follows the pointer alone.
    ASSERT_TRUE(test::waitUntil([&] { return view.MarqueeEnd() == at; }));

    // The pointer marks the exclusive bottom-right corner, so (180, 140) gives 148..179 ×
    // 108..139.
    const QRect region(at.x() - 32, at.y() - 32, 32, 32);
    // Accepts a screenshot when the region shows page colours and the two-pixel ring around it is
    // purely black or white.
    const auto framed = [&](const QImage &screen) {
        for (int y = region.top() - 2; y <= region.bottom() + 2; ++y)
            for (int x = region.left() - 2; x <= region.right() + 2; ++x) {
                const QRgb shown = screen.pixel(screenOf(QPoint(x, y))) & 0xFFFFFF;
                if (region.contains(x, y) ? shown != positionColour(x, y) : shown != 0 && shown != 0xFFFFFF)
                    return false;
            }
        return true;
    };
    test::ScratchFolder scratch;
    const std::string shot = scratch.file("screen.png");
    // The repaint reaches the screen some time after the frame has moved.
    const QImage screen = test::waitForPicture([&] {
        const test::ToolResult taken = test::runTool("import", {"-window", "root", shot});
        EXPECT_EQ(taken.exitCode, 0) << taken.errors;
        return QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_RGB32);
    }, [&](const QImage &picture) { return !picture.isNull() && framed(picture); });
    ASSERT_FALSE(screen.isNull());

    // Repeats the check of framed pixel by pixel, so that a failure names the coordinates.
    for (int y = region.top() - 2; y <= region.bottom() + 2; ++y) {
        for (int x = region.left() - 2; x <= region.right() + 2; ++x) {
            const QPoint onScreen = screenOf(QPoint(x, y));
            const QRgb shown = screen.pixel(onScreen) & 0xFFFFFF;
            if (region.contains(x, y))
                ASSERT_EQ(shown, positionColour(x, y)) << x << "," << y;
            else
                ASSERT_TRUE(shown == 0 || shown == 0xFFFFFF) << x << "," << y;
        }
    }
    // Just beyond the frame the page shows again.
    EXPECT_EQ(screen.pixel(screenOf(QPoint(region.left() - 3, region.top() + 5))) & 0xFFFFFF,
              positionColour(region.left() - 3, region.top() + 5));
}

} // namespace
} // namespace zelicon::convertor
