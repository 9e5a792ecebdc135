/*
 * Builds the Convertor window's content and carries input and results between its widgets, the
 * image view's engine and the working image. Mouse events go to the engine, and a finished
 * selection is copied from the display into the working image; the radios send it their size and
 * format. Its signals come back to show the page, target and preview. Because a page's target also
 * checks radios, SizeRadioEnabled and m_showingTarget keep that from being taken as a user's
 * choice. The status panels are made early but are laid out only after InstallStatusBar.
 */
#include "convertor/GraphView.h"

#include "base/AppPaths.h"
#include "convertor/CursorFile.h"
#include "convertor/GraphRules.h"
#include "convertor/fCustSize.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>


namespace zelicon::convertor {

namespace {

// The least width of the column; fitColumnWidth widens it when the captions need more.
constexpr int kRightColumnWidth = 175;
// Leaves room around the largest 128 × 128 preview, which CenterPreview then puts at 16, 6.
constexpr QSize kPreviewPanelSize(161, 137);
// The radio groups stay compact, one pixel between rows: a radio's own height already leaves air.
constexpr int kRadioRowSpacing = 1;
// Ordered by pixel format entry, because the same index picks the radio in bitCountButtons.
// ApplyLanguage translates these.
const char *const kBitCountTexts[kPixelFormatEntries] = {
    "Mono (1bpp)", "16 Colors (4bpp)", "256 Colors (8bpp)", "16Bits Colors (16 Bits)", "True Colors (24 Bits)",
    "Windows XP (32 Bits)"};
// Ordered by tag, so each position must agree with kIconSizes, with "Custom" last.
const char *const kSizeTexts[kCustomSizeTag + 1] = {"16 X 16", "24 X 24", "32 X 32", "48 X 48", "64 X 64",
                                                   "80 X 80", "96 X 96", "128 X 128", "Custom"};

// The preview's picture: sized to it, painted without background, so the panel's colour shows through the
// transparent pixels. A mouse button let go over it is signalled with the point, in its pixels.
class PreviewPicture : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPicture(QWidget *parent) : QWidget(parent) {}

