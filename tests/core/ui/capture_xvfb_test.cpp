// The screen capture on a real X server (run by tests/support/run-under-xvfb.sh on a 1024 x 768 Xvfb
// without a window manager). The root window is painted with xsetroot, other programs' windows come from
// xmessage, the pointer and keyboard are driven with xdotool, and xwininfo says where windows are.

#include "core/ui/fCapture.h"

#include "core/ui/CaptureOverlay.h"
#include "core/ui/capture3.h"

#include "ScriptedDialogHook.h"
#include "TestSupport.h"
#include "WidgetTest.h"
#include "XWindows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>
#include <QWindow>

#include <deque>
#include <memory>

namespace zelicon {
namespace {

using test::runTool;
using test::ScriptedDialogHook;

// The captures in these tests do without the dialog's waiting time.
constexpr TCaptureTiming kNoWait{0};

// The root is tiled with a 16 x 16 pattern whose pixel at (x, y) is foreground when this holds, so every
// captured pixel tells where on the screen it came from.
bool tileBit(int x, int y) { return (x % 16 * 3 + y % 16 * 5) % 7 < 3; }
constexpr QRgb kForeground = qRgb(0xff, 0x00, 0x00);
constexpr QRgb kBackground = qRgb(0x00, 0x00, 0xff);
QRgb rootPixel(int x, int y) { return tileBit(x, y) ? kForeground : kBackground; }

// Writes the pattern as XBM source text, the format xsetroot reads: 16 rows of two bytes each. In
// row 0 the bits for x = 0, 3, 5 and 7 are set in the first byte, which gives 0xa9.
std::string tileBitmap()
{
    std::string xbm = "#define tile_width 16\n#define tile_height 16\nstatic unsigned char tile_bits[] = {\n";
    for (int y = 0; y < 16; ++y) {
        for (int half = 0; half < 2; ++half) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit)
                byte |= tileBit(half * 8 + bit, y) ? 1 << bit : 0;  // leftmost pixel in the lowest bit
            char text[8];
            std::snprintf(text, sizeof text, "0x%02x,", byte);
            xbm += text;
        }
        xbm += "\n";
    }
    return xbm + "};\n";
}

// Returns void because ASSERT_EQ needs that. A failure ends only this function; the caller carries
// on with the failure recorded.
void run(const std::string &program, const std::vector<std::string> &arguments)
{
    const test::ToolResult result = runTool(program, arguments);
    ASSERT_EQ(result.exitCode, 0) << program << ": " << result.errors;
}

using OverlayAction = std::function<void(TCaptureOverlay *)>;

// Acts on the overlays of one capture in turn: each action runs once its overlay shows the frozen screen,
// and the next is armed only when that overlay has closed, so it cannot act on the same one twice.
void driveOverlays(std::shared_ptr<std::deque<OverlayAction>> actions)
{
    test::onNextModal([actions](QWidget *modal) {
        auto *overlay = qobject_cast<TCaptureOverlay *>(modal);
        ASSERT_NE(overlay, nullptr) << "an overlay was expected, not " << modal->metaObject()->className();
        ASSERT_TRUE(test::waitUntil(
            [&] { return overlay->hasPainted() && overlay->windowHandle() && overlay->windowHandle()->isExposed(); }));
        // Copied out before pop_front destroys the element in the queue.
        const OverlayAction action = actions->front();
        actions->pop_front();
        action(overlay);
        ASSERT_TRUE(test::waitUntil([&] { return !overlay->isVisible(); })) << "the overlay did not close";
        if (!actions->empty())
            driveOverlays(actions);
    });
}

