/*
 * Shows one image of an icon at its real size and offers commands to delete, add, make transparent
 * and save it. ShowIcon keeps a borrowed pointer, FillFormats lists the images in the combo box,
 * and combFormatsCloseUp draws the selected one into m_picture. Each command first asks
 * selectedImage for the image index and gives up on -1. Adding and deleting end in imagesChanged,
 * which refreshes the actions and emits imageListChanged; a transparency change redraws the
 * picture and emits gridRepaintWanted instead.
 */
#include "fIconPreview.h"

#include "fConvertFormat.h"
#include "librarian/model/uImageFormats.h"
#include "librarian/model/uSaveIconAs.h"

#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIconList.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zelicon::librarian {

namespace {

QAction *makeAction(QWidget *owner, const char *name, const char *caption)
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A chequerboard, the usual sign of transparent pixels.
QIcon transparencyPicture()
{
    constexpr int kSide = 16;
    constexpr int kSquare = 4;
    QPixmap picture(kSide, kSide);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Every second row of squares starts one square further right: the row at y = 0 fills x = 0
    // and 8, the row at y = 4 fills x = 4 and 12.
    for (int y = 0; y < kSide; y += kSquare)
        for (int x = (y / kSquare % 2) * kSquare; x < kSide; x += 2 * kSquare)
            painter.fillRect(x, y, kSquare, kSquare, QColor(0x99, 0x99, 0x99));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, hence
    // the side less one to keep the border inside.
    painter.drawRect(0, 0, kSide - 1, kSide - 1);
    return QIcon(picture);
}

// The save dialog's extension for its filter entry (counted from 1).
const char *saveExtension(int entry)
{
    switch (entry) {
    case 1: return "bmp";
    case 2: return "jpg";
    case 3: return "png";
    default: return "ico";
    }
}

} // namespace

TfrmIconPreview::TfrmIconPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmIconPreview"));
    tlb1 = new QToolBar(this);
    tlb1->setObjectName(QStringLiteral("tlb1"));
    // Pictures with their hints: the four captions side by side need far more than the pane's usual
    // width, and the bar would hide all but the first behind its overflow button.
    tlb1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    atDeleteFormat = makeAction(this, "atDeleteFormat", "&Delete Image Format");
    atNewFormat = makeAction(this, "atNewFormat", "&New Image Format");
    atTrasparent = makeAction(this, "atTrasparent", "Make &Transparent");
    atSave = makeAction(this, "atSave", "&Save to File...");
    atDeleteFormat->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    atNewFormat->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    atTrasparent->setIcon(transparencyPicture());
    atSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QAction *action : {atDeleteFormat, atNewFormat, atTrasparent, atSave})
        tlb1->addAction(action);
    connect(atDeleteFormat, &QAction::triggered, this, &TfrmIconPreview::atDeleteFormatExecute);
    connect(atNewFormat, &QAction::triggered, this, &TfrmIconPreview::sbtnConvertClick);
    connect(atTrasparent, &QAction::triggered, this, &TfrmIconPreview::sbtnTransparentClick);
    connect(atSave, &QAction::triggered, this, &TfrmIconPreview::atToolSaveAsExecute);

    paneDelete = new QWidget(this);
    paneDelete->setObjectName(QStringLiteral("paneDelete"));
    combFormats = new QComboBox(paneDelete);
    combFormats->setObjectName(QStringLiteral("combFormats"));
    combFormats->move(0, 0);
    // The combo box is placed by hand rather than by a layout, so the pane gets its height here,
    // and the event filter keeps the combo's width in step with the pane.
    paneDelete->setFixedHeight(combFormats->sizeHint().height() + 2);
    paneDelete->installEventFilter(this);
    connect(combFormats, &QComboBox::activated, this, &TfrmIconPreview::combFormatsCloseUp);

    pnlBack = new QFrame(this);
    pnlBack->setObjectName(QStringLiteral("pnlBack"));
    pnlBack->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlBack->setAutoFillBackground(true);
    // The frame fills itself with the Window colour of its palette, which SetBackColor changes; it
    // starts with the Base colour, that of text fields.
    SetBackColor(pnlBack->palette().color(QPalette::Base));
    imgFormat = new QLabel(pnlBack);
    imgFormat->setObjectName(QStringLiteral("imgFormat"));
    imgFormat->setCursor(Qt::CrossCursor);
    imgFormat->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tlb1);
    layout->addWidget(paneDelete);
    layout->addWidget(pnlBack, 1);

    ApplyLanguage();
    updateActions();
}

