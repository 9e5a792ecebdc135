// The image view, its tools, the working image and the preview, offscreen, on the position pages.
#include "convertor/GraphView.h"

#include "convertor/GraphRules.h"
#include "convertor/fCustSize.h"

#include "Pages.h"
#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace zelicon::convertor {
namespace {

using test::positionColour;
using test::positionOf;

// Gives each test a fresh view with its status bar and scripted dialogs. Members are destroyed in
// reverse order, so the view goes before the image it refers to, the bar that carries its panels
// and the dialog hook; keep `view` last.
class View : public ::testing::Test {
protected:
    test::ScriptedDialogHook dialogs;
    ScopedDialogHook hookInstalled{dialogs};
    QStatusBar bar;
    WorkingImage image;
    GraphView view {image};

    void SetUp() override
    {
        // The panels that panel() reads come from this call, so it must precede any check of a
        // status text.
        view.InstallStatusBar(&bar);
        view.resize(582, 500);
        bar.resize(582, 20);
    }
    // Loads a page whose colours encode their own positions, so a test can tell from any pixel
    // where it came from. InitWorkingImage takes the target size and depth from the page, so
    // radios chosen before load() may change.
    void load(int width, int height)
    {
        view.ShowPage(test::positionPage(width, height));
        view.HideFixedMarquee();
        view.UpdateStatus();
        view.InitWorkingImage();
    }
    QString panel(int index) const { return view.StatusPanel(index)->text(); }
    // Calls the handlers directly with a viewport position, which needs neither a shown window nor
    // a mouse button.
    void click(QPoint at)
    {
        view.imageMainMouseDown(at);
        view.imageMainMouseUp(at);
    }
};

TEST_F(View, ZoomStepsScalingTextsAndLimits)
{
    load(100, 100);
    EXPECT_EQ(panel(1), "Image size: 100 X 100");
    EXPECT_EQ(panel(2), "Scaling: 100%");
    EXPECT_EQ(panel(3), "Selected size: No");
    // Widths are truncated at every step, so 156 is 125 * 5 / 4 without its fraction. As the page
    // is 100 wide, the width is also the percentage.
    for (int width : {125, 156, 195, 243}) {
        // A real press on the image: any button, the pointer ignored.
        QTest::mousePress(view.imageMain->viewport(), Qt::RightButton, {}, QPoint(3, 3));
        QTest::mouseRelease(view.imageMain->viewport(), Qt::RightButton, {}, QPoint(3, 3));
        EXPECT_EQ(view.imageMain->engine().displaySize().width(), width);
        EXPECT_EQ(panel(2), QStringLiteral("Scaling: %1%").arg(width));
    }
    EXPECT_EQ(panel(1), "Image size: 243 X 243");

    // Zooming in stops below a side of 65,536; zooming out stops at a side of 1 and can come back.
    while (view.imageMain->engine().zoom(true)) {
    }
    const QSize largest = view.imageMain->engine().displaySize();
    EXPECT_LE(largest.width(), kMaxDisplaySide);
    // Proves that the loop stopped at the limit and not earlier: one more step would pass it.
    EXPECT_GT(largest.width() * 5 / 4, kMaxDisplaySide);
    view.tbtnToolClick(kToolZoomOut);
    // About 50 steps of 4/5 lead from 65,536 down to 1, so 80 clicks are more than enough. The
    // surplus ones check that a 1 x 1 display stays as it is.
    for (int i = 0; i < 80; ++i)
        click({3, 3});
    EXPECT_EQ(view.imageMain->engine().displaySize(), QSize(1, 1));
    EXPECT_EQ(panel(2), "Scaling: 1%");
    // Showing the page again resets the display to 100 %, so one step out gives 80 and not a size
    // derived from 1.
    view.imageMain->engine().showPage(view.Page());
    view.tbtnToolClick(kToolZoomOut);
    click({3, 3});
    EXPECT_EQ(view.imageMain->engine().displaySize(), QSize(80, 80));

    // Loading shows the page at 100 % again.
    load(100, 100);
    EXPECT_EQ(view.imageMain->engine().displaySize(), QSize(100, 100));
}

TEST_F(View, FreeMarqueeCopiesThePixelsDraggedOver)
{
    struct Case { const char *fault; int zooms; QPoint scroll; };
    // Zooms are steps of 5/4, so four of them turn 400 x 300 into 976 x 731. The scroll offset is
    // added to viewport positions before they are mapped to the page: with offset 37, viewport
    // column 10 is display column 47.
    const Case cases[] = {
        {"at 100 %", 0, {0, 0}},
        {"at 125 %, mirrored or scaled twice", 1, {0, 0}},
        {"scrolled at 125 %, the offset left out", 1, {37, 0}},
        {"scrolled both ways at 243 %", 4, {301, 157}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        load(400, 300);
        // The window has to be shown and smaller than the zoomed page, or the scroll bars have no
        // range and clamp the values set below.
        view.resize(500, 300);
        view.show();
        for (int i = 0; i < c.zooms; ++i)
            click({0, 0});
        view.imageMain->horizontalScrollBar()->setValue(c.scroll.x());
        view.imageMain->verticalScrollBar()->setValue(c.scroll.y());
        // Stops the case if a bar clamped its value, since the expected pixels further down are
        // computed from c.scroll.
        ASSERT_EQ(view.imageMain->engine().scrollOffset(), c.scroll);
        view.atTool_MarqueeRandom->trigger();
        ASSERT_EQ(view.ToolMode(), kToolMarqueeRandom);

        QWidget *area = view.imageMain->viewport();
        // Drags up and to the left, from (50, 50) to (10, 20). The status shows the signed size
        // -40 X -30, but the copied region is 40 x 30 with its top left corner at the release
        // point.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(area, QPoint(30, 40));
        QTest::mouseMove(area, QPoint(10, 20));
        EXPECT_TRUE(view.Dragging());
        EXPECT_EQ(panel(3), "Selected size: -40 X -30");
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(10, 20));
        EXPECT_FALSE(view.Dragging());
        EXPECT_EQ(panel(3), "Selected size: No");

        const QSize display = view.imageMain->engine().displaySize();
        // The copy has the size dragged on the screen, not the size covered on the page: at 125 %
        // these 40 columns span only 32 page columns, some of them repeated.
        ASSERT_EQ(view.WorkImage().width(), 40);
        ASSERT_EQ(view.WorkImage().height(), 30);
        EXPECT_EQ(view.WorkImage().pixelFormat(), PixelFormat::Bits24);
        // Recomputes each pixel's origin: region corner (10, 20) plus the loop position plus the
        // scroll offset, mapped from display to page size.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(positionOf(view.WorkImage().pixel(x, y)),
                          QPoint(qvicon::sourcePosition(10 + x + c.scroll.x(), 400, display.width()),
                                 qvicon::sourcePosition(20 + y + c.scroll.y(), 300, display.height())))
                    << x << "," << y;
        view.hide();
        // The next case zooms by clicking, so the Zoom In tool must be active again.
        view.tbtnToolClick(kToolZoomIn);
    }
}

