#pragma once
// TfrmCustomSize: the small dialog that asks for a custom icon width and height. The spin boxes take any
// value from 0 to 999 as typed, so that OK can refuse a size outside 16 to 128 with a message instead of
// the boxes clamping it silently; the check itself is isCustomSizeAllowed (GraphRules.h). UI thread only.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace zelicon::convertor {

class TfrmCustomSize : public QDialog {
public:
    explicit TfrmCustomSize(QWidget *parent = nullptr);

    QLabel *lbTitle = nullptr;
    QSpinBox *seditWidth = nullptr;
    QLabel *lbBy = nullptr;
    QSpinBox *seditHeight = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    int IconWidth() const;
    void SetIconWidth(int width);
    int IconHeight() const;
    void SetIconHeight(int height);

    void ApplyLanguage();
    // Closes with OK when both sides are allowed; otherwise says "Incorrect icon size" and stays open.
    void btnOKClick();
};

// Runs the dialog over `width` × `height`; on OK writes the new size back and answers true.
bool ShowCustomSizeDialog(int &width, int &height, QWidget *parent = nullptr);

} // namespace zelicon::convertor