void TfrmIconPreview::ShowIcon(TQVIcon *icon)
{
    // The pointer is stored first, because FillFormats and updateActions read it. The pane does
    // not own the icon, so it must stay alive until ShowIcon is called with another one or with
    // null.
    m_icon = icon;
    combFormats->clear();
    if (m_icon) {
        FillFormats();
    } else {
        m_picture = QImage();
        imgFormat->clear();
    }
    updateActions();
}

void TfrmIconPreview::FillFormats()
{
    combFormats->clear();
    if (!m_icon)
        return;
    // At most kMaxFormatLines images get a line. The image index goes along as item data, and
    // selectedImage reads it from there instead of relying on the line number.
    for (int i = 0; i < std::min(m_icon->ImageCount(), kMaxFormatLines); ++i)
        combFormats->addItem(QString::fromStdString(paneFormatLine(imageFormatOf(*m_icon, i))), i);
    combFormats->setCurrentIndex(combFormats->count() > 0 ? 0 : -1);
    // Setting the index from code does not emit activated, which is for the user's choices only,
    // so the picture has to be drawn by a direct call.
    combFormatsCloseUp();
}

void TfrmIconPreview::ApplyLanguage()
{
    atDeleteFormat->setToolTip(Translate(QStringLiteral("Remove the active image format")));
    atNewFormat->setToolTip(Translate(QStringLiteral("Creates a new image format")));
    atTrasparent->setToolTip(Translate(QStringLiteral("Makes the active image format transparent")));
    atSave->setToolTip(Translate(QStringLiteral("Saves the current image format to file")));
    imgFormat->setToolTip(Translate(QStringLiteral("Makes the active image format transparent")));
}

void TfrmIconPreview::SetBackColor(const QColor &colour)
{
    QPalette palette = pnlBack->palette();
    palette.setColor(QPalette::Window, colour);
    pnlBack->setPalette(palette);
}

QColor TfrmIconPreview::BackColor() const
{
    return pnlBack->palette().color(QPalette::Window);
}

void TfrmIconPreview::combFormatsCloseUp()
{
    const int index = selectedImage();
    if (index < 0)
        return;
    const TImageFormat format = imageFormatOf(*m_icon, index);
    int width = format.width, height = format.height, bitCount = format.bitCount;
    // RGB32 has no transparency, so the image is drawn over the pane's background colour and that
    // colour shows through wherever the image leaves pixels unpainted.
    m_picture = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    m_picture.fill(BackColor());
    // A width or height of 0 gives a null image, which a QPainter cannot paint on.
    if (!m_picture.isNull()) {
        QPainter painter(&m_picture);
        m_icon->Draw(painter, QRect(0, 0, width, height), width, height, bitCount);
    }
    // Shown one to one, so that a position on the picture is a pixel of the image.
    QPixmap pixmap = QPixmap::fromImage(m_picture);
    pixmap.setDevicePixelRatio(1);
    imgFormat->setPixmap(pixmap);
    // The label is exactly as large as the picture, so mouse positions in the label need no offset
    // or scaling.
    imgFormat->setFixedSize(m_picture.size());
    imgFormat->move(centredOrigin(pnlBack->size(), m_picture.size()));
}

void TfrmIconPreview::paneDeleteResize()
{
    combFormats->setFixedWidth(std::max(paneDelete->width() - 3, 0));
}

void TfrmIconPreview::atDeleteFormatExecute()
{
    const int index = selectedImage();
    // The rule that enables the action is asked again here, so that calling the method directly
    // cannot get past it.
    if (index < 0 || !previewActions(m_icon).deleteFormat)
        return;
    const DialogButton answer =
        askQuestion(Translate(QStringLiteral("Are you sure you want to remove this image format?")),
                    DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this);
    if (answer != DialogButton::Yes)
        return;
    m_icon->DeleteImage(index);
    // Indexes after the deleted image move down by one: with images 0, 1 and 2, deleting 1 turns 2
    // into 1. The item data would then be out of date, so the list is built anew, and its first
    // line becomes the selected one.
    ShowIcon(m_icon);
    imagesChanged();
}

