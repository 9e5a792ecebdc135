/*
 * Checks screen capture in three stages: the dialog that picks a style and an icon size, the
 * overlay that highlights windows under the mouse, and whole capture runs. The dialog tests mostly
 * read widget states directly. The capture runs block in modal windows, so a handler is registered
 * beforehand with onNextModal and plays the user; where a second window follows, the first handler
 * registers the next one. The CaptureFlow fixture records the messages shown, how often the main
 * window comes back and whether Qt ever reported the last window as closed.
 */
#include "core/ui/fCapture.h"

#include "core/formats/ScrnCap.h"
#include "core/ui/capture2.h"
#include "core/ui/capture3.h"
#include "core/ui/capture4.h"

#include "ScopedLanguage.h"
#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace zelicon {
namespace {

using test::ScriptedDialogHook;

// Zero timing handed to the capture runs below, so that they do not spend time on delays.
constexpr TCaptureTiming kNoWait{0};

// The ids in the button group are the integer values of TCaptureStyle, so the cast is the lookup.
// Reordering either side breaks the tests that go through this helper.
QAbstractButton *styleButton(const TfrmCapture &form, TCaptureStyle style)
{
    return form.styleButtons->button(int(style));
}

TEST(CaptureDialog, OpensOnDesktopWithTheSizeControlsDisabled)
{
    const TfrmCapture form;
    EXPECT_EQ(form.windowTitle(), "Screen Capture");
    EXPECT_EQ(form.rgroupStyle->title(), "Capture Style");
    const char *names[] = {"Desktop", "Area", "Window or Control", "Icon"};
    // The loop index is the button id, so this pins the ids 0 to 3 to the labels in this order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.styleButtons->button(i)->text(), names[i]);
    EXPECT_TRUE(styleButton(form, TCaptureStyle::Desktop)->isChecked());
    EXPECT_EQ(form.captureStyle(), TCaptureStyle::Desktop);

    EXPECT_EQ(form.rgroupIconSize->title(), "Icon Size");
    QStringList items;
    for (int i = 0; i < form.combIconSize->count(); ++i)
        items << form.combIconSize->itemText(i);
    EXPECT_EQ(items, QStringList({"16 X 16", "24 X 24", "32 X 32", "48 X 48", "64 X 64", "80 X 80", "96 X 96",
                                  "128 X 128", "Custom"}));
    // Index 2 is "32 X 32", which agrees with the 32 that both spin boxes start with.
    EXPECT_EQ(form.combIconSize->currentIndex(), 2);
    for (const QSpinBox *edit : {form.editWidth, form.editHeight}) {
        EXPECT_EQ(edit->value(), 32);
        EXPECT_EQ(edit->minimum(), 8);
        EXPECT_EQ(edit->maximum(), 128);
        EXPECT_FALSE(edit->isEnabled());
    }
    // isEnabled also takes the parents into account, so a disabled group makes its children report
    // false as well.
    EXPECT_FALSE(form.rgroupIconSize->isEnabled());
    EXPECT_FALSE(form.combIconSize->isEnabled());
    EXPECT_FALSE(form.lbIconSize->isEnabled());
    EXPECT_EQ(form.lbIconSize->text(), "X");

    EXPECT_EQ(form.btnCapture->text(), "&Capture");
    EXPECT_TRUE(form.btnCapture->isDefault());
    EXPECT_EQ(form.btnAbout->text(), "&Cancel");
}

TEST(CaptureDialog, SizeControlsFollowTheStyleAndTheSizeList)
{
    TfrmCapture form;
    // Asks for the state relative to the form, so a disabled group box in between still counts but
    // the form's own state does not. The order is group, list, width, height, X label.
    const auto states = [&] {
        return std::vector<bool>{form.rgroupIconSize->isEnabledTo(&form), form.combIconSize->isEnabledTo(&form),
                                 form.editWidth->isEnabledTo(&form), form.editHeight->isEnabledTo(&form),
                                 form.lbIconSize->isEnabledTo(&form)};
    };
    styleButton(form, TCaptureStyle::Icon)->click();
    // Two conditions are at work: the Icon style enables the group and the list, while width,
    // height and the X label also need Custom chosen in the list.
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false, false}));
    form.combIconSize->setCurrentIndex(kCustomSizeIndex);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));
    styleButton(form, TCaptureStyle::Area)->click();
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false}));
    styleButton(form, TCaptureStyle::Icon)->click();
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true})) << "the list still stands on Custom";
    // Index 7 is "128 X 128", a fixed size, so the custom fields are switched off again while the
    // list stays usable.
    form.combIconSize->setCurrentIndex(7);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, false, false, false}));
}