// Chooses the style (and size list entry) in the capture dialog, presses Capture and drives the overlays.
void arrangeCapture(TCaptureStyle style, int sizeIndex, std::deque<OverlayAction> actions)
{
    // The handler runs only later, while RunCaptureDialog shows the dialog, so the queue is shared
    // to outlive this function. For the same reason a test calls arrangeCapture first and
    // RunCaptureDialog after it.
    auto queue = std::make_shared<std::deque<OverlayAction>>(std::move(actions));
    test::onNextModal([style, sizeIndex, queue](QWidget *modal) {
        auto *form = qobject_cast<TfrmCapture *>(modal);
        ASSERT_NE(form, nullptr);
        // The ids in the button group are the numbers of the styles.
        form->styleButtons->button(int(style))->click();
        form->combIconSize->setCurrentIndex(sizeIndex);
        form->btnCapture->click();
        // The overlays are armed only now because the handler for the next modal window was taken
        // by the dialog itself. Desktop needs no overlay and passes an empty queue.
        if (!queue->empty())
            driveOverlays(queue);
    });
}

OverlayAction xdotool(std::vector<std::string> arguments)
{
    // The input goes through the X server instead of straight to the overlay, so it arrives the
    // way a user's would. The arguments are copied because the action runs after this function has
    // returned.
    return [arguments](TCaptureOverlay *) {
        // Start away from the target, so that the first move of the action is a real motion.
        run("xdotool", {"mousemove", "7", "7"});
        run("xdotool", arguments);
    };
}

// Paints the root window with the pattern and shows a window that stands for the program's main
// window, which a capture has to hide and bring back.
class CaptureOnX : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"xdotool", "xsetroot", "xwininfo"})
            ZELICON_REQUIRE_TOOL(tool);
        // Under another Qt platform the windows would not be on the X server that the tools look
        // at and drive.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
        test::writeFile(m_scratch.file("tile.xbm"), tileBitmap());
        run("xsetroot", {"-bitmap", m_scratch.file("tile.xbm"), "-fg", "#ff0000", "-bg", "#0000ff"});
        m_main.setWindowTitle("main window");
        // Covers x 80 to 380 and y 80 to 280, so it lies over the area that the drag tests
        // capture. If it were not hidden, their pictures would not match the pattern.
        m_main.setGeometry(80, 80, 300, 200);
        m_main.show();
        // The window must really be on the screen before a capture starts, or there would be
        // nothing to hide.
        ASSERT_TRUE(test::waitUntil([&] { return m_main.windowHandle()->isExposed(); }));
    }

    ScriptedDialogHook m_hook;
    // Declared after m_hook because it refers to it, so it is also destroyed first.
    ScopedDialogHook m_install{m_hook};
    test::ScratchFolder m_scratch;
    QWidget m_main;
};

// Compares the picture with the pattern at its place on the screen. The right and bottom edges are
// exclusive, and whatever lies beyond the 1024 x 768 screen must be black.
void expectRootPixels(const TBitmap &picture, int left, int top, int right, int bottom)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int sx = left + x;
            const int sy = top + y;
            const bool onScreen = sx >= left && sx < right && sy >= top && sy < bottom && sx < 1024 && sy < 768;
            const QRgb expected = onScreen ? rootPixel(sx, sy) : qRgb(0, 0, 0);
            // The mask drops the alpha byte that qRgb sets to 0xff, since the bitmap's pixels come
            // without it.
            ASSERT_EQ(picture.pixel(x, y), expected & 0xFFFFFF) << "at " << x << "," << y;
        }
    }
}

TEST_F(CaptureOnX, DesktopIsTheWholeScreenWithoutTheProgramsWindows)
{
    // One plain colour replaces the pattern, so a pixel of any other colour belongs to a window
    // that was not hidden.
    run("xsetroot", {"-solid", "#3366cc"});
    const std::optional<test::XFrame> root = test::xwininfoFrame("-root");
    ASSERT_TRUE(root.has_value());
    arrangeCapture(TCaptureStyle::Desktop, 2, {});
    TBitmap picture;
    // Starts as a style other than the expected one, so the check below proves that the call has
    // set it.
    TCaptureStyle style = TCaptureStyle::Icon;
    ASSERT_TRUE(RunCaptureDialog(picture, style, kNoWait));
    EXPECT_EQ(style, TCaptureStyle::Desktop);
    ASSERT_EQ(picture.width(), root->width);
    ASSERT_EQ(picture.height(), root->height);
    // Counted instead of checked one by one, so a window left on the screen gives one failure and
    // not thousands.
    int others = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            others += picture.pixel(x, y) != 0x3366cc;
    EXPECT_EQ(others, 0) << "pixels that are not the root's colour: the program's windows were on the screen";
    EXPECT_TRUE(m_main.isVisible());
}

