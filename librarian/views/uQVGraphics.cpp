/*
 * Converts an RGB colour to whole-number hue, saturation and lightness from its largest and
 * smallest components; a grey has no spread to divide by and keeps hue and saturation 0.
 */
#include "uQVGraphics.h"

#include <algorithm>
#include <cmath>

namespace zelicon::librarian {

namespace {

// std::nearbyint in the default rounding mode rounds halves to even.
int roundHalfEven(double value) { return int(std::nearbyint(value)); }

} // namespace

void RGBToHSL(int R, int G, int B, int &H, int &S, int &L)
{
    const double r = R / 255.0;
    const double g = G / 255.0;
    const double b = B / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0;
    double s = 0;
    if (max != min) {
        const double d = max - min;
        s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
        if (max == r)
            h = (g - b) / d;
        else if (max == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        // A red with more blue than green comes out negative and wraps by a full turn: (255, 0, 1)
        // gives 359.76 degrees, which rounds to 360.
        h /= 6;
        if (h < 0)
            h += 1;
    }
    H = roundHalfEven(h * 360);
    S = roundHalfEven(s * 100);
    L = roundHalfEven(l * 100);
}

} // namespace zelicon::librarian