TEST(CaptureDialog, IconFrameComesFromTheListOrTheCustomSize)
{
    TfrmCapture form;
    styleButton(form, TCaptureStyle::Icon)->click();
    // The custom values are set while the list still stands on a fixed size. They must be ignored
    // for index 4, giving 64 by 64, and must survive that choice, so that Custom then gives 20 by
    // 100.
    form.editWidth->setValue(20);
    form.editHeight->setValue(100);
    form.combIconSize->setCurrentIndex(4);
    EXPECT_EQ(form.iconFrame(), QSize(64, 64));
    form.combIconSize->setCurrentIndex(kCustomSizeIndex);
    EXPECT_EQ(form.iconFrame(), QSize(20, 100));
    // The spin box cuts 500 down to its maximum of 128; the height keeps its earlier 100.
    form.editWidth->setValue(500);
    EXPECT_EQ(form.iconFrame(), QSize(128, 100)) << "the custom size stays within 8 to 128";
}

TEST(CaptureDialog, ApplyLanguageTranslatesAndSelectsDesktop)
{
    // The language has to be in place before the form is built, since the translated texts are
    // expected without a call to ApplyLanguage.
    const test::ScopedLanguage language("Screen Capture=Bildschirmfoto\nArea=Bereich\nCustom=Eigene\n"
                                        "Icon Size=Symbolgröße\n&Capture=&Aufnehmen\n");
    TfrmCapture form;
    EXPECT_EQ(form.windowTitle(), "Bildschirmfoto");
    EXPECT_EQ(form.styleButtons->button(1)->text(), "Bereich");
    EXPECT_EQ(form.styleButtons->button(2)->text(), "Window or Control") << "no translation: the English text";
    EXPECT_EQ(form.rgroupIconSize->title(), QString::fromUtf8("Symbolgröße"));
    EXPECT_EQ(form.combIconSize->itemText(kCustomSizeIndex), "Eigene");
    EXPECT_EQ(form.combIconSize->itemText(0), "16 X 16");
    EXPECT_EQ(form.btnCapture->text(), "&Aufnehmen");

    // Moves away from Desktop first, otherwise the reset done by ApplyLanguage could not be seen.
    styleButton(form, TCaptureStyle::Icon)->click();
    form.ApplyLanguage();
    EXPECT_EQ(form.captureStyle(), TCaptureStyle::Desktop);
    EXPECT_FALSE(form.combIconSize->isEnabledTo(&form));
}

TEST(CaptureDialog, CancelLeavesTheCallersBitmapAndStyle)
{
    // Pairs a name for the failure trace with the action that leaves the dialog.
    const std::pair<const char *, std::function<void(TfrmCapture *)>> ways[] = {
        {"Cancel button", [](TfrmCapture *form) { form->btnAbout->click(); }},
        {"Escape", [](TfrmCapture *form) { test::sendKey(form, Qt::Key_Escape); }},
        {"close box", [](TfrmCapture *form) { form->close(); }},
    };
    for (const auto &[what, cancel] : ways) {
        SCOPED_TRACE(what);
        // The size, the colour and the style are all values the dialog would not produce by itself
        // here: it opens on Desktop and the handler picks Area. Any write to the caller's
        // variables would therefore show.
        TBitmap bitmap(3, 2);
        bitmap.fill(0x123456);
        TCaptureStyle style = TCaptureStyle::Icon;
        // The init-capture gives the handler its own copy of the action instead of a reference to
        // the structured binding.
        test::onNextModal([&, cancel = cancel](QWidget *modal) {
            auto *form = qobject_cast<TfrmCapture *>(modal);
            ASSERT_NE(form, nullptr);
            // Picks another style before leaving, which proves that a choice is not passed on when
            // the dialog is cancelled.
            styleButton(*form, TCaptureStyle::Area)->click();
            cancel(form);
        });
        EXPECT_FALSE(RunCaptureDialog(bitmap, style, kNoWait));
        EXPECT_EQ(bitmap.width(), 3);
        EXPECT_EQ(bitmap.pixel(2, 1), 0x123456u);
        EXPECT_EQ(style, TCaptureStyle::Icon);
    }
}

