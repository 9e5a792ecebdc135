#pragma once
// Colour helpers of the icon grid.

namespace zelicon::librarian {

// Hue (0..360), saturation and lightness (0..100) of an RGB colour whose components are 0..255; each result
// is rounded to the nearest integer, halves to even.
void RGBToHSL(int R, int G, int B, int &H, int &S, int &L);

} // namespace zelicon::librarian
