// The window lookup off X11: on the offscreen platform (as on Wayland) no program sees other programs'
// windows, so there is no tree and no frame, rather than a made-up one.

#include "platform/XWindowTree.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(XWindowTree, OffX11ThereIsNoTreeAndNoFrame)
{
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    EXPECT_EQ(TXWindowTree::snapshot(), nullptr);
    EXPECT_FALSE(xWindowFrame(1).has_value());
}

} // namespace
} // namespace zelicon