    // The explicit update is needed because a new picture of the same size causes no resize and so
    // no repaint.
    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        resize(m_picture.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }
    // Qt sends the release to the widget that got the press, so after a drag the point can lie
    // outside the picture.
    void mouseReleaseEvent(QMouseEvent *event) override { emit released(event->position().toPoint()); }

signals:
    void released(QPoint at);

private:
    QImage m_picture;
};

// Colours live in the widget's palette, which PreviewColour reads back later. Without auto-fill a
// plain widget would not paint its background.
void setBackground(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The order matters: all widgets are built first, then the working image's signals are connected,
// and only then are captions and the starting choices set, because checking a radio already runs
// its handler and may bring signals back.
GraphView::GraphView(WorkingImage &image, QWidget *parent) : QWidget(parent), m_image(image)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildImageArea();
    buildRightColumn();
    layout->addWidget(paneImage, 1);
    layout->addWidget(paneClientLeft);
    buildToolActions();
    // The panels wait hidden until the window installs its status bar.
    for (QLabel *&panel : m_statusPanels) {
        panel = new QLabel(this);
        panel->hide();
    }

    // Only a new page reaches the engine here; the target and the preview have signals of their
    // own.
    connect(&m_image, &WorkingImage::pageChanged, this, [this] { imageMain->engine().showPage(m_image.page()); });
    connect(&m_image, &WorkingImage::targetChanged, this, &GraphView::showTarget);
    connect(&m_image, &WorkingImage::previewChanged, this, &GraphView::showPreview);
    // Panel 0 carries the loading text, and UpdateStatus writes only to panels 1 to 3, so a status
    // change does not wipe it.
    connect(&m_image, &WorkingImage::loadingChanged, this, [this](bool loading) {
        if (loading)
            m_statusPanels[0]->setText(Translate(QString::fromUtf8("Loading…")));
        else
            m_statusPanels[0]->clear();
    });

    // Writes to the widgets of both groups, the preview and the labels, so it must come after the
    // build calls.
    ApplyLanguage();
    // Comes before the tool is selected below: setToolCursor looks at the loaded cursors only at
    // that moment.
    loadZoomCursors();
    // The window's start: 8 bits, 32 × 32, no transparent colour, the zoom-in tool.
    SetBitCountIndex(2);
    rbtn32->setChecked(true);
    atTool_ZoomIn->setChecked(true);
    // Checking an action by code does not emit triggered, so the handler is called directly to set
    // the engine's tool and the cursor.
    tbtnToolClick(kToolZoomIn);
    UpdateStatus();
    UpdateIdleTexts();
}

void GraphView::buildImageArea()
{
    paneImage = new QFrame(this);
    paneImage->setFrameShape(QFrame::Box);
    paneImage->setLineWidth(1);
    setBackground(paneImage, QPalette::Window, QColor::fromRgb(ImageView::kBackground));
    imageMain = new ImageView(paneImage);
    // paneImage draws the border, so the view itself goes without one.
    imageMain->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(paneImage);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(imageMain);
    connect(imageMain, &ImageView::mouseDown, this, &GraphView::imageMainMouseDown);
    connect(imageMain, &ImageView::mouseMove, this, &GraphView::imageMainMouseMove);
    connect(imageMain, &ImageView::mouseUp, this, &GraphView::imageMainMouseUp);
    // Any scroll takes the fixed marquee off the view, as moving or resizing the window does in
    // eventFilter.
    connect(imageMain, &ImageView::scrolled, this, &GraphView::HideFixedMarquee);
    connect(imageMain, &ImageView::statusChange, this, &GraphView::UpdateStatus);
}

// paneClientLeft is created first because the groups, labels and preview panel take it as their
// parent, which also owns them.
void GraphView::buildRightColumn()
{
    paneClientLeft = new QWidget(this);
    // The column's width is fixed once its captions are known (fitColumnWidth): a text that changes later
    // never moves a radio.
    paneClientLeft->setMinimumWidth(kRightColumnWidth);
    paneClientLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(paneClientLeft);
    column->setContentsMargins(4, 0, 4, 0);
    column->addWidget(rgroupBitCount = buildBitCountGroup());
    column->addWidget(rgroupIconSize = buildIconSizeGroup());
    lbTrap = new QLabel(paneClientLeft);
    editTrap = new QLineEdit(paneClientLeft);
    editTrap->setReadOnly(true);
    column->addWidget(lbTrap);
    column->addWidget(editTrap);
    lbPreviewTitle = new QLabel(paneClientLeft);
    // The title changes with the target, so its width is ignored by the layout; fitColumnWidth
    // measures it instead.
    lbPreviewTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(lbPreviewTitle);
    buildPreview();
    column->addWidget(panePreview, 0, Qt::AlignHCenter);
    // The stretch takes the spare height and so keeps the command buttons at the bottom of the
    // column.
    column->addStretch(1);
    commandButtons = new QVBoxLayout;
    column->addLayout(commandButtons);
}

// The radios start without text, which ApplyLanguage fills in. Sharing this group as parent makes
// them exclusive among themselves, apart from the size radios.
QGroupBox *GraphView::buildBitCountGroup()
{
    auto *group = new QGroupBox(paneClientLeft);
    // Never squeezed when the window is short: its radios keep their places.
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(kRadioRowSpacing);
    for (int entry = 0; entry < kPixelFormatEntries; ++entry) {
        auto *button = new QRadioButton(group);
        bitCountButtons[std::size_t(entry)] = button;
        layout->addWidget(button);
        // Acts when a radio becomes checked, by the user or by code; never on the checked one again.
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // A change of choice emits toggled twice, once from the radio that loses its check, so
            // only the checked one acts. While showTarget runs the format came from the page and
            // must not be sent back.
            if (checked && !m_showingTarget)
                rgroupBitCountClick();
        });
    }
    return group;
}

QGroupBox *GraphView::buildIconSizeGroup()
{
    auto *group = new QGroupBox(paneClientLeft);
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QGridLayout(group);
    layout->setVerticalSpacing(kRadioRowSpacing);
    for (int tag = 0; tag <= kCustomSizeTag; ++tag) {
        auto *button = new QRadioButton(QString::fromLatin1(kSizeTexts[tag]), group);
        m_sizeButtons[std::size_t(tag)] = button;
        // Two radios to a row: tag 3 lands in row 1, column 1, and "Custom" with tag 8 in row 4,
        // column 0, directly above its size label in row 5.
        layout->addWidget(button, tag / 2, tag % 2);
        connect(button, &QRadioButton::toggled, this, [this, tag](bool checked) {
            if (checked)
                rgroupIconSizeClick(tag);
        });
    }
    // Second names for the same buttons; m_sizeButtons stays the list indexed by tag.
    rbtn16 = m_sizeButtons[0], rbtn24 = m_sizeButtons[1], rbtn32 = m_sizeButtons[2], rbtn48 = m_sizeButtons[3];
    rbtn64 = m_sizeButtons[4], rbtn80 = m_sizeButtons[5], rbtn96 = m_sizeButtons[6], rbtn128 = m_sizeButtons[7];
    rbtnCustom = m_sizeButtons[8];
    lbCustomSize = new QLabel(group);
    lbCustomSize->setStyleSheet(QStringLiteral("color: grey"));
    // Hidden, the label keeps its row, so the group keeps its height.
    QSizePolicy keep = lbCustomSize->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    // A longer size text must not widen the group, so fitColumnWidth accounts for its width.
    keep.setHorizontalPolicy(QSizePolicy::Ignored);
    lbCustomSize->setSizePolicy(keep);
    layout->addWidget(lbCustomSize, 5, 0, 1, 2);
    return group;
}

