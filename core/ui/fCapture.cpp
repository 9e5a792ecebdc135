/*
 * Asks for a capture style and icon size, then takes the picture with the program's own windows
 * out of the way. RunCaptureDialog reads the answers from TfrmCapture and passes them to
 * runCapture, which hides the windows and calls the routine for the style. Three of the styles
 * first run an overlay on which the user chooses; Desktop copies at once. Each routine returns an
 * Attempt, which tells the loop to deliver the picture, ask again or give up. Waits between the
 * steps let hidden windows and overlays leave the screen before it is copied.
 */
#include "core/ui/fCapture.h"

#include "core/config/uLanguage.h"
#include "core/formats/ScrnCap.h"
#include "core/ui/DialogHook.h"
#include "core/ui/capture2.h"
#include "core/ui/capture3.h"
#include "core/ui/capture4.h"
#include "platform/XWindowTree.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace zelicon {

namespace {

// Untranslated keys. The position is also the button's id, which styleButton and captureStyle
// convert to and from TCaptureStyle, so the order must follow that enumeration.
constexpr std::array<const char *, 4> kStyleNames{"Desktop", "Area", "Window or Control", "Icon"};

} // namespace

TfrmCapture::TfrmCapture(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("frmCapture");
    // Otherwise closing this dialog while no other window is visible could end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildStyleGroup();
    buildSizeGroup();

    btnCapture = new QPushButton(this);
    btnCapture->setDefault(true);
    btnAbout = new QPushButton(this);
    connect(btnCapture, &QPushButton::clicked, this, &QDialog::accept);
    // Despite its name this is the Cancel button: ApplyLanguage labels it so, and it rejects the
    // dialog.
    connect(btnAbout, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnCapture);
    buttons->addWidget(btnAbout);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addWidget(rgroupStyle);
    top->addWidget(rgroupIconSize);
    top->addLayout(buttons);
    // Keeps the dialog at its layout's preferred size, so it adapts when translated texts are
    // longer or shorter.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Selects "32 X 32" before the signal is connected; the call to rgroupStyleClick below then
    // sets the enabled states once.
    combIconSize->setCurrentIndex(2);
    connect(combIconSize, &QComboBox::currentIndexChanged, this, &TfrmCapture::combIconSizeChange);
    rgroupStyleClick();
    ApplyLanguage();
}

void TfrmCapture::buildStyleGroup()
{
    rgroupStyle = new QGroupBox(this);
    styleButtons = new QButtonGroup(this);
    auto *styleLayout = new QVBoxLayout(rgroupStyle);
    for (int i = 0; i < int(kStyleNames.size()); ++i) {
        auto *button = new QRadioButton(rgroupStyle);
        styleButtons->addButton(button, i);
        styleLayout->addWidget(button);
        // A change of style toggles two buttons, one off and one on; only the one switched on
        // updates the controls.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rgroupStyleClick();
        });
    }
}

void TfrmCapture::buildSizeGroup()
{
    rgroupIconSize = new QGroupBox(this);
    combIconSize = new QComboBox(rgroupIconSize);
    // "Custom" must stay at kCustomSizeIndex, because ApplyLanguage replaces the text at that
    // position.
    combIconSize->addItems({"16 X 16", "24 X 24", "32 X 32", "48 X 48", "64 X 64", "80 X 80", "96 X 96",
                            "128 X 128", "Custom"});
    editWidth = new QSpinBox(rgroupIconSize);
    editHeight = new QSpinBox(rgroupIconSize);
    for (QSpinBox *edit : {editWidth, editHeight}) {
        edit->setRange(kMinCustomSide, kMaxCustomSide);
        edit->setValue(32);
    }
    lbIconSize = new QLabel("X", rgroupIconSize);
    auto *sizeLayout = new QVBoxLayout(rgroupIconSize);
    sizeLayout->addWidget(combIconSize);
    auto *customLayout = new QHBoxLayout;
    customLayout->addWidget(editWidth);
    customLayout->addWidget(lbIconSize);
    customLayout->addWidget(editHeight);
    sizeLayout->addLayout(customLayout);
    sizeLayout->addStretch();
}

