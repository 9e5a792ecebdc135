#include "core/ui/fCheckNew.h"

#include "core/config/IniFile.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/library/uCommon.h"
#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"
#include "core/ui/UpdateRules.h"
#include "core/ui/UrlLabel.h"
#include "core/ui/fHttpGet.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zelicon {

namespace {

QGroupBox *linkBox(QWidget *parent, QLabel *text, TUrlLabel *link)
{
    auto *box = new QGroupBox(parent);
    auto *layout = new QVBoxLayout(box);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addWidget(link);
    return box;
}

} // namespace

TfrmCheckNew::TfrmCheckNew(QWidget *parent)
    : QDialog(parent),
      lbSoftware(new QLabel(this)),
      urlSoftware(new TUrlLabel(this)),
      lbDown(new QLabel(this)),
      urlDown(new TUrlLabel(this)),
      btnOk(new QPushButton(this))
{
    setObjectName("frmCheckNew");
    setWindowTitle(Translate(QStringLiteral("Check for a New Version...")));
    lbSoftware->setObjectName("lbSoftware");
    urlSoftware->setObjectName("urlSoftware");
    lbDown->setObjectName("lbDown");
    urlDown->setObjectName("urlDown");
    urlSoftware->hide();
    urlDown->hide();
    GroupBox1 = linkBox(this, lbSoftware, urlSoftware);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setTitle(TranslateCopyright(QString(kProductName)));
    GroupBox2 = linkBox(this, lbDown, urlDown);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setTitle(Translate(QStringLiteral("ZelIcon Pro Downloads area")));
    btnOk->setObjectName("btnOk");
    btnOk->setText(Translate(QStringLiteral("&OK")));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

void TfrmCheckNew::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_once)
        return;
    m_once = true;
    // After the show, so the download dialog opens in front of this one.
    QTimer::singleShot(0, this, &TfrmCheckNew::check);
}

void TfrmCheckNew::check()
{
    // Without a temporary folder the name is empty, and the download dialog reports that it cannot write.
    const std::string file = TempFileName(".ini");
    const QString address = QString::fromStdString(updateAddress(TConfig::defaultFileName()));
    if (!DownloadFile(address, QString::fromStdString(file), false, kUpdateDocumentLimitBytes)) {
        m_checked = true;
        reject();  // the download dialog has shown why
        return;
    }
    const IniFile document(file);
    if (!document.error().empty()) {
        showMessage(QString::fromStdString(document.error()), MessageKind::Error, this);
        m_checked = true;
        reject();
        return;
    }
    const UpdateDisplay shown = describeUpdate(readUpdateOffer(document, updateSection()));
    lbSoftware->setText(shown.software);
    QFont font = lbSoftware->font();
    font.setBold(shown.softwareBold);
    lbSoftware->setFont(font);
    urlSoftware->setText(Translate(QStringLiteral("Download")));
    urlSoftware->setAddress(shown.softwareAddress);
    urlSoftware->setVisible(shown.softwareLinkShown);
    lbDown->setText(shown.downloads);
    urlDown->setText(Translate(QStringLiteral("Download")));
    urlDown->setAddress(shown.downloadsAddress);
    urlDown->setVisible(shown.downloadsLinkShown);
    m_checked = true;
}

void ShowCheckNew()
{
    TfrmCheckNew dialog;
    dialog.exec();
}

} // namespace zelicon
