#include "core/ui/DialogButtons.h"

#include "core/config/uLanguage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelicon {

OkCancelButtons makeOkCancelButtons(QDialog *dialog)
{
    OkCancelButtons buttons {};
    buttons.ok = new QPushButton(Translate(QStringLiteral("&OK")), dialog);
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(Translate(QStringLiteral("&Cancel")), dialog);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons.row = new QHBoxLayout;
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    return buttons;
}

} // namespace zelicon