// The picture is a child lying on the panel, smaller than it and moved by CenterPreview. Each of
// the two asks for the context menu separately and in its own coordinates, hence two connections
// to one menu.
void GraphView::buildPreview()
{
    panePreview = new QFrame(paneClientLeft);
    panePreview->setFixedSize(kPreviewPanelSize);
    panePreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setBackground(panePreview, QPalette::Window, QColor::fromRgb(kDefaultPreviewColour));
    auto *picture = new PreviewPicture(panePreview);
    picture->setCursor(Qt::CrossCursor);
    connect(picture, &PreviewPicture::released, this, [this](QPoint at) { imagePreviewMouseUp(at.x(), at.y()); });
    // Kept as a plain widget; refreshPreviewPicture casts it back, so nothing but a PreviewPicture
    // may be stored here.
    imagePreview = picture;
    pmPreview = new QMenu(panePreview);
    ChangeBackgroundColor1 = pmPreview->addAction(QStringLiteral("&Change Background Color..."));
    connect(ChangeBackgroundColor1, &QAction::triggered, this, &GraphView::ChangeBackgroundColor1Click);
    panePreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panePreview, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { pmPreview->popup(panePreview->mapToGlobal(at)); });
    imagePreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imagePreview, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { pmPreview->popup(imagePreview->mapToGlobal(at)); });
}