void TfrmCapture::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Screen Capture")));
    rgroupStyle->setTitle(Translate(QStringLiteral("Capture Style")));
    for (int i = 0; i < int(kStyleNames.size()); ++i)
        styleButtons->button(i)->setText(Translate(QString::fromLatin1(kStyleNames[std::size_t(i)])));
    rgroupIconSize->setTitle(Translate(QStringLiteral("Icon Size")));
    combIconSize->setItemText(kCustomSizeIndex, Translate(QStringLiteral("Custom")));
    btnCapture->setText(Translate(QStringLiteral("&Capture")));
    btnAbout->setText(Translate(QStringLiteral("&Cancel")));
    // Also resets the choice: calling ApplyLanguage on an open dialog puts the style back to
    // Desktop. If another style was checked, the toggle updates the size controls as well.
    styleButton(TCaptureStyle::Desktop)->setChecked(true);
}

QRadioButton *TfrmCapture::styleButton(TCaptureStyle style) const
{
    return static_cast<QRadioButton *>(styleButtons->button(int(style)));
}

TCaptureStyle TfrmCapture::captureStyle() const { return captureStyleFromIndex(styleButtons->checkedId()); }

QSize TfrmCapture::iconFrame() const
{
    return iconFrameSize(combIconSize->currentIndex(), editWidth->value(), editHeight->value());
}

void TfrmCapture::rgroupStyleClick()
{
    const bool icon = captureControlStates(captureStyle(), combIconSize->currentIndex()).iconSizeEnabled;
    rgroupIconSize->setEnabled(icon);
    combIconSize->setEnabled(icon);
    // The custom fields depend on the style as well as on the size list, so they are refreshed
    // after every style change.
    combIconSizeChange();
}

void TfrmCapture::combIconSizeChange()
{
    const bool custom = captureControlStates(captureStyle(), combIconSize->currentIndex()).customSizeEnabled;
    editWidth->setEnabled(custom);
    editHeight->setEnabled(custom);
    lbIconSize->setEnabled(custom);
}

namespace {

// Hides the visible windows of the program for the life of the object and shows the same windows again
// when it goes (a window closed meanwhile is left alone). A desktop without a window manager cannot
// minimise, and hiding serves the same end: none of the program's windows is on the screen being copied.
class TProgramWindowsHidden {
public:
    TProgramWindowsHidden()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Windows already hidden are not recorded, so the destructor does not bring them up.
            if (widget->isVisible()) {
                // A QPointer turns null when its widget is deleted, which the destructor checks
                // before showing it.
                m_hidden.emplace_back(widget);
                widget->hide();
            }
        }
    }
    ~TProgramWindowsHidden()
    {
        for (const QPointer<QWidget> &widget : m_hidden) {
            if (widget)
                widget->show();
        }
    }
    // A copy would show the windows when it was destroyed, while the original still needs them
    // hidden.
    TProgramWindowsHidden(const TProgramWindowsHidden &) = delete;
    TProgramWindowsHidden &operator=(const TProgramWindowsHidden &) = delete;

private:
    std::vector<QPointer<QWidget>> m_hidden;
};

