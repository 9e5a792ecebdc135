#pragma once
// The orientation a photo's EXIF block asks for, and turning an image body upright by it. Cameras store the
// picture as the sensor saw it and name in tag 0x0112 of the first image directory how it is to be shown
// (1 as stored; 2 mirrored; 3 turned half round; 4 flipped; 5 mirrored and turned left; 6 turned right;
// 7 mirrored and turned right; 8 turned left). Every photo viewer applies it, so our loaders do too.

#include "qvgraph/iseeirw.h"

#include "base/ByteReader.h"

namespace qvgraph {

// The orientation (1 to 8) named by an APP1 segment's payload ("Exif\0\0" and a TIFF header); 1 when the
// payload is no EXIF block, holds no orientation, or holds one out of range. Every offset is checked.
int exifOrientation(zelicon::ByteView app1Payload);

// Turns a body of whole bytes per pixel (8, 24 or 32 bits) upright for `orientation`; sides
// swap for 5 to 8. False, with the body unchanged, for any other body or when memory runs out.
bool orientBody(ImageBody &body, int orientation);

} // namespace qvgraph
