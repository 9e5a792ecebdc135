/*
 * Turns the saveable rows of a format table into combo items and selects the one matching an
 * extension.
 */
#include "librarian/dialogs/SaveFormatList.h"

#include "base/TextUtil.h"
#include "core/formats/ISee.h"

#include <QComboBox>
#include <QString>

namespace zelicon::librarian {

int fillSaveFormats(QComboBox *combo, const TISeeBitmap &formats, const QString &ext)
{
    const std::string wanted = trimmed(ext.toStdString());
    int chosen = -1;
    int chosenRow = -1;
    for (int row = 0; row < formats.FormatCount(); ++row) {
        const TISeeImageIO &format = formats.Format(row);
        if (!format.Save)
            continue;
        if (chosen < 0 && sameTextAscii(trimmed(format.Ext), wanted)) {
            // The count before adding is this item's index; with row 0 not saveable, a match in
            // row 1 is item 0 but row 1.
            chosen = combo->count();
            chosenRow = row;
        }
        combo->addItem(QString::fromStdString(format.Description + " (*." + format.Ext + ")"), row);
    }
    combo->setCurrentIndex(chosen >= 0 ? chosen : 0);
    return chosenRow;
}

} // namespace zelicon::librarian
