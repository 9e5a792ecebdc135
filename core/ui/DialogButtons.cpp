/*
 * Creates the two buttons, connects them, then stacks the caller's parts and the button row in a
 * new layout on the dialog.
 */
#include "core/ui/DialogButtons.h"

#include "core/config/uLanguage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon {

OkCancelButtons layOutWithOkCancel(QDialog *dialog, std::initializer_list<QWidget *> parts, std::function<void()> onOk)
{
    OkCancelButtons buttons {};
    buttons.ok = new QPushButton(Translate(QStringLiteral("&OK")), dialog);
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(Translate(QStringLiteral("&Cancel")), dialog);
    // Nothing here accepts the dialog: closing it on OK is up to `onOk`.
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    // Constructing the layout with the dialog installs it there, so the dialog must not have a
    // layout yet.
    auto *layout = new QVBoxLayout(dialog);
    for (QWidget *part : parts)
        layout->addWidget(part);
    layout->addLayout(row);
    return buttons;
}

} // namespace zelicon
