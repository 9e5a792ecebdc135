// The window lookup on a real X server (run by tests/support/run-under-xvfb.sh on a 1024 x 768 Xvfb without
// a window manager): another program's windows come from xmessage, and xwininfo says where they are.

#include "platform/XWindowTree.h"

#include "TestSupport.h"
#include "WidgetTest.h"
#include "XWindows.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

// Base 16 accepts a leading 0x: "0x200003" gives 2097155. An empty string makes stoul throw, so
// SetUp() checks that the ids are not empty before any is converted.
TWindowId idOf(const std::string &hex) { return TWindowId(std::stoul(hex, nullptr, 16)); }

// Turns a size into edges, with right and bottom just outside the window: left 10 and width 30
// give right 40, and column 39 is the last one inside.
TScreenRect rectOf(const test::XFrame &frame)
{
    return {frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

// GoogleTest builds a new fixture for each test, so each gets its own message window, and one test
// may close it without harm to the others.
class WindowsOnX : public testing::Test {
protected:
    // The members are already constructed here, so the window's id can be checked at once. A
    // failed assertion in SetUp() keeps the test body from running.
    void SetUp() override
    {
        for (const char *tool : {"xmessage", "xwininfo"})
            ZELICON_REQUIRE_TOOL(tool);
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through run-under-xvfb.sh";
        ASSERT_FALSE(m_message.id().empty()) << "the message window was not shown";
        m_button = m_message.leftButton();
        ASSERT_FALSE(m_button.empty());
        const std::optional<test::XFrame> frame = test::xwininfoFrame(m_button);
        ASSERT_TRUE(frame.has_value());
        m_buttonFrame = rectOf(*frame);
    }

    test::XMessageWindow m_message{500, 400, "zelicon-lookup-probe"};
    std::string m_button;
    TScreenRect m_buttonFrame;
};

TEST_F(WindowsOnX, FramesAreWhereXwininfoSaysTheyAre)
{
    // The button is checked as well because X stores a child's position relative to its parent;
    // its frame has to be converted to screen coordinates.
    for (const std::string &window : {m_message.id(), m_button}) {
        SCOPED_TRACE(window);
        const std::optional<TScreenRect> frame = xWindowFrame(idOf(window));
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, rectOf(*test::xwininfoFrame(window)));
    }
}

TEST_F(WindowsOnX, TheDeepestWindowUnderAPointIsFound)
{
    const std::unique_ptr<TXWindowTree> tree = TXWindowTree::snapshot();
    ASSERT_NE(tree, nullptr);
    const std::optional<test::XFrame> root = test::xwininfoFrame("-root");
    ASSERT_TRUE(root.has_value());

    const int cx = (m_buttonFrame.left + m_buttonFrame.right) / 2, cy = (m_buttonFrame.top + m_buttonFrame.bottom) / 2;
    // This point also lies inside the message window and the root window, so the answer shows that
    // the innermost one wins.
    EXPECT_EQ(tree->windowAt(cx, cy), (TWindowRecord{idOf(m_button), m_buttonFrame})) << "a button of the message";
    const std::optional<TWindowRecord> bare = tree->windowAt(5, 5);
    ASSERT_TRUE(bare.has_value()) << "the bare desktop is the root window";
    EXPECT_EQ(bare->rect, rectOf(*root));
    // The first column outside the screen: with a width of 1024, the columns run from 0 to 1023.
    EXPECT_FALSE(tree->windowAt(root->width, 5).has_value()) << "right of the screen";
    EXPECT_FALSE(tree->windowAt(5, -1).has_value()) << "above the screen";
}

TEST_F(WindowsOnX, AWindowThatIsGoneHasNoFrame)
{
    const TWindowId message = idOf(m_message.id());
    m_message.close();
    // The window goes away some time after close(), so the test waits until xwininfo no longer
    // finds it.
    ASSERT_TRUE(test::waitUntil([&] { return !test::xwininfoFrame(m_message.id()).has_value(); }));
    EXPECT_FALSE(xWindowFrame(message).has_value());
    const std::unique_ptr<TXWindowTree> tree = TXWindowTree::snapshot();
    ASSERT_NE(tree, nullptr);
    const std::optional<TWindowRecord> there =
        tree->windowAt((m_buttonFrame.left + m_buttonFrame.right) / 2, (m_buttonFrame.top + m_buttonFrame.bottom) / 2);
    // The point is still on the screen, so some window, at least the root, has to be found there.
    ASSERT_TRUE(there.has_value());
    EXPECT_NE(there->window, idOf(m_button)) << "a new tree holds no window of the ended program";
}

} // namespace
} // namespace zelicon