TEST_F(View, FreeMarqueeReleasedWithoutMovingEmptiesTheWorkingImage)
{
    load(100, 100);
    view.tbtnToolClick(kToolMarqueeRandom);
    click({20, 20});
    // Press and release at one point span no pixels. The preview still exists and shows its white
    // fill instead of the former picture.
    EXPECT_TRUE(view.WorkImage().isEmpty());
    EXPECT_EQ(view.PreviewBitmap().pixel(5, 5), 0xFFFFFFu);  // only the fill
}

TEST_F(View, FixedMarqueeAppearsOnTheSecondMoveAndHidesOnScrollAndResize)
{
    load(400, 300);
    // The 400 x 300 page has set the target to 128 x 96; this click makes the marquee 32 x 32, the
    // size used in all the positions below.
    view.rbtn32->click();
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible(); }));
    view.atTool_MarqueeFixed->trigger();
    // Choosing the tool only checks its action. The mode stays at Zoom In until the pointer moves,
    // and kOffImage marks that no marquee is placed yet.
    EXPECT_EQ(view.ToolMode(), kToolZoomIn);
    EXPECT_TRUE(view.atTool_MarqueeFixed->isChecked());
    EXPECT_EQ(view.MarqueeEnd().x(), ImageViewEngine::kOffImage);

    view.imageMainMouseMove({100, 100});
    EXPECT_EQ(view.ToolMode(), kToolMarqueeFixed);
    EXPECT_EQ(view.MarqueeEnd().x(), ImageViewEngine::kOffImage);  // the first move draws nothing
    view.imageMainMouseMove({5, 7});
    // The pointer marks the region's bottom right end. At (5, 7) a 32 x 32 region would start at
    // (-27, -25), so the end is moved to (32, 32).
    EXPECT_EQ(view.MarqueeEnd(), QPoint(32, 32));  // clamped: the region starts at the origin
    click({5, 7});
    // At 100 % and without scrolling the region is the page's own top left corner, so each pixel
    // must carry its own position.
    ASSERT_EQ(view.WorkImage().width(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(view.WorkImage().pixel(x, y), positionColour(x, y));
    view.UpdateStatus();
    EXPECT_EQ(panel(3), "Selected size: 32 X 32");

    // The frame lies just outside the region, the region shows the page.
    view.imageMainMouseMove({120, 90});
    const QImage shown = view.imageMain->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The region ends at the pointer, so it starts at 120 - 32 = 88 and 90 - 32 = 58, and the
    // pointer's own column and row are outside.
    const QRect region(88, 58, 32, 32);
    // QRect's bottom() and right() are the last row and column inside, so + 3 as an exclusive
    // bound covers two frame pixels, just as - 2 does on the other sides.
    for (int y = region.top() - 2; y < region.bottom() + 3; ++y)
        for (int x = region.left() - 2; x < region.right() + 3; ++x) {
            const QRgb pixel = shown.pixel(x, y) & 0xFFFFFF;
            if (region.contains(x, y))
                ASSERT_EQ(pixel, positionColour(x, y));
            else
                ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << x << "," << y;
        }

    // Scrolling hides it; the next click zooms; it comes back from the second move.
    view.imageMain->horizontalScrollBar()->setValue(5);
    EXPECT_EQ(view.ToolMode(), kToolZoomIn);
    // Scrolling has put the mode back to Zoom In, so this click enlarges 400 x 300 to 500 x 375
    // and copies nothing.
    click({120, 90});
    EXPECT_EQ(view.imageMain->engine().displaySize(), QSize(500, 375));
    view.imageMainMouseMove({120, 90});
    // Here the region fits on the image, so its end is the pointer position itself, without
    // clamping.
    view.imageMainMouseMove({121, 90});
    EXPECT_EQ(view.MarqueeEnd(), QPoint(121, 90));
    // Resizing the window hides it too.
    view.resize(520, 400);
    EXPECT_EQ(view.ToolMode(), kToolZoomIn);
    view.hide();
}

TEST_F(View, InitWorkingImageTakesTargetRadiosAndFormatFromThePage)
{
    // `radio` is a pointer to member, so a row names a button of the view without holding a
    // pointer to one; it is resolved with view.*c.radio.
    struct Case { const char *fault; QSize page; QSize target; QRadioButton *GraphView::*radio; };
    const Case cases[] = {
        {"wide page not fitted", {640, 480}, {128, 96}, &GraphView::rbtnCustom},
        {"square radio not checked", {48, 48}, {48, 48}, &GraphView::rbtn48},
        {"shorter side not truncated", {300, 200}, {128, 85}, &GraphView::rbtnCustom},
        {"just above 128", {130, 130}, {128, 128}, &GraphView::rbtn128},
        {"thin page gave an empty icon", {1000, 1}, {128, 1}, &GraphView::rbtnCustom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        view.ShowPage(TBitmap(c.page.width(), c.page.height(), PixelFormat::Bits24));
        view.InitWorkingImage();
        EXPECT_EQ(QSize(view.TargetWidth(), view.TargetHeight()), c.target);
        EXPECT_TRUE((view.*c.radio)->isChecked());
        EXPECT_EQ(QSize(view.PreviewBitmap().width(), view.PreviewBitmap().height()), c.target);
        // The working image keeps the page's full size; only the preview is scaled to the target.
        EXPECT_EQ(view.WorkImage().width(), c.page.width());
        EXPECT_TRUE(dialogs.messages.empty());  // checking "Custom" by code asks nothing
        // A target taken from the page, such as 128 x 96, must not overwrite the custom size
        // remembered for the dialog.
        EXPECT_EQ(view.CustomWidth, 32);
    }
    const std::pair<PixelFormat, int> formats[] = {
        {PixelFormat::Bits1, 0}, {PixelFormat::Bits4, 1}, {PixelFormat::Bits8, 2}, {PixelFormat::Bits15, 4},
        {PixelFormat::Bits16, 3}, {PixelFormat::Bits24, 4}, {PixelFormat::Bits32, 5}, {PixelFormat::Device, 4}};
    for (const auto &[format, entry] : formats) {
        SCOPED_TRACE(entry);
        view.ShowPage(TBitmap(20, 10, format));
        view.InitWorkingImage();
        EXPECT_EQ(view.BitCountIndex(), entry);
        // The working image keeps even the formats that have no entry. A Bits15 page stays Bits15
        // here, while its preview is made in the format of entry 4.
        EXPECT_EQ(view.WorkImage().pixelFormat(), format);
        EXPECT_EQ(view.PreviewBitmap().pixelFormat(), pixelFormatOfEntry(entry));
    }
}

TEST_F(View, PreviewPixelsAreTheWorkingImageAtTheStretchRuleInTheChosenDepth)
{
    load(400, 300);
    ASSERT_EQ(view.TargetWidth(), 128);
    ASSERT_EQ(view.TargetHeight(), 96);
    for (int entry = 0; entry < kPixelFormatEntries; ++entry) {
        SCOPED_TRACE(entry);
        // Clicking a depth rebuilds the preview, so the bitmap is fetched after the click and its
        // format checked before any pixel.
        view.bitCountButtons[std::size_t(entry)]->click();
        const TBitmap &preview = view.PreviewBitmap();
        ASSERT_EQ(preview.pixelFormat(), pixelFormatOfEntry(entry));
        const int bits = dibBitCount(preview.pixelFormat());
        // Empty for depths without a palette, which is how the loop below chooses between its
        // rules.
        const std::span<const Rgb> palette = qvicon::fixedPalette(bits);
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 128; ++x) {
                // The expected colour starts from the full working image, at the position the
                // stretch rule picks: 400 columns onto 128 and 300 rows onto 96.
                const Rgb source = view.WorkImage().pixel(qvicon::sourcePosition(x, 400, 128),
                                                        qvicon::sourcePosition(y, 300, 96));
                const Rgb shown = preview.pixel(x, y);
                // With a palette the nearest entry is shown; at 16 bits the colour passes through
                // 5 bits per channel and back; at the other depths it is unchanged.
                if (!palette.empty())
                    ASSERT_EQ(shown, palette[std::size_t(qvicon::nearestIndex(palette, source))]) << x << "," << y;
                else if (bits == 16)
                    ASSERT_EQ(shown, qvicon::fromRgb555(qvicon::toRgb555(source)));
                else
                    ASSERT_EQ(shown, source) << x << "," << y;
            }
        }
        // Checks directly that nothing but palette colours appears, without relying on
        // nearestIndex as the comparison above does.
        if (bits == 1 || bits == 4) {
            for (int y = 0; y < 96; ++y)
                for (int x = 0; x < 128; ++x)
                    ASSERT_NE(std::find(palette.begin(), palette.end(), preview.pixel(x, y)), palette.end());
        }
    }
}