// Lets the window system carry out what was asked (hidden windows go, the windows below redraw), then
// waits. The wait keeps the connection to the window system served but takes no input from the user.
void waitForScreen(int delayMs)
{
    // Done even for a delay of 0, so requests already pending are handled in any case.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (delayMs <= 0)
        return;
    QEventLoop loop;
    // The timer is what ends the loop below, since user input is kept out of it.
    QTimer::singleShot(delayMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

enum class Choice { Picture, Retry, Cancel };

// A default Attempt means cancelled, which is why the routines return {} when an overlay is not
// accepted.
struct Attempt {
    Choice choice = Choice::Cancel;
    TBitmap picture;
};

Attempt captureArea(const TCaptureTiming &timing)
{
    TForm2 overlay;
    if (overlay.exec() != QDialog::Accepted)
        return {};
    // Checked before the wait, so an unusable drag goes back to the user without delay.
    if (!isUsableSelection(overlay.selection()))
        return {Choice::Retry, {}};
    // The overlay is hidden once exec returns, but the screen may still show it; the wait keeps it
    // out of the picture. The object itself stays only to hold the selection.
    waitForScreen(timing.delayMs);
    return {Choice::Picture, CaptureScreenRect(overlay.selection())};
}

Attempt captureIconFrame(QSize frame, const TCaptureTiming &timing)
{
    TForm4 overlay;
    // The size must be set before exec, since each move builds the frame from it.
    overlay.SetFrameSize(frame.width(), frame.height());
    if (overlay.exec() != QDialog::Accepted)
        return {};
    if (!isUsableSelection(overlay.frameRect()))
        return {Choice::Retry, {}};
    waitForScreen(timing.delayMs);
    return {Choice::Picture, CaptureScreenRect(overlay.frameRect())};
}

// The overlay only helps the user aim. What is captured is decided after it closes, from the
// pointer's position and a new window list.
Attempt captureWindowAtPointer(const TCaptureTiming &timing)
{
    // Stands in when no snapshot can be had: the overlay needs a locator, and with this one it
    // highlights nothing but can still be closed by a click.
    struct NoWindows final : TWindowLocator {
        std::optional<TWindowRecord> windowAt(int, int) const override { return std::nullopt; }
    };
    {
        // Declared before the overlay in the same block, so the locator outlives it; both are gone
        // before the wait.
        const std::unique_ptr<TXWindowTree> windows = TXWindowTree::snapshot();
        const NoWindows none;
        TForm3 overlay(windows ? static_cast<const TWindowLocator &>(*windows) : none);
        if (overlay.exec() != QDialog::Accepted)
            return {};
    }
    waitForScreen(timing.delayMs);
    // The window under the pointer now, which as a rule is the one the overlay highlighted.
    const QPoint at = QCursor::pos();
    // Taken anew because windows may have moved or closed while the overlay was up.
    const std::unique_ptr<TXWindowTree> windows = TXWindowTree::snapshot();
    const std::optional<TWindowRecord> window = windows ? windows->windowAt(at.x(), at.y()) : std::nullopt;
    // No window under the pointer gives an empty picture, which runCapture reports as a failed
    // capture rather than a cancel.
    return {Choice::Picture, window ? CaptureWindow(window->window) : TBitmap()};
}

} // namespace

// Repeats the chosen style until it yields a picture, the user cancels or the capture fails.
// Nothing is returned in the last two cases, and only a failure shows an error message.
std::optional<TBitmap> runCapture(TCaptureStyle style, QSize iconFrame, const TCaptureTiming &timing)
{
    // Lives outside the loop, so the windows stay hidden through every retry and message and come
    // back on whichever return is taken.
    const TProgramWindowsHidden hidden;
    for (;;) {
        // Stands at the top of the loop to serve both cases: the windows just hidden on the first
        // round, and the closed message box on a retry.
        waitForScreen(timing.delayMs);
        Attempt attempt;
        switch (style) {
        case TCaptureStyle::Area: attempt = captureArea(timing); break;
        case TCaptureStyle::WindowOrControl: attempt = captureWindowAtPointer(timing); break;
        case TCaptureStyle::Icon: attempt = captureIconFrame(iconFrame, timing); break;
        case TCaptureStyle::Desktop: attempt = {Choice::Picture, CaptureDesktop()}; break;
        }
        switch (attempt.choice) {
        case Choice::Cancel: return std::nullopt;
        case Choice::Retry:
            showMessage(Translate(QStringLiteral("Error selecting rectangle, try again!")), MessageKind::Information);
            // Continues the for loop with the same style and frame size, whereas the break below
            // leaves only the switch.
            continue;
        case Choice::Picture: break;
        }
        if (attempt.picture.isEmpty()) {
            showMessage(Translate(QStringLiteral("The screen could not be captured.")), MessageKind::Error);
            return std::nullopt;
        }
        // A member is not moved by a plain return, so without std::move the picture would be
        // copied.
        return std::move(attempt.picture);
    }
}

// Returns true only with a picture. On false, bitmap and style keep the caller's values, since
// both are assigned after the last check.
bool RunCaptureDialog(TBitmap &bitmap, TCaptureStyle &style, const TCaptureTiming &timing)
{
    TCaptureStyle chosen = TCaptureStyle::Desktop;
    QSize frame;
    {
        // The block destroys the dialog before the capture begins; the style and frame size are
        // copied out first.
        TfrmCapture dialog;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = dialog.captureStyle();
        frame = dialog.iconFrame();
    }
    std::optional<TBitmap> picture = runCapture(chosen, frame, timing);
    if (!picture)
        return false;
    bitmap = std::move(*picture);
    style = chosen;
    return true;
}

} // namespace zelicon
