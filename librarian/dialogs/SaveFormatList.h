#pragma once
// The image-format list that the camera and the HTML generator share: a combo box item for each format of
// a TISeeBitmap's table that an image can be saved in. User-interface thread only.

class QComboBox;
class QString;

namespace zelicon {
class TISeeBitmap;
} // namespace zelicon

namespace zelicon::librarian {

// Adds "Description (*.ext)" for each saveable row of `formats`, with the row as the item's data, and makes
// current the first item whose extension is `ext` (both trimmed, ASCII case ignored), else the first item.
// Returns that matching row of `formats`, or -1 when no saveable row has the extension.
int fillSaveFormats(QComboBox *combo, const TISeeBitmap &formats, const QString &ext);

} // namespace zelicon::librarian
