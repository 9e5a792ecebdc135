/*
 * Builds a dialog's frame in two steps: first the tab control with its empty page, then, once the
 * caller has filled that page, the OK button and the layout that places both. The second step
 * needs the tab control that the first returned.
 */
#include "PropertyFrame.h"

#include "core/config/uLanguage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelicon::librarian {

QTabWidget *makeGeneralPage(QDialog *dialog, QWidget *&tabGeneral)
{
    auto *pages = new QTabWidget(dialog);
    pages->setObjectName(QStringLiteral("PageControl1"));
    tabGeneral = new QWidget(pages);
    tabGeneral->setObjectName(QStringLiteral("tabGeneral"));
    pages->addTab(tabGeneral, Translate(QStringLiteral("General")));
    return pages;
}

QPushButton *addOkButtonBelow(QDialog *dialog, QTabWidget *pages)
{
    auto *ok = new QPushButton(Translate(QStringLiteral("&OK")), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    // Constructing the layout with the dialog installs it, so the dialog must not have one yet.
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    return ok;
}

} // namespace zelicon::librarian
