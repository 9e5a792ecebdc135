#pragma once
// The small picture of an icon that a dialog shows beside its text (the properties dialog, the progress
// dialog of the icon jobs). User-interface thread.

#include <QColor>
#include <QPixmap>

namespace zelicon {
class TQVIcon;
} // namespace zelicon

namespace zelicon::librarian {

// The image the library chooses for `side` × `side` at 256 colours, drawn as the grid draws it: through
// its mask onto an opaque `background`, so that its transparent pixels show the background. The mask's
// raster operations need what lies underneath; over a transparent picture they would leave those pixels
// black. Null `icon`: the background alone.
QPixmap iconPicture(const TQVIcon *icon, int side, const QColor &background);

} // namespace zelicon::librarian
