#pragma once
// The image view's test pages (tests/data/convertor/make-pages.py): every pixel names its own position.

#include "core/formats/ISee.h"

#include "TestSupport.h"

#include <QPoint>

namespace zelicon::test {

inline Rgb positionColour(int x, int y)
{
    return qvicon::rgb(unsigned(x) & 0xFF, unsigned(y) & 0xFF, unsigned(x >> 8) | (unsigned(y >> 8) << 4));
}

inline QPoint positionOf(Rgb colour)
{
    const unsigned high = qvicon::blueOf(colour);
    return {int(qvicon::redOf(colour) | ((high & 0x0F) << 8)), int(qvicon::greenOf(colour) | ((high >> 4) << 8))};
}

// The page "position-WxH.png" as the loader gives it.
inline TBitmap positionPage(int width, int height)
{
    TISeeBitmap page;
    page.LoadFromFile(dataPath("convertor/position-" + std::to_string(width) + "x" + std::to_string(height) + ".png"));
    EXPECT_EQ(page.width(), width) << page.LastError();
    return TBitmap(page);
}

} // namespace zelicon::test
