#pragma once
// The confirmation dialog with a check box ("Destroy permanently" for the Libraries pane's Delete).
// Created, run modally and freed by ShowConfirm. UI thread.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelicon::librarian {

class TfrmConfirm final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfirm(QWidget *parent = nullptr);

    QLabel *lbMsg;
    QCheckBox *ckCheck;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

// Shows `Message` with `CheckCaption` on an unchecked box. OK: `Checked` takes the box's state and the
// result is true; Cancel or closing: false, `Checked` untouched.
bool ShowConfirm(const QString &Message, const QString &CheckCaption, bool &Checked, QWidget *parent = nullptr);

} // namespace zelicon::librarian