TEST_F(CaptureOnX, DraggedAreaIsCopiedFromTheScreen)
{
    // The drag runs from (100, 100) to (164, 132) and must give 64 x 32 pixels, so the point of
    // release is not part of the picture.
    arrangeCapture(TCaptureStyle::Area, 2, {xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "164",
                                                     "132", "mouseup", "1"})});
    TBitmap picture;
    TCaptureStyle style = TCaptureStyle::Desktop;
    ASSERT_TRUE(RunCaptureDialog(picture, style, kNoWait));
    EXPECT_EQ(style, TCaptureStyle::Area);
    ASSERT_EQ(picture.width(), 64);
    ASSERT_EQ(picture.height(), 32);
    expectRootPixels(picture, 100, 100, 164, 132);
    EXPECT_TRUE(m_hook.messages.empty());
}

TEST_F(CaptureOnX, ReversedDragIsReportedOnceAndTheNextDragIsCaptured)
{
    int shows = 0;
    // Counts how often the main window is shown. The filter returns false so that the window still
    // handles its events. It is installed after the fixture has shown the window, so that first
    // show does not count.
    struct Counter : QObject {
        int *shows;
        explicit Counter(int *s) : shows(s) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            *shows += event->type() == QEvent::Show;
            return false;
        }
    } counter(&shows);
    m_main.installEventFilter(&counter);
    bool hiddenDuringMessage = false;
    m_hook.onMessage = [&](const MessageRequest &) { hiddenDuringMessage = !m_main.isVisible(); };

    // The first drag goes up and to the left, which is reported and followed by a new overlay. The
    // second is the same drag in the accepted direction.
    arrangeCapture(TCaptureStyle::Area, 2,
                   {xdotool({"mousemove", "164", "132", "mousedown", "1", "mousemove", "100", "100", "mouseup", "1"}),
                    xdotool({"mousemove", "100", "100", "mousedown", "1", "mousemove", "164", "132", "mouseup", "1"})});
    TBitmap picture;
    TCaptureStyle style = TCaptureStyle::Desktop;
    ASSERT_TRUE(RunCaptureDialog(picture, style, kNoWait));
    ASSERT_EQ(m_hook.messages.size(), 1u);
    EXPECT_EQ(m_hook.messages[0].text, "Error selecting rectangle, try again!");
    EXPECT_TRUE(hiddenDuringMessage);
    ASSERT_EQ(picture.width(), 64);
    ASSERT_EQ(picture.height(), 32);
    expectRootPixels(picture, 100, 100, 164, 132);
    EXPECT_TRUE(m_main.isVisible());
    // The window stays hidden from the first overlay through the message to the second one and
    // comes back once. Showing it in between would raise the count and could put it into the
    // picture.
    EXPECT_EQ(shows, 1);
}

TEST_F(CaptureOnX, IconFrameAtTheRightEdgeKeepsItsSizePaddedBlack)
{
    // The frame starts at x = 1000 and is 32 wide, so only its columns 0 to 23 are on the 1024
    // wide screen. Columns 24 to 31 must be black instead of making the picture narrower.
    arrangeCapture(TCaptureStyle::Icon, 2, {xdotool({"mousemove", "1000", "200", "click", "1"})});
    TBitmap picture;
    TCaptureStyle style = TCaptureStyle::Desktop;
    ASSERT_TRUE(RunCaptureDialog(picture, style, kNoWait));
    EXPECT_EQ(style, TCaptureStyle::Icon);
    ASSERT_EQ(picture.width(), 32);
    ASSERT_EQ(picture.height(), 32);
    expectRootPixels(picture, 1000, 200, 1032, 232);
    EXPECT_EQ(picture.pixel(31, 31), 0u);
}