// The window overlay over a fake screen: the first highlight waits for the timer, later ones follow the mouse.
TEST(WindowOverlay, HighlightFollowsTheSmallestWindowUnderTheMouse)
{
    // A fake desktop of nested windows. The smallest is tested first, so a point inside several of
    // them yields the innermost. Rectangles are left, top, right, bottom: {40, 40, 60, 60} is 20
    // by 20 and lies within the 80 by 80 window {20, 20, 100, 100}.
    struct Screen final : TWindowLocator {
        std::optional<TWindowRecord> windowAt(int x, int y) const override
        {
            if (TScreenRect{40, 40, 60, 60}.covers(x, y))
                return TWindowRecord{3, {40, 40, 60, 60}};
            if (TScreenRect{20, 20, 100, 100}.covers(x, y))
                return TWindowRecord{2, {20, 20, 100, 100}};
            return TWindowRecord{1, {0, 0, 3000, 2000}};  // 6,000,000 square pixels: never highlighted
        }
    };
    // The locator is a temporary that is gone after this statement, so the overlay works from the
    // records it gathered while being built. They are ordered from the largest window to the
    // smallest, and currentRecord is an index into that list.
    TForm3 overlay{Screen()};
    EXPECT_EQ(overlay.records(), (std::vector<TWindowRecord>{
                                     {1, {0, 0, 3000, 2000}}, {2, {20, 20, 100, 100}}, {3, {40, 40, 60, 60}}}));
    EXPECT_FALSE(overlay.isTimerActive());

    // (10, 10) lies only in the record at index 0, which is too large to be highlighted, so no
    // timer starts.
    test::sendMouse(&overlay, QEvent::MouseMove, {10, 10});
    EXPECT_FALSE(overlay.isTimerActive()) << "nothing to highlight on the bare desktop";
    // (30, 30) is inside the 80 by 80 window but outside the 20 by 20 one. It starts the timer,
    // and the index stays at -1 until the tick.
    test::sendMouse(&overlay, QEvent::MouseMove, {30, 30});
    EXPECT_TRUE(overlay.isTimerActive());
    EXPECT_EQ(overlay.currentRecord(), -1) << "the first highlight waits for the tick";

    // Moves the pointer without sending the overlay a mouse event. Had the tick used the position
    // of the last event, (30, 30), the result would be index 1 instead of 2.
    QCursor::setPos(50, 50);
    ASSERT_TRUE(test::waitUntil([&] { return overlay.currentRecord() >= 0; }));
    EXPECT_EQ(overlay.currentRecord(), 2) << "the tick looks where the pointer is now";
    EXPECT_FALSE(overlay.isTimerActive());

    // Once something has been highlighted, a move takes effect at once and starts no timer.
    test::sendMouse(&overlay, QEvent::MouseMove, {30, 30});
    EXPECT_EQ(overlay.currentRecord(), 1);
    test::sendMouse(&overlay, QEvent::MouseMove, {10, 10});
    EXPECT_EQ(overlay.currentRecord(), 1) << "off every record the highlight stays";
    EXPECT_FALSE(overlay.isTimerActive());
}

// The capture flow on the offscreen screen, the overlays driven by events sent to them.
class CaptureFlow : public testing::Test {
protected:
    // The hook is declared before the object that installs it, so it is built first and destroyed
    // last. Swapping the two members would install a hook that does not exist yet.
    CaptureFlow() : m_install(m_hook)
    {
        m_main.setWindowTitle("main window");
        m_main.resize(200, 100);
        m_main.show();
        // Installed after show(), so the first appearance of the window is not counted and shows
        // holds just the later returns.
        m_main.installEventFilter(&m_showCounter);
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &m_showCounter, [this] { ++m_lastWindowClosed; });
    }
    // The program's windows are hidden during a capture, so an overlay or box that counted as a main window
    // would end the program when it closes.
    void TearDown() override { EXPECT_EQ(m_lastWindowClosed, 0) << "a capture window would have ended the program"; }

    // Counts Show events and returns false, so that the watched window still receives them.
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                ++shows;
            return false;
        }
    };

    ScriptedDialogHook m_hook;
    ScopedDialogHook m_install;
    QWidget m_main;
    ShowCounter m_showCounter;
    int m_lastWindowClosed = 0;
};

