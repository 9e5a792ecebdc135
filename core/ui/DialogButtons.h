#pragma once
// The OK and Cancel buttons at the foot of a dialog, made one way: right-aligned in one row, their captions
// through Translate, OK the default button and Cancel rejecting the dialog. The buttons belong to the
// dialog; the row is for the caller's layout to take. UI thread only.

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace zelicon {

struct OkCancelButtons {
    QPushButton *ok;
    QPushButton *cancel;
    QHBoxLayout *row;  // not yet in a layout
};

// OK and Cancel of `dialog`; what OK does is the caller's to connect.
OkCancelButtons makeOkCancelButtons(QDialog *dialog);

} // namespace zelicon