TEST_F(View, PickedColourShowsThePanelAndIsClearedBySizeOrDepthChanges)
{
    load(400, 300);
    view.show();
    view.bitCountButtons[1]->click();  // 16 colours: many pixels share the picked one
    // Read before the click, because afterwards this colour is the transparent one.
    const Rgb picked = view.PreviewPixelColor(40, 30);
    QTest::mouseClick(view.imagePreview, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_TRUE(view.UseTransparent());
    EXPECT_EQ(QPoint(view.PickX(), view.PickY()), QPoint(40, 30));
    EXPECT_EQ(view.editTrap->text(), "");
    EXPECT_EQ(view.editTrap->palette().color(QPalette::Base).rgb() & 0xFFFFFF, picked);

    // This local hides the fixture's panel() for the rest of the test.
    const QRgb panel = view.PreviewColour().rgb() & 0xFFFFFF;
    const QImage grabbed = view.panePreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Preview pixels have to be shifted by the widget's place in the pane to find them in the
    // grabbed picture.
    const QPoint at = view.imagePreview->pos();
    int through = 0;
    for (int y = 0; y < view.PreviewBitmap().height(); ++y)
        for (int x = 0; x < view.PreviewBitmap().width(); ++x) {
            const Rgb colour = view.PreviewBitmap().pixel(x, y);
            const QRgb shown = grabbed.pixel(at.x() + x, at.y() + y) & 0xFFFFFF;
            // Every pixel of the picked colour lets the panel show through, not only the one
            // clicked; the count below must exceed 1 to prove it.
            ASSERT_EQ(shown, colour == picked ? panel : colour) << x << "," << y;
            through += colour == picked;
        }
    EXPECT_GT(through, 1);

    // A release outside the picture picks nothing.
    view.imagePreviewMouseUp(view.PreviewBitmap().width(), 5);
    EXPECT_EQ(QPoint(view.PickX(), view.PickY()), QPoint(40, 30));

    // Clicking the checked radio again keeps the colour; a size or depth change clears it.
    view.rbtnCustom->click();
    view.bitCountButtons[1]->click();
    EXPECT_TRUE(view.UseTransparent());
    view.rbtn48->click();
    EXPECT_FALSE(view.UseTransparent());
    EXPECT_EQ(view.editTrap->text(), "No Transparent Color");
    EXPECT_EQ(view.editTrap->palette().color(QPalette::Base), QColor(Qt::white));
    // Picks a colour again, since the size change has cleared it and the depth change below needs
    // one to clear.
    view.imagePreviewMouseUp(3, 3);
    ASSERT_TRUE(view.UseTransparent());
    view.bitCountButtons[4]->click();
    EXPECT_FALSE(view.UseTransparent());
    EXPECT_FALSE(view.PreviewBitmap().transparent());
    view.hide();
}

TEST_F(View, CustomSizeRefusesOutsideRangeAndCancelKeepsTheOldSize)
{
    load(100, 100);
    // Cancel the first time: the target is still the custom size, 32 × 32.
    view.rbtn48->click();
    // The answer must be set up before the click: the dialog is modal, so click() returns only
    // once it has closed.
    test::onNextModal([](QWidget *dialog) { static_cast<TfrmCustomSize *>(dialog)->btnCancel->click(); });
    view.rbtnCustom->click();
    EXPECT_EQ(QSize(view.TargetWidth(), view.TargetHeight()), QSize(32, 32));

    // Leaves Custom, so that the next click on it is a change and opens the dialog again.
    view.rbtn16->click();
    test::onNextModal([](QWidget *widget) {
        auto *dialog = static_cast<TfrmCustomSize *>(widget);
        EXPECT_EQ(dialog->windowTitle(), "Custom size");
        // Each value is tried as the width and then as the height. Every refusal gives one message
        // and leaves the dialog open, which makes the 4 messages counted below.
        for (int side : {10, 129}) {
            dialog->seditWidth->setValue(side);
            dialog->btnOK->click();
            EXPECT_TRUE(dialog->isVisible());
            dialog->seditWidth->setValue(20);
            dialog->seditHeight->setValue(side);
            dialog->btnOK->click();
            EXPECT_TRUE(dialog->isVisible());
        }
        // The width is still 20 from the loop, so the accepted size is 20 x 40.
        dialog->seditHeight->setValue(40);
        dialog->btnOK->click();
    });
    view.rbtnCustom->click();
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].text, "Incorrect icon size");
    EXPECT_EQ(QSize(view.TargetWidth(), view.TargetHeight()), QSize(20, 40));
    EXPECT_EQ(view.PreviewBitmap().width(), 20);
    // The label and the title are brought up to date only by this call, so the test makes it
    // before reading them.
    view.UpdateIdleTexts();
    EXPECT_TRUE(view.lbCustomSize->isVisibleTo(&view));
    EXPECT_EQ(view.lbCustomSize->text(), "(20X40)");
    EXPECT_EQ(view.lbPreviewTitle->text(), "Preview [20x40 True Colors]");

    view.rbtn16->click();
    test::onNextModal([](QWidget *dialog) { static_cast<TfrmCustomSize *>(dialog)->btnCancel->click(); });
    view.rbtnCustom->click();
    // Cancel goes back to the last accepted custom size, not to the 16 x 16 that was active before
    // the click.
    EXPECT_EQ(QSize(view.TargetWidth(), view.TargetHeight()), QSize(20, 40));
    view.rbtn16->click();
    view.UpdateIdleTexts();
    EXPECT_FALSE(view.lbCustomSize->isVisibleTo(&view));
}

