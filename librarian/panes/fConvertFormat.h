#pragma once
// TfrmConvertFormat: the modal dialog in which the user picks the size and colour depth of a new image
// made from the current one. It refuses a format the icon already holds and stays open then. The rules
// (presets, typed sizes, the chosen format) are in uImageFormats.h. User-interface thread only.

#include "librarian/model/uImageFormats.h"

#include <QDialog>

#include <array>

class QAction;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zelicon {
class TQVIcon;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmConvertFormat final : public QDialog {
    Q_OBJECT
public:
    TfrmConvertFormat(const TQVIcon &icon, const TImageFormat &preset, QWidget *parent = nullptr);

    // The format the checked radios and the spin edits stand for.
    TImageFormat Chosen() const;

    QGroupBox *groupSize;
    QRadioButton *ck16, *ck24, *ck32, *ck48, *ck64, *ck80, *ck96, *ck128, *ckCustom;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    QGroupBox *groupDepth;
    QRadioButton *ckmono, *ck16c, *ck256c, *ck16bc, *ck24bc;
    QAction *atOK;
    QAction *atCancel;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    void atOKExecute();
    void customToggled();

    const TQVIcon &m_icon;
    std::array<QRadioButton *, std::size(kConvertSides)> m_sizeRadios;
    std::array<QRadioButton *, std::size(kConvertDepths)> m_depthRadios;
};

// Opens the dialog preset with the three values; on OK writes the chosen ones back and returns true,
// otherwise leaves them and returns false.
bool SelectImageFormat(const TQVIcon &icon, int &width, int &height, int &bitCount);

} // namespace zelicon::librarian