// The actions must be added in tag order, starting from tag 0, because tbtnToolClick finds an
// action by using the tag as its position in the group.
void GraphView::buildToolActions()
{
    toolActions = new QActionGroup(this);
    toolActions->setExclusive(true);
    const auto add = [this](int tag, const char *caption, const char *hint, QKeySequence shortcut) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setStatusTip(QString::fromLatin1(hint));
        action->setToolTip(QString::fromLatin1(hint));
        action->setCheckable(true);
        action->setData(tag);
        action->setShortcut(shortcut);
        toolActions->addAction(action);
        // Uses triggered rather than toggled, so setChecked in tbtnToolClick does not call the
        // handler again.
        connect(action, &QAction::triggered, this, [this, tag] { tbtnToolClick(tag); });
        return action;
    };
    const char *zoomHint = "Zooms the picture";
    const char *marqueeHint = "Selects a rectangular part of the picture to create icon";
    atTool_ZoomIn = add(kToolZoomIn, "Zoom &In", zoomHint, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    atTool_ZoomOut = add(kToolZoomOut, "Zoom &Out", zoomHint, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    atTool_MarqueeRandom = add(kToolMarqueeRandom, "Marquee &Random", marqueeHint, {});
    atTool_MarqueeFixed = add(kToolMarqueeFixed, "Marquee &Fixed", marqueeHint, {});
}

// A cursor whose file is not found or does not read stays empty, and setToolCursor then uses the
// arrow. File names are matched without regard to case.
void GraphView::loadZoomCursors()
{
    const std::string folder = AppPaths::programFile("Cursor");
    const auto load = [&folder](const char *name) -> std::optional<QCursor> {
        const std::string found = AppPaths::findIgnoringCase(folder, name);
        return found.empty() ? std::nullopt : LoadCursorFile(found);
    };
    m_zoomInCursor = load("ZoomIn.cur");
    m_zoomOutCursor = load("ZoomOut.cur");
}

void GraphView::setToolCursor(int mode)
{
    // The cursor is set on the viewport, the part of a scroll area that lies under the mouse over
    // the picture.
    QWidget *area = imageMain->viewport();
    if (mode == kToolZoomIn && m_zoomInCursor)
        area->setCursor(*m_zoomInCursor);
    else if (mode == kToolZoomOut && m_zoomOutCursor)
        area->setCursor(*m_zoomOutCursor);
    else if (mode == kToolMarqueeRandom)
        area->setCursor(Qt::CrossCursor);
    else
        area->setCursor(Qt::ArrowCursor);
}

// The bar is stored first, because StatusBar1Resize returns at once without it. The panels were
// hidden explicitly, so adding them to the bar is not enough and each one needs show.
void GraphView::InstallStatusBar(QStatusBar *bar)
{
    m_statusBar = bar;
    for (QLabel *panel : m_statusPanels) {
        bar->addWidget(panel);
        panel->show();
    }
    // Lets eventFilter share out the panel widths again whenever the bar is resized.
    bar->installEventFilter(this);
    StatusBar1Resize();
    UpdateStatus();
}

// Gives -1 while no radio is checked; previewTitle turns that into an empty name and
// SetBitCountIndex ignores it.
int GraphView::BitCountIndex() const
{
    for (int entry = 0; entry < kPixelFormatEntries; ++entry)
        if (bitCountButtons[std::size_t(entry)]->isChecked())
            return entry;
    return -1;
}

// Checking a radio that was not checked runs rgroupBitCountClick through its signal, unless
// showTarget is at work. Repeating the current entry does nothing.
void GraphView::SetBitCountIndex(int entry)
{
    if (entry >= 0 && entry < kPixelFormatEntries)
        bitCountButtons[std::size_t(entry)]->setChecked(true);
}

QColor GraphView::PreviewColour() const { return panePreview->palette().color(QPalette::Window); }

void GraphView::SetPreviewColour(const QColor &colour) { setBackground(panePreview, QPalette::Window, colour); }

QColor GraphView::FillColour() const { return imageMain->palette().color(QPalette::Base); }

// QColor::rgb sets the top byte to 255; the mask leaves the 24 colour bits, so 0xFFF0F0F0 becomes
// 0xF0F0F0.
void GraphView::ShowPage(const TBitmap &page) { m_image.showPage(page, FillColour().rgb() & 0xFFFFFF); }

void GraphView::InitWorkingImage() { m_image.takeWholePage(); }

// The fixed marquee, the size radio and the format radio follow a target and format the page gave.
void GraphView::showTarget()
{
    // The engine is told directly, because the radio handler that normally does so is switched off
    // below.
    imageMain->engine().setFixedSize(m_image.target());
    m_showingTarget = true;
    // Without this, a page with a 128 × 96 target would check "Custom" and rgroupIconSizeClick
    // would open the size dialog.
    SizeRadioEnabled = false;
    m_sizeButtons[std::size_t(sizeTagOfTarget(m_image.target()))]->setChecked(true);
    SizeRadioEnabled = true;
    SetBitCountIndex(m_image.formatEntry());
    m_showingTarget = false;
}

void GraphView::HideFixedMarquee() { imageMain->engine().hideFixedMarquee(); }

// Gathers the engine's state and the target, leaves the wording to statusTexts, and shares out the
// widths again because the new texts may need more room.
void GraphView::UpdateStatus()
{
    const ImageViewEngine &engine = imageMain->engine();
    StatusState state;
    state.hasImage = engine.hasPicture();
    state.display = engine.displaySize();
    state.page = engine.pageSize();
    state.dragging = engine.dragging();
    // End minus start, so a drag to the left or upwards shows negative numbers.
    const QPoint drag = engine.marqueeEnd() - engine.marqueeStart();
    state.dragSize = QSize(drag.x(), drag.y());
    state.fixedShown = engine.toolMode() == kToolMarqueeFixed;
    state.target = m_image.target();
    const StatusTexts texts = statusTexts(state);
    m_statusPanels[1]->setText(texts.imageSize);
    m_statusPanels[2]->setText(texts.scaling);
    m_statusPanels[3]->setText(texts.selectedSize);
    StatusBar1Resize();
}

// A 32 × 32 preview in the 161 × 137 panel lands at 64, 54: (161 - 32) / 2, and (137 - 32) / 2
// plus the 2 pixels further down.
void GraphView::CenterPreview()
{
    imagePreview->resize(m_image.preview().width(), m_image.preview().height());
    imagePreview->move((panePreview->width() - imagePreview->width()) / 2,
                       (panePreview->height() - imagePreview->height()) / 2 + 2);
}

Rgb GraphView::PreviewPixelColor(int x, int y) const { return m_image.preview().pixel(x, y); }

void GraphView::ApplyLanguage()
{
    rgroupBitCount->setTitle(Translate(QStringLiteral("Target Pixel Format")));
    rgroupIconSize->setTitle(Translate(QStringLiteral("Target Icon Size")));
    // Only a placeholder: UpdateIdleTexts replaces it with the target's size and format.
    lbPreviewTitle->setText(Translate(QStringLiteral("Preview")));
    lbTrap->setText(Translate(QStringLiteral("Transparent Color")));
    for (int entry = 0; entry < kPixelFormatEntries; ++entry)
        bitCountButtons[std::size_t(entry)]->setText(Translate(QString::fromLatin1(kBitCountTexts[entry])));
    imagePreview->setToolTip(Translate(QStringLiteral("Click left mouse button to select transparent color")));
    imagePreview->setStatusTip(imagePreview->toolTip());
    // Comes last, since the width is measured from the translated captions set above.
    fitColumnWidth();
}

void GraphView::fitColumnWidth()
{
    // Wide enough for every caption and for the longest preview title and custom size label the column can
    // show; those two change with the target and must not resize the column.
    const QFontMetrics titleMetrics(lbPreviewTitle->font());
    const QFontMetrics labelMetrics(lbCustomSize->font());
    int titles = 0;
    for (int entry = 0; entry < kPixelFormatEntries; ++entry)
        titles = std::max(titles, titleMetrics.horizontalAdvance(previewTitle(QSize(kMaxCustomSide, kMaxCustomSide), entry)));
    // Measured by hand, as are the titles: both labels ignore their width in the layout, so its
    // minimum size does not include them.
    const int label = labelMetrics.horizontalAdvance(customSizeLabel(QSize(kMaxCustomSide, kMaxCustomSide)));
    // Gives the label's row one line of height even while its text is empty.
    lbCustomSize->setMinimumHeight(labelMetrics.height());
    const QMargins margins = paneClientLeft->layout()->contentsMargins();
    const int frame = 2 * lbPreviewTitle->frameWidth() + 2 * lbPreviewTitle->margin() + 2;
    paneClientLeft->setMinimumWidth(0);
    const int needed = std::max({kRightColumnWidth, paneClientLeft->layout()->minimumSize().width(),
                                 titles + frame + margins.left() + margins.right(),
                                 label + frame + rgroupIconSize->layout()->contentsMargins().left()
                                     + rgroupIconSize->layout()->contentsMargins().right() + margins.left()
                                     + margins.right()});
    paneClientLeft->setFixedWidth(needed);
}

// Reads the target and the checked radios afresh and keeps nothing, so it can be called at any
// time after the widgets exist.
void GraphView::UpdateIdleTexts()
{
    lbPreviewTitle->setText(previewTitle(m_image.target(), BitCountIndex()));
    lbCustomSize->setVisible(rbtnCustom->isChecked());
    lbCustomSize->setText(customSizeLabel(m_image.target()));
}

// Runs when a size radio becomes checked, by the user or by the constructor; showTarget disables
// it. The size goes both to the engine, for the fixed marquee, and to the working image, and the
// two must stay equal.
void GraphView::rgroupIconSizeClick(int tag)
{
    if (!SizeRadioEnabled)
        return;
    ImageViewEngine &engine = imageMain->engine();
    // Takes the old frame off before the size changes, and before the dialog can open.
    engine.removeFixedFrame();
    QSize target;
    if (rbtnCustom->isChecked()) {
        ShowCustomSizeDialog(CustomWidth, CustomHeight, window());
        // Read after the dialog has closed, so the target is whatever the two fields hold by then.
        target = QSize(CustomWidth, CustomHeight);
    } else {
        target = QSize(iconSizeOfTag(tag), iconSizeOfTag(tag));
    }
    engine.setFixedSize(target);
    m_image.setTarget(target);
    // The status texts show the target only with the fixed marquee tool; with other tools nothing
    // in them changes here.
    if (engine.toolMode() == kToolMarqueeFixed)
        UpdateStatus();
}

void GraphView::rgroupBitCountClick() { m_image.setFormatEntry(BitCountIndex()); }

// The preview as the working image made it, centred, with its transparent colour in the box.
void GraphView::showPreview()
{
    CenterPreview();
    const std::optional<Rgb> colour = m_image.transparentColour();
    // The box shows the colour as its background and leaves the text empty; with no transparent
    // colour it is white and says so in words.
    setBackground(editTrap, QPalette::Base, colour ? QColor::fromRgb(*colour) : QColor(Qt::white));
    editTrap->setText(colour ? QString() : Translate(QStringLiteral("No Transparent Color")));
    refreshPreviewPicture();
}

// Makes the transparent colour see-through for display, working on an image taken from the preview
// rather than on the bitmap itself.
void GraphView::refreshPreviewPicture()
{
    const TBitmap &preview = m_image.preview();
    QImage picture = preview.toImage();
    if (preview.transparent() && !picture.isNull()) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        // Pixels in ARGB32 carry alpha in the top byte, so the key needs it set to match opaque
        // ones: colour 0xFF00FF is looked for as 0xFFFF00FF. A match becomes 0, fully transparent.
        const QRgb key = 0xFF000000 | preview.transparentColour();
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (line[x] == key)
                    line[x] = 0;
        }
    }
    static_cast<PreviewPicture *>(imagePreview)->setPicture(std::move(picture));
}