TEST_F(View, StartsAtEightBits32ByZoomInWithNoImage)
{
    // Entry 2 is the 256-colour depth, as the preview title below confirms. No page has been
    // loaded, so these are the view's own starting values.
    EXPECT_EQ(view.BitCountIndex(), 2);
    EXPECT_TRUE(view.rbtn32->isChecked());
    EXPECT_TRUE(view.atTool_ZoomIn->isChecked());
    EXPECT_EQ(view.ToolMode(), kToolZoomIn);
    EXPECT_EQ(view.editTrap->text(), "No Transparent Color");
    EXPECT_EQ(panel(1), "Image size: none");
    EXPECT_EQ(panel(2), "Scaling: none");
    EXPECT_EQ(panel(3), "Selected size: No");
    EXPECT_EQ(view.PreviewColour(), QColor(0, 122, 185));
    view.UpdateIdleTexts();
    EXPECT_EQ(view.lbPreviewTitle->text(), "Preview [32x32 256 Colors]");
    const QStringList tools = {view.atTool_ZoomIn->text(), view.atTool_ZoomOut->text(),
                               view.atTool_MarqueeRandom->text(), view.atTool_MarqueeFixed->text()};
    EXPECT_EQ(tools, QStringList({"Zoom &In", "Zoom &Out", "Marquee &Random", "Marquee &Fixed"}));
    // Each action carries its tool number as data, and its place in the group equals that number;
    // code that looks up an action by number relies on this order.
    for (int tag = 0; tag < 4; ++tag)
        EXPECT_EQ(view.toolActions->actions()[tag]->data().toInt(), tag);
}