TEST_F(CaptureFlow, ReversedAreaIsReportedOnceThenCapturedAgain)
{
    bool mainHiddenDuringMessage = false;
    m_hook.onMessage = [&](const MessageRequest &) { mainHiddenDuringMessage = !m_main.isVisible(); };
    // The drag ends left of and above its start, which is refused. The second handler is
    // registered while the first overlay is still being handled, so it is ready when the capture
    // opens the next one. There the same corners are dragged forwards: 164 - 100 = 64 wide and 132
    // - 100 = 32 high.
    test::onNextModal([](QWidget *first) {
        ASSERT_NE(qobject_cast<TForm2 *>(first), nullptr);
        test::drag(first, {164, 132}, {100, 100});
        test::onNextModal([](QWidget *second) {
            ASSERT_NE(qobject_cast<TForm2 *>(second), nullptr);
            test::drag(second, {100, 100}, {164, 132});
        });
    });
    const std::optional<TBitmap> picture = runCapture(TCaptureStyle::Area, {}, kNoWait);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 64);
    EXPECT_EQ(picture->height(), 32);
    EXPECT_EQ(picture->pixelFormat(), PixelFormat::Device);
    ASSERT_EQ(m_hook.messages.size(), 1u);
    EXPECT_EQ(m_hook.messages[0].text, "Error selecting rectangle, try again!");
    EXPECT_EQ(m_hook.messages[0].kind, MessageKind::Information);
    // The main window must stay hidden between the two attempts as well. Together with the single
    // Show event below, this means that hiding and showing enclose the whole run and not one
    // overlay.
    EXPECT_TRUE(mainHiddenDuringMessage);
    EXPECT_TRUE(m_main.isVisible());
    EXPECT_EQ(m_showCounter.shows, 1) << "the program's windows come back once";
}

TEST_F(CaptureFlow, ClickWithoutDragIsRefusedToo)
{
    test::onNextModal([](QWidget *first) {
        // Start and end are the same point, so the area is empty. That brings the message and a
        // new overlay, which Escape then leaves; the count of one shows that Escape adds no
        // message.
        test::drag(first, {50, 50}, {50, 50});
        test::onNextModal([](QWidget *second) { test::sendKey(second, Qt::Key_Escape); });
    });
    EXPECT_FALSE(runCapture(TCaptureStyle::Area, {}, kNoWait).has_value());
    EXPECT_EQ(m_hook.messages.size(), 1u);
}

TEST_F(CaptureFlow, EscapeOrClosingAnyOverlayCancelsWithoutAMessage)
{
    // Two ways out times three styles make six runs. They share one hook, so a message from an
    // earlier run would also fail the later ones.
    const std::pair<const char *, std::function<void(QWidget *)>> ways[] = {
        {"Escape", [](QWidget *overlay) { test::sendKey(overlay, Qt::Key_Escape); }},
        {"closed by the system", [](QWidget *overlay) { overlay->close(); }},
    };
    for (const auto &[way, leave] : ways)
    for (const TCaptureStyle style : {TCaptureStyle::Area, TCaptureStyle::WindowOrControl, TCaptureStyle::Icon}) {
        SCOPED_TRACE(testing::Message() << way << ", style " << int(style));
        test::onNextModal([leave = leave](QWidget *overlay) {
            // TForm2, TForm3 and TForm4 are not told apart here; the common overlay type is
            // enough.
            ASSERT_NE(qobject_cast<TCaptureOverlay *>(overlay), nullptr);
            leave(overlay);
        });
        EXPECT_FALSE(runCapture(style, {32, 32}, kNoWait).has_value());
        EXPECT_TRUE(m_hook.messages.empty());
        EXPECT_TRUE(m_main.isVisible());
    }
}

