/*
 * Builds the about box once in its constructor, with the texts looked up in the language current
 * at that moment, and runs it modally. The widgets are children of the dialog or of its panel, so
 * they go with it.
 */
#include "core/ui/fAbout.h"

#include "core/config/uLanguage.h"
#include "core/ui/Product.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The banner lives in this static library's resources; they must be registered before first use.
static void initUiResources() { Q_INIT_RESOURCE(ui); }

namespace zelicon {

namespace {

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Without a parent the dialog attaches to the active window; if there is none it stands alone.
TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent ? parent : QApplication::activeWindow())
{
    // Must come before the banner's pixmap is loaded below: a resource that is not registered is
    // not found, and the pixmap would be empty.
    initUiResources();
    setObjectName("frmAbout");
    const QString product = TranslateCopyright(QString(kProductName));
    setWindowTitle(Translate(QStringLiteral("About")) + " " + product);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setPixmap(QPixmap(QStringLiteral(":/zelicon/ui/about-banner.png")));
    auto *banner = new QHBoxLayout(Panel1);
    banner->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the banner centred when the texts make the dialog wider
    // than the picture.
    banner->addStretch();
    banner->addWidget(Image1);
    banner->addStretch();

    // Shows the major version only: an unchanged product name gives "ZelIcon Pro 5 (Build:
    // 2005.10.18)".
    lbSoftName = centredLabel(this, "lbSoftName",
                              product + " " + QString::number(kProductVersionMajor) + " (Build: " + kProductBuild + ")");
    lbCopyright1 = centredLabel(this, "lbCopyright1", TranslateCopyright(QString(kCopyrightNotice)));
    lbCopyright2 = centredLabel(this, "lbCopyright2", Translate(QString(kCopyrightSecondLine)));
    lbNote = new QLabel(QString(kIconSetNote), this);  // a form text: not translated
    lbNote->setObjectName("lbNote");
    lbNote->setWordWrap(true);
    btnOK = new QPushButton(Translate(QStringLiteral("&OK")), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    // Installed on the dialog itself, this layout also takes ownership of the button row added
    // last.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(lbSoftName);
    layout->addWidget(lbCopyright1);
    layout->addWidget(lbCopyright2);
    layout->addWidget(lbNote);
    layout->addLayout(buttons);
}

void ShowAbout()
{
    // Passes no parent, so the constructor picks the active window. The dialog lives on the stack
    // and is gone when exec returns.
    TfrmAbout dialog;
    dialog.exec();
}

} // namespace zelicon
