/*
 * Builds a modal question with a check box and reports the answer. ShowConfirm fills in the texts
 * of a TfrmConfirm, runs it and copies the box's state out only after OK.
 */
#include "fConfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

TfrmConfirm::TfrmConfirm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      lbMsg(new QLabel(this)), ckCheck(new QCheckBox(this)), btnOk(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(QStringLiteral("Confirm"));
    // The smallest size, not a fixed one: a larger font grows the dialog instead of clipping its text.
    setMinimumSize(303, 101);
    lbMsg->setAlignment(Qt::AlignCenter);
    lbMsg->setWordWrap(true);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ckCheck);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbMsg, 1);
    layout->addLayout(buttons);
}

bool ShowConfirm(const QString &Message, const QString &CheckCaption, bool &Checked, QWidget *parent)
{
    // The dialog belongs to the top-level window of the given widget, so a pane can pass itself.
    // It lives on the stack and is gone when the function returns.
    TfrmConfirm dialog(parent ? parent->window() : nullptr);
    // Without this, closing the dialog while no other window is visible could count as closing the
    // last window and end the application.
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    dialog.lbMsg->setText(Message);
    dialog.ckCheck->setText(CheckCaption);
    dialog.ckCheck->setChecked(false);
    // This must follow setText, since the size is computed from the current texts.
    dialog.adjustSize();  // tall enough for the wrapped message
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Checked = dialog.ckCheck->isChecked();
    return true;
}

} // namespace zelicon::librarian