// The toolkit ends a program whose last window closes only while the program's own event loop runs, so
// this capture runs inside it, as a program's would.
TEST_F(CaptureFlow, OverlaysClosingInsideTheProgramsLoopDoNotEndIt)
{
    bool cancelled = false;
    // A zero timer fires once exec is running, which puts the capture inside the program's loop.
    // Qt quits with code 0 when the last window closes, so the 42 shows that the exit call below
    // ended the loop.
    QTimer::singleShot(0, [&] {
        test::onNextModal([](QWidget *overlay) { overlay->close(); });
        cancelled = !runCapture(TCaptureStyle::Icon, {16, 16}, kNoWait).has_value();
        QCoreApplication::exit(42);
    });
    EXPECT_EQ(QCoreApplication::exec(), 42);
    EXPECT_TRUE(cancelled);
}

TEST_F(CaptureFlow, IconFrameReleasedBeforeAMoveAsksAgain)
{
    test::onNextModal([](QWidget *first) {
        ASSERT_NE(qobject_cast<TForm4 *>(first), nullptr);
        // A release with no move before it has given the frame no position, so it brings the
        // message and a second overlay instead of a picture.
        test::sendMouse(first, QEvent::MouseButtonRelease, {40, 40});
        test::onNextModal([](QWidget *second) {
            auto *overlay = qobject_cast<TForm4 *>(second);
            // Holds the mouse events back until the overlay has painted itself once.
            ASSERT_TRUE(test::waitUntil([&] { return overlay->hasPainted(); }));
            test::sendMouse(overlay, QEvent::MouseMove, {30, 40});
            test::sendMouse(overlay, QEvent::MouseMove, {40, 50});
            // The frame's top left corner sits at the pointer, and the last move counts: (40, 50)
            // plus 20 by 100 gives the right edge 60 and the bottom edge 150.
            EXPECT_EQ(overlay->frameRect(), (TScreenRect{40, 50, 60, 150}));
            test::sendMouse(overlay, QEvent::MouseButtonRelease, {40, 50});
        });
    });
    const std::optional<TBitmap> picture = runCapture(TCaptureStyle::Icon, {20, 100}, kNoWait);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 20);
    EXPECT_EQ(picture->height(), 100);
    EXPECT_EQ(m_hook.messages.size(), 1u);
}

TEST_F(CaptureFlow, DesktopThroughTheDialogHasTheScreenSize)
{
    // One handler is enough, as the Desktop style needs no overlay. The dialog opens on Desktop
    // although the caller passed Icon, and success writes Desktop back.
    test::onNextModal([](QWidget *modal) { qobject_cast<TfrmCapture *>(modal)->btnCapture->click(); });
    TBitmap bitmap;
    TCaptureStyle style = TCaptureStyle::Icon;
    ASSERT_TRUE(RunCaptureDialog(bitmap, style, kNoWait));
    const TScreenRect desktop = desktopRect();
    EXPECT_EQ(bitmap.width(), desktop.width());
    EXPECT_EQ(bitmap.height(), desktop.height());
    EXPECT_EQ(style, TCaptureStyle::Desktop);
    EXPECT_TRUE(m_main.isVisible());
}

// Without an X server nothing tells which window is under the pointer: that is a failure, reported, not an
// empty picture.
TEST_F(CaptureFlow, WindowWithoutAWindowSystemFailsWithAMessage)
{
    // The 2 by 2 bitmap and the Area style are markers: a capture that fails after the dialog was
    // accepted must leave both as they were.
    TBitmap bitmap(2, 2);
    TCaptureStyle style = TCaptureStyle::Area;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmCapture *>(modal);
        styleButton(*form, TCaptureStyle::WindowOrControl)->click();
        form->btnCapture->click();
        // Registering after the click is early enough, because the overlay appears only once this
        // handler has returned and the dialog has ended.
        test::onNextModal([](QWidget *overlay) { test::sendMouse(overlay, QEvent::MouseButtonRelease, {10, 10}); });
    });
    EXPECT_FALSE(RunCaptureDialog(bitmap, style, kNoWait));
    EXPECT_EQ(bitmap.width(), 2);
    EXPECT_EQ(style, TCaptureStyle::Area);
    ASSERT_EQ(m_hook.messages.size(), 1u);
    EXPECT_EQ(m_hook.messages[0].text, "The screen could not be captured.");
    EXPECT_EQ(m_hook.messages[0].kind, MessageKind::Error);
}

} // namespace
} // namespace zelicon