TEST_F(View, StatusBarPanelWidthsFollowTheBar)
{
    bar.show();
    // Panels 1 to 3 have equal minimum and maximum widths, so the maximum is their real width;
    // panel 0 is read by its maximum alone.
    const auto widths = [this] {
        std::vector<int> fixed{view.StatusPanel(0)->maximumWidth()};
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(view.StatusPanel(i)->minimumWidth(), view.StatusPanel(i)->maximumWidth());
            fixed.push_back(view.StatusPanel(i)->maximumWidth());
        }
        return fixed;
    };
    // Panels 1 to 3 are as wide as their given widths (120, 80, 150), or as their texts need where that is more;
    // panel 0 takes the rest of the bar.
    for (const int barWidth : {800, 600}) {
        SCOPED_TRACE(barWidth);
        bar.resize(barWidth, 20);
        const std::vector<int> now = widths();
        const int given[] = {120, 80, 150};
        for (int i = 1; i < 4; ++i) {
            const QLabel *panel = view.StatusPanel(i);
            // Comparing with the larger of the two only demands that the panel is at least its
            // given width. The next check demands that the text fits.
            EXPECT_EQ(now[std::size_t(i)], std::max(given[i - 1], now[std::size_t(i)]));
            EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()));
        }
        // Panel 0 gets exactly what is left: with the given widths on a bar of 800 that is 800 -
        // 120 - 80 - 150 = 450.
        EXPECT_EQ(now[0], barWidth - now[1] - now[2] - now[3]);
    }
}

TEST_F(View, BackgroundColourComesFromTheColourDialog)
{
    // Answers are queued before the action runs, because the dialog hook hands them out while
    // trigger() is still working.
    dialogs.colourAnswers.push_back(QColor(10, 20, 30));
    view.ChangeBackgroundColor1->trigger();
    EXPECT_EQ(view.PreviewColour(), QColor(10, 20, 30));
    // An empty answer stands for a cancelled dialog, and the colour chosen before must survive it.
    dialogs.colourAnswers.push_back(std::nullopt);
    view.ChangeBackgroundColor1->trigger();
    EXPECT_EQ(view.PreviewColour(), QColor(10, 20, 30));
}

} // namespace
} // namespace zelicon::convertor
