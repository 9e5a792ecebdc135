#pragma once
// The screen capture dialog TfrmCapture and the capture it starts. The user chooses a style (the whole
// desktop, a dragged area, the window or control pointed at, or a frame of icon size) and the icon size;
// "Capture" closes the dialog, and the capture then hides every window of the program, waits for the
// screen to settle, lets the user choose on a frozen picture of the screen (TForm2, TForm3, TForm4),
// copies the chosen part of the live screen and shows the windows again.
//
// RunCaptureDialog is the one entry for other units; the capture importer reaches it through the format
// dialog hook (FormatDialogs.h). Everything here runs on the user-interface thread.

#include "core/bitmap/uBitmap.h"
#include "core/formats/CaptureRules.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zelicon {

// The waits of a capture: after the program's windows are hidden, and again after an overlay closed, so
// that the windows below have redrawn themselves before the screen is copied. Tests use 0.
struct TCaptureTiming {
    int delayMs = 800;
};

class TfrmCapture final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCapture(QWidget *parent = nullptr);

    void ApplyLanguage();

    TCaptureStyle captureStyle() const;
    // The icon frame the size controls give.
    QSize iconFrame() const;

    QGroupBox *rgroupStyle;
    QButtonGroup *styleButtons;
    QPushButton *btnCapture;
    QPushButton *btnAbout;  // "Cancel"
    QGroupBox *rgroupIconSize;
    QComboBox *combIconSize;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    QLabel *lbIconSize;

private:
    void buildStyleGroup();
    void buildSizeGroup();
    void rgroupStyleClick();
    void combIconSizeChange();
    QRadioButton *styleButton(TCaptureStyle style) const;
};

// Runs one capture of `style` (`iconFrame` for the Icon style): hides the program's windows, lets the user
// choose, copies the screen and shows the windows again. A rectangle that cannot be used is reported and the
// user chooses again. Nothing when the user left an overlay without choosing (Escape) or the screen could not
// be read (reported).
std::optional<TBitmap> runCapture(TCaptureStyle style, QSize iconFrame, const TCaptureTiming &timing = {});

// Shows the capture dialog and runs the chosen capture. True, with the picture in `bitmap` (a copy) and the
// chosen style in `style`, when a picture was taken; false, and both unchanged, when the user cancelled the
// dialog or an overlay or the capture failed.
bool RunCaptureDialog(TBitmap &bitmap, TCaptureStyle &style, const TCaptureTiming &timing = {});

} // namespace zelicon
