#pragma once
// The OK and Cancel buttons at the foot of a dialog, made one way: right-aligned in one row below the
// dialog's parts, their captions through Translate, OK the default button and Cancel rejecting the
// dialog. The buttons and the layout belong to the dialog. UI thread only.

#include <functional>
#include <initializer_list>

class QDialog;
class QPushButton;
class QWidget;

namespace zelicon {

struct OkCancelButtons {
    QPushButton *ok;
    QPushButton *cancel;
};

// Lays `dialog` out as a column of `parts`, top to bottom, above the OK and Cancel row; OK runs `onOk`.
OkCancelButtons layOutWithOkCancel(QDialog *dialog, std::initializer_list<QWidget *> parts, std::function<void()> onOk);

} // namespace zelicon