void TfrmIconPreview::sbtnConvertClick()
{
    const int index = selectedImage();
    if (index < 0)
        return;
    const TImageFormat format = imageFormatOf(*m_icon, index);
    int width = format.width, height = format.height, bitCount = format.bitCount;
    // The variables go in as the dialog's preset, here the format of the selected image, and come
    // back as the user's choice; on Cancel nothing has been changed.
    if (!SelectImageFormat(*m_icon, width, height, bitCount))
        return;
    if (m_icon->AddRenderedImage(index, width, height, bitCount))
        ShowIcon(m_icon);
    else
        showMessage(QString::fromStdString(m_icon->LastError()), MessageKind::Error, this);
    imagesChanged();
}

void TfrmIconPreview::sbtnTransparentClick()
{
    // The toolbar command has no position of its own and passes the top left pixel; a click on the
    // picture passes the pixel under the pointer.
    makeTransparent(QPoint(0, 0));
}

void TfrmIconPreview::imgFormatMouseUp(QPoint at)
{
    makeTransparent(at);
}

void TfrmIconPreview::atToolSaveAsExecute()
{
    const int index = selectedImage();
    if (index < 0)
        return;
    // A list of its own with one icon holding one image, so the exporter sees only the selected
    // format. SaveIconAs renames the icon it is given for a while; that is this temporary one, not
    // the icon on show.
    TQVIconList list;
    auto copy = std::make_unique<TQVIcon>();
    copy->AddImage(m_icon->Image(index));
    list.Add(std::move(copy));

    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.caption = Translate(QStringLiteral("Save image format"));
    request.filter = dialogFilter(Translate(
        QStringLiteral("Windows Bitmap (*.BMP)|*.bmp|JPEG (*.JPG)|*.jpg|PNG (*.PNG)|*.png|Icon (*.ico)|*.ico")));
    const FileAnswer answer = dialogHook().chooseFiles(this, request);
    if (answer.files.isEmpty())
        return;
    // filterIndex counts from 0 and saveExtension from 1. The chosen filter decides the format,
    // not the typed name: with PNG selected the index is 2, the entry 3 and the extension png.
    TIconExport *exporter = IconIO().FindExporter(saveExtension(answer.filterIndex + 1));
    if (!exporter)
        return;
    std::string error;
    if (!SaveIconAs(*exporter, list, 0, answer.files.front().toStdString(), "Page", error))
        showMessage(QString::fromStdString(error), MessageKind::Error, this);
}

bool TfrmIconPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The position is relative to imgFormat, the watched label, and the picture fills it one to
    // one: releasing at (5, 7) means pixel (5, 7) of the image.
    if (watched == imgFormat && event->type() == QEvent::MouseButtonRelease)
        imgFormatMouseUp(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (watched == paneDelete && event->type() == QEvent::Resize)
        paneDeleteResize();
    // The event is passed on in both cases, so the label and the pane still handle it as usual.
    return QWidget::eventFilter(watched, event);
}

int TfrmIconPreview::selectedImage() const
{
    // The test for an icon and a selected line comes first, because currentData is invalid without
    // a line and toInt would turn it into 0, a real image index.
    if (!m_icon || combFormats->currentIndex() < 0)
        return -1;
    return combFormats->currentData().toInt();
}

void TfrmIconPreview::updateActions()
{
    // This has to run after every change of m_icon or its images, as the enabled states are worked
    // out from the icon at the time of the call. ShowIcon and imagesChanged see to that.
    const TPreviewActions enabled = previewActions(m_icon);
    atDeleteFormat->setEnabled(enabled.deleteFormat);
    atNewFormat->setEnabled(enabled.newFormat);
    atTrasparent->setEnabled(enabled.transparent);
    atSave->setEnabled(enabled.save);
}

void TfrmIconPreview::makeTransparent(QPoint at)
{
    const int index = selectedImage();
    if (index < 0)
        return;
    m_icon->SetTransparentPixel(index, at);
    // The number of images is unchanged, so redrawing is enough: the list stays as it is and the
    // user keeps the selected line.
    combFormatsCloseUp();
    emit gridRepaintWanted();
}

void TfrmIconPreview::imagesChanged()
{
    // The actions are brought up to date before the signal, so that a receiver finds the pane
    // already matching the icon.
    updateActions();
    emit imageListChanged(this);
}

} // namespace zelicon::librarian
