/*
 * Builds the custom-size dialog in code and runs it modally. ShowCustomSizeDialog puts the
 * caller's size in the two boxes and runs the dialog until btnOKClick accepts or Cancel rejects.
 * An accepted size goes back through the same references it came in by.
 */
#include "convertor/fCustSize.h"

#include "convertor/GraphRules.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace zelicon::convertor {

namespace {

constexpr int kSpinMaximum = 999;

QSpinBox *makeSideBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The range is wider than the sizes OK accepts, so a typed 200 reaches btnOKClick as 200.
    box->setRange(0, kSpinMaximum);
    box->setValue(32);
    return box;
}

} // namespace

TfrmCustomSize::TfrmCustomSize(QWidget *parent) : QDialog(parent)
{
    lbTitle = new QLabel(QStringLiteral("Custom icon size:"), this);
    seditWidth = makeSideBox(this);
    lbBy = new QLabel(QStringLiteral("X"), this);
    seditHeight = makeSideBox(this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnOK->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lbTitle, 0, 0, 1, 3);
    layout->addWidget(seditWidth, 1, 0);
    layout->addWidget(lbBy, 1, 1);
    layout->addWidget(seditHeight, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 3);

    connect(btnOK, &QPushButton::clicked, this, &TfrmCustomSize::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it sets texts on the title label and both buttons, which must exist by then.
    ApplyLanguage();
}

int TfrmCustomSize::IconWidth() const { return seditWidth->value(); }
// QSpinBox clamps to its range: a width of 1200 given here becomes 999.
void TfrmCustomSize::SetIconWidth(int width) { seditWidth->setValue(width); }
int TfrmCustomSize::IconHeight() const { return seditHeight->value(); }
void TfrmCustomSize::SetIconHeight(int height) { seditHeight->setValue(height); }

void TfrmCustomSize::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Custom size")));
    lbTitle->setText(Translate(QStringLiteral("Custom icon size:")));
    btnOK->setText(Translate(QStringLiteral("&OK")));
    btnCancel->setText(Translate(QStringLiteral("&Cancel")));
}

void TfrmCustomSize::btnOKClick()
{
    // A refusal returns without accept(), so the typed numbers stay in the boxes to be corrected.
    if (!isCustomSizeAllowed(IconWidth(), IconHeight())) {
        showMessage(Translate(QStringLiteral("Incorrect icon size")), MessageKind::Warning, this);
        return;
    }
    accept();
}

bool ShowCustomSizeDialog(int &width, int &height, QWidget *parent)
{
    TfrmCustomSize dialog(parent);
    dialog.SetIconWidth(width);
    dialog.SetIconHeight(height);
    // On Cancel the caller's width and height keep the values they had.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = dialog.IconWidth();
    height = dialog.IconHeight();
    return true;
}

} // namespace zelicon::convertor