TEST_F(CaptureOnX, PointingAtAnotherProgramsButtonCapturesThatButton)
{
    ZELICON_REQUIRE_TOOL("xmessage");
    test::XMessageWindow message(500, 400, "zelicon-capture-probe");
    ASSERT_FALSE(message.id().empty()) << "the message window was not shown";
    const std::string button = message.leftButton();
    ASSERT_FALSE(button.empty());
    // The expected rectangle comes from xwininfo and not from the code under test.
    const std::optional<test::XFrame> frame = test::xwininfoFrame(button);
    ASSERT_TRUE(frame.has_value());
    const int border = frame->border, left = frame->left, top = frame->top;
    const int width = frame->width, height = frame->height;

    const std::string cx = std::to_string(left + width / 2), cy = std::to_string(top + height / 2);
    bool highlighted = false;
    arrangeCapture(TCaptureStyle::WindowOrControl, 2, {[&](TCaptureOverlay *overlay) {
                       // Moves away first, so that the move to the button's centre is a real
                       // motion. The click is sent separately, after the highlight has been
                       // checked.
                       run("xdotool", {"mousemove", "7", "7"});
                       run("xdotool", {"mousemove", cx, cy});
                       // The current record is negative until something is highlighted. Its
                       // rectangle must then be the button's own, not that of the message window
                       // around it.
                       auto *form3 = qobject_cast<TForm3 *>(overlay);
                       // The first highlight comes with the timer's next tick.
                       highlighted = test::waitUntil([&] { return form3->currentRecord() >= 0; }) &&
                                     form3->records()[std::size_t(form3->currentRecord())].rect ==
                                         TScreenRect{left, top, left + width, top + height};
                       run("xdotool", {"click", "1"});
                   }});
    TBitmap picture;
    TCaptureStyle style = TCaptureStyle::Desktop;
    const bool captured = RunCaptureDialog(picture, style, kNoWait);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(highlighted) << "the overlay highlighted another rectangle";
    EXPECT_EQ(style, TCaptureStyle::WindowOrControl);
    EXPECT_EQ(picture.width(), width);
    EXPECT_EQ(picture.height(), height);
    // The border is drawn by the X server itself, so it is on the screen at once: the picture's outer ring
    // must be the button's border, wherever the label is redrawn.
    if (border > 0) {
        // Takes the same rectangle from the live screen with another program as the reference. If
        // that tool fails, the border comparison is left out and the checks above still count.
        const test::ToolResult shot = runTool("import", {"-window", "root", "-crop",
                                                         std::to_string(width) + "x" + std::to_string(height) + "+" +
                                                             std::to_string(left) + "+" + std::to_string(top),
                                                         "+repage", m_scratch.file("button.png")});
        if (shot.exitCode == 0) {
            const QImage expected(QString::fromStdString(m_scratch.file("button.png")));
            // The sizes must agree before the loop reads the last row and column of both pictures.
            ASSERT_EQ(expected.size(), QSize(width, height));
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(picture.pixel(x, 0), expected.pixel(x, 0) & 0xFFFFFF) << "top border at " << x;
                EXPECT_EQ(picture.pixel(x, height - 1), expected.pixel(x, height - 1) & 0xFFFFFF) << "bottom at " << x;
            }
        }
    }
}

TEST_F(CaptureOnX, EscapeOnTheOverlayCancels)
{
    arrangeCapture(TCaptureStyle::Area, 2, {[](TCaptureOverlay *) { run("xdotool", {"key", "Escape"}); }});
    // A small green picture and the Icon style serve as marks: after a cancel, both must come back
    // untouched.
    TBitmap picture(4, 4);
    picture.fill(0x00ff00);
    TCaptureStyle style = TCaptureStyle::Icon;
    EXPECT_FALSE(RunCaptureDialog(picture, style, kNoWait));
    EXPECT_EQ(picture.width(), 4);
    EXPECT_EQ(picture.pixel(3, 3), 0x00ff00u);
    EXPECT_EQ(style, TCaptureStyle::Icon);
    EXPECT_TRUE(m_hook.messages.empty());
    EXPECT_TRUE(m_main.isVisible());
}

} // namespace
} // namespace zelicon
