/*
 * Shows the properties of one icon in a modal dialog: its picture, name, image formats and size in
 * bytes. The constructor reads everything from the icon once, so the texts do not follow later
 * changes to it. ShowIconProperties builds the form over the active window and returns when it is
 * closed.
 */
#include "fIconProp.h"

#include "IconPicture.h"
#include "PropertyFrame.h"

#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelicon::librarian {

TfrmIconProp::TfrmIconProp(const TQVIcon &icon, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmIconProp"));
    setWindowTitle(Translate(QStringLiteral("Icon Properties")));
    // Comes first because it sets tabGeneral, the parent of the widgets made below.
    PageControl1 = makeGeneralPage(this, tabGeneral);

    imgIcon = new QLabel(tabGeneral);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(32, 32);
    imgIcon->setAlignment(Qt::AlignCenter);
    imgIcon->setPixmap(iconPicture(&icon, 32, imgIcon->palette().color(imgIcon->backgroundRole())));
    lbName = new QLabel(QString::fromStdString(icon.Name()), tabGeneral);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setWordWrap(true);
    lbSize = new QLabel(tabGeneral);
    lbSize->setObjectName(QStringLiteral("lbSize"));
    lbSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    groupbFormats = makeFormatGroup(tabGeneral, lbFormat);

    groupbFormats->setTitle(TranslateFormatQ("Image formats (%d)", {icon.ImageCount()}));
    std::vector<std::string> lines;
    // The title above gives the full number of images, while the list stops at kMaxFormatLines, so
    // an icon with more images shows fewer lines than the title says.
    for (int i = 0; i < std::min(icon.ImageCount(), kMaxFormatLines); ++i) {
        const TImageFormat format = imageFormatOf(icon, i);
        lines.push_back(formatLine(format.width, format.height, ColorDepthName(format.bitCount)));
    }
    showFormatLines(lbFormat, lines);
    lbSize->setText(TranslateFormatQ("Icon size: %s bytes", {formatNumber(iconSizeBytes(icon), "###,###,###0")}));

    auto *top = new QHBoxLayout;
    top->addWidget(imgIcon);
    top->addWidget(lbName, 1);
    auto *page = new QVBoxLayout(tabGeneral);
    page->addLayout(top);
    page->addWidget(groupbFormats, 1);
    page->addWidget(lbSize);
    btnOK = addOkButtonBelow(this, PageControl1);
}

void ShowIconProperties(const TQVIcon &icon)
{
    TfrmIconProp form(icon, QApplication::activeWindow());
    form.exec();
}

} // namespace zelicon::librarian