// Serves both the user's click and the constructor's call, and keeps the engine's tool, the
// checked action and the cursor in step.
void GraphView::tbtnToolClick(int tag)
{
    imageMain->engine().selectTool(tag);
    // A tag outside the list gives a null pointer, and then no action is checked.
    if (QAction *action = toolActions->actions().value(tag))
        action->setChecked(true);
    setToolCursor(tag);
}

void GraphView::imageMainMouseDown(QPoint at) { imageMain->engine().mouseDown(at); }

void GraphView::imageMainMouseMove(QPoint at) { imageMain->engine().mouseMove(at); }

// The engine reports a rectangle only when the release completes a selection; otherwise the
// working image stays as it is. The pixels are copied from the display, as the rectangle refers to
// it.
void GraphView::imageMainMouseUp(QPoint at)
{
    const std::optional<QRect> selected = imageMain->engine().mouseUp(at);
    if (!selected)
        return;
    m_image.takeSelection(imageMain->engine().copyDisplay(*selected));
}

void GraphView::imagePreviewMouseUp(int x, int y) { m_image.pickTransparent(x, y); }

// Measures the texts of panels 1 to 3 and lets statusPanelWidths divide the bar. The constructor
// gets here through UpdateStatus before a bar is installed, hence the early return.
void GraphView::StatusBar1Resize()
{
    if (!m_statusBar)
        return;
    std::array<int, 3> needed {};
    for (std::size_t i = 1; i < m_statusPanels.size(); ++i) {
        const QLabel *panel = m_statusPanels[i];
        // Panel i reports at index i - 1, because panel 0 has no needs of its own. Frame, margins
        // and 4 spare pixels are added so that the text is not cut off.
        needed[i - 1] = panel->fontMetrics().horizontalAdvance(panel->text()) + 2 * panel->frameWidth()
                        + 2 * panel->margin() + panel->contentsMargins().left() + panel->contentsMargins().right() + 4;
    }
    const std::array<int, 4> widths = statusPanelWidths(m_statusBar->width(), needed);
    // The hint panel takes what is left and never holds the bar wider than the window.
    m_statusPanels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // On a bar 300 wide the other panels take at least 350, leaving -50, which is raised to 0.
    m_statusPanels[0]->setMaximumWidth(std::max(0, widths[0]));
    for (std::size_t i = 1; i < widths.size(); ++i)
        m_statusPanels[i]->setFixedWidth(widths[i]);
}

// When no colour comes back, the panel keeps the one it has. Only the panel behind the picture
// changes, not the preview itself.
void GraphView::ChangeBackgroundColor1Click()
{
    if (const std::optional<QColor> colour = chooseColour(this, {}, PreviewColour()))
        SetPreviewColour(*colour);
}

// The top-level window is certain only once the view is shown. If the view has moved to another
// window since, the filter moves with it.
void GraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hookedWindow != window()) {
        if (m_hookedWindow)
            m_hookedWindow->removeEventFilter(this);
        m_hookedWindow = window();
        m_hookedWindow->installEventFilter(this);
    }
}

bool GraphView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hookedWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        HideFixedMarquee();
    if (watched == m_statusBar && event->type() == QEvent::Resize)
        StatusBar1Resize();
    // The events are only observed, never consumed, so the window and the status bar still handle
    // them.
    return QWidget::eventFilter(watched, event);
}

} // namespace zelicon::convertor

#include "GraphView.moc"
