#pragma once
// The zoom cursors' files: a cursor file (.cur) is read as a type-2 icon directory (base/IconDirectory),
// and its first entry that reads gives the picture (an icon image block, validated and drawn by the icon
// code) and the hot spot.
// readCursorFile is pure and runs on any thread; LoadCursorFile makes the cursor and needs the GUI thread.

#include "base/ByteReader.h"

#include <QCursor>
#include <QImage>
#include <QPoint>

#include <optional>
#include <string>

namespace zelicon::convertor {

struct CursorPicture {
    QImage image;  // ARGB32: the masked pixels transparent
    QPoint hotSpot;
};

// The first image of a cursor file that reads, and its hot spot. Fails on anything but a type-2 directory
// with at least one entry whose block lies in the file and draws, and whose hot spot lies on the picture;
// when no entry reads, with the first entry's failure.
ReadResult<CursorPicture> readCursorFile(ByteView file);

// The cursor of a cursor file; none when the file is missing or unreadable, so the caller keeps its default.
std::optional<QCursor> LoadCursorFile(const std::string &path);

} // namespace zelicon::convertor
