// The preview pane on the offscreen platform: its list, its four commands and its picture, with the
// dialog hook answering and the new-image dialog driven while it is shown. Saved files are checked with
// ImageMagick's identify and icoutils' icotool.

#include "librarian/panes/fIconPreview.h"

#include "librarian/panes/fConvertFormat.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "qvicon/ColourRules.h"
#include "qvicon/DibLayout.h"

#include "LockedFolder.h"
#include "PreviewIcons.h"
#include "ScopedLanguage.h"
#include "ScriptedDialogHook.h"
#include "WidgetTest.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <unistd.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDialogHook;
using test::LockedFolder;

// The tests drive the pane through its toolbar buttons, while a scripted hook answers message and
// file dialogs and a callback operates the modal new-image dialog. They hand an icon to the pane
// with ShowIcon, then compare the icon's images, the list entries, the picture and two signal
// counters. The icon stays owned by the test, so tests with a local icon finish by showing nullptr
// before it is destroyed. The save tests build on the same fixture and examine a scratch folder
// afterwards.
const QString kDeleteQuestion = "Are you sure you want to remove this image format?";
const QString kDuplicateText = "Cannot replace an icon image with the same image.\r\r"
                               "Please select another Size and Color Depth for the new image.";

// The 8-bit halftone table, written out here rather than taken from the icon library.
std::array<qvicon::Rgb, 256> halftoneTable()
{
    // These ten colours fill entries 0 to 9 and the ten below fill 246 to 255, which leaves 236
    // entries for the computed part.
    const qvicon::Rgb first[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                   0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    const qvicon::Rgb last[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                  0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::array<qvicon::Rgb, 256> table {};
    for (unsigned i = 0; i < 10; ++i)
        table[i] = first[i], table[246 + i] = last[i];
    // The index itself holds the colour: three low bits for red, three for green and two for blue.
    // Entry 10 has red 2, green 1 and blue 0, which gives 0x402000; entry 245 has 5, 6 and 3,
    // which gives 0xA0C0C0.
    for (unsigned i = 10; i < 246; ++i)
        table[i] = ((i & 7) * 32) << 16 | (((i >> 3) & 7) * 32) << 8 | (i >> 6) * 64;
    return table;
}

// Finds the entry with the smallest sum of squared channel differences. On a tie the lower index
// wins, which matters because the table repeats colours: 0x808080 is at 164 and at 248, and this
// returns 164.
int nearestEntry(const std::array<qvicon::Rgb, 256> &table, qvicon::Rgb colour)
{
    int best = 0;
    // A real distance is never negative, so -1 marks that no entry has been measured yet and makes
    // entry 0 the first candidate.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long distance = 0;
        for (int shift : {16, 8, 0}) {
            const long d = long((table[i] >> shift) & 0xFF) - long((colour >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

// A block that fails the check is recorded as a failure and yields a default layout. EXPECT is
// used because a googletest ASSERT cannot stand in a function that returns a value.
qvicon::DibLayout layoutOf(ByteView block)
{
    const auto checked = qvicon::checkIconBlock(block);
    EXPECT_TRUE(checked.ok());
    return checked ? checked.value() : qvicon::DibLayout {};
}

qvicon::Rgb colourAt(ByteView block, int x, int y)
{
    const qvicon::DibLayout layout = layoutOf(block);
    // The raw value depends on the bit depth, a palette index for 8 bits for instance, so it goes
    // through the layout to become a colour that tests can compare.
    return qvicon::colourOfRaw(qvicon::rawPixel(block.data() + layout.colourOffset, layout, x, y), layout);
}

bool transparentAt(ByteView block, int x, int y)
{
    const qvicon::DibLayout layout = layoutOf(block);
    // The mask is read apart from the colours, starting at its own offset, and a set bit counts as
    // transparent.
    return qvicon::maskBitAt(block.subspan(layout.maskOffset), layout.width, layout.height, x, y);
}

// A click on a radio button's indicator: a radio button takes clicks on its indicator and text only, and
// a layout may make it wider than those.
void clickRadio(QRadioButton *button)
{
    // Four pixels from the left edge at half height lies on the indicator however wide the button
    // is: a button 20 high is clicked at (4, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

// Closes a dialog that a failing test left open, so that the test ends.
void closeIfOpen(QDialog *form)
{
    // A form that was accepted is hidden by now and is left alone. ADD_FAILURE records the problem
    // without leaving the function, so the reject below still runs and ends the modal loop.
    if (form->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        form->reject();
    }
}

QStringList entries(const QComboBox &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

// The order of the members matters: they are destroyed in reverse, so the pane goes first and the
// hook it may ask goes last. A test's local icon dies before all of them, which is why the pane
// has to be told to let go of it.
class PreviewPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // IconIO() is shared by the tests in this process and is set up just once, so the folder
        // with its options file is static and outlives the single fixture.
        static test::ScratchFolder options;
        if (IconIO().ExporterCount() == 0)
            IconIO().Init(options.file("options.ini"));
        QObject::connect(&pane, &TfrmIconPreview::imageListChanged, [this](TfrmIconPreview *sender) {
            EXPECT_EQ(sender, &pane);
            ++imagesChanged;
        });
        QObject::connect(&pane, &TfrmIconPreview::gridRepaintWanted, [this] { ++gridRepaints; });
        pane.resize(240, 320);
        // Mouse clicks and layout need a shown widget, so the pane is visible before a test
        // starts.
        pane.show();
    }

    // The click goes to the button that the toolbar made for the action, not to the action itself,
    // so a disabled command ignores it as it would for a user.
    void click(QAction *action) { QTest::mouseClick(pane.tlb1->widgetForAction(action), Qt::LeftButton); }
    void select(int entry)
    {
        // Setting the index from code does not emit activated, which Qt keeps for choices made by
        // the user, so the signal is emitted by hand afterwards.
        pane.combFormats->setCurrentIndex(entry);
        emit pane.combFormats->activated(entry);
    }

    ScriptedDialogHook hook;
    ScopedDialogHook installed{hook};
    TfrmIconPreview pane;
    // The counters run on through a test, so one that loops over cases resets them itself.
    int imagesChanged = 0;
    int gridRepaints = 0;
};

TEST_F(PreviewPane, ListsSixteenOfTwentyImagesWithTheirLines)
{
    const int sides[] = {16, 20, 24, 32, 48};
    const int depths[] = {1, 4, 8, 24};
    std::vector<TImageFormat> formats;
    for (int side : sides)
        for (int bits : depths)
            formats.push_back({side, side, bits});
    // Five sides times four depths give 20 images, four more than the list shows; the 48 x 48 ones
    // come last and are the ones left out.
    ASSERT_EQ(formats.size(), 20u);
    TQVIcon icon;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Image 5 is 20 x 20 with 4 bits. Byte 8 is the low byte of the header's height, after the
        // 4-byte header size and the 4-byte width. That height covers picture and mask together,
        // normally 40 here, and half of 41 in whole numbers is still 20.
        Bytes block = test::formatBlock(formats[i]);
        if (i == 5)
            block[8] = std::byte{41};  // 20 × 20 stored with the odd height 41: still 20 high
        ASSERT_TRUE(icon.AddImage(block));
    }
    pane.ShowIcon(&icon);
    const QStringList expected = {
        "16x16, Mono", "16x16, 16 Color", "16x16, 256 Color", "16x16, True Color",
        "20x20, Mono", "20x20, 16 Color", "20x20, 256 Color", "20x20, True Color",
        "24x24, Mono", "24x24, 16 Color", "24x24, 256 Color", "24x24, True Color",
        "32x32, Mono", "32x32, 16 Color", "32x32, 256 Color", "32x32, True Color",
    };
    EXPECT_EQ(entries(*pane.combFormats), expected);
    // The data of each entry is the index of its image in the icon, which ties a list choice to an
    // image.
    for (int i = 0; i < pane.combFormats->count(); ++i)
        EXPECT_EQ(pane.combFormats->itemData(i).toInt(), i);
    EXPECT_EQ(pane.combFormats->currentIndex(), 0);
    EXPECT_EQ(pane.Picture().size(), QSize(16, 16));
}

TEST_F(PreviewPane, NoIconLeavesNoPicture)
{
    const auto icon = test::iconOfFormats({{32, 32, 8}, {16, 16, 4}});
    pane.ShowIcon(icon.get());
    // The picture has to be there first, otherwise the empty results after ShowIcon(nullptr) would
    // prove nothing.
    ASSERT_EQ(pane.Picture().size(), QSize(32, 32));
    ASSERT_FALSE(pane.imgFormat->pixmap().isNull());
    pane.ShowIcon(nullptr);
    EXPECT_TRUE(pane.Picture().isNull());
    EXPECT_TRUE(pane.imgFormat->pixmap().isNull()) << "the icon shown may be gone: nothing of it stays";
    EXPECT_EQ(pane.combFormats->count(), 0);
}

TEST_F(PreviewPane, CommandsAreEnabledByTheImageCount)
{
    // Deleting needs at least two images, so that an icon keeps one; the other three commands need
    // only an icon.
    struct Case { const char *what; std::vector<TImageFormat> formats; bool withIcon; bool deleteFormat, others; };
    const Case cases[] = {
        {"no icon", {}, false, false, false},
        {"one image", {{32, 32, 8}}, true, false, true},
        {"two images", {{32, 32, 8}, {16, 16, 4}}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto icon = test::iconOfFormats(c.formats);
        // An icon object is made even for the first case, and withIcon decides whether the pane
        // gets to see it.
        pane.ShowIcon(c.withIcon ? icon.get() : nullptr);
        EXPECT_EQ(pane.atDeleteFormat->isEnabled(), c.deleteFormat);
        for (QAction *action : {pane.atNewFormat, pane.atTrasparent, pane.atSave})
            EXPECT_EQ(action->isEnabled(), c.others) << action->objectName().toStdString();
        EXPECT_EQ(pane.combFormats->count(), static_cast<int>(c.formats.size()));
    }
    // The icon of the last case was destroyed when its round of the loop ended, so this call must
    // replace it without reading it.
    pane.ShowIcon(nullptr);
    click(pane.atNewFormat);
    click(pane.atSave);
    EXPECT_TRUE(hook.messages.empty() && hook.fileRequests.empty()) << "nothing happens without an icon";
}

TEST_F(PreviewPane, DeleteAsksAndOnlyYesRemovesTheSelectedImage)
{
    const std::vector<TImageFormat> formats = {{16, 16, 4}, {32, 32, 8}, {48, 48, 24}};
    for (DialogButton answer : {DialogButton::No, DialogButton::Cancel, DialogButton::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        const auto icon = test::iconOfFormats(formats);
        pane.ShowIcon(icon.get());
        // The middle image is selected, so a delete that took the first or the last image would
        // show in the formats that remain.
        select(1);
        // The hook collects messages across rounds, so they are cleared to let the count of one
        // hold for each answer.
        hook.messages.clear();
        hook.buttonAnswers = {answer};
        imagesChanged = 0;
        click(pane.atDeleteFormat);
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].text, kDeleteQuestion);
        EXPECT_EQ(hook.messages[0].buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel);
        if (answer != DialogButton::Yes) {
            EXPECT_EQ(icon->ImageCount(), 3);
            EXPECT_EQ(imagesChanged, 0);
            EXPECT_EQ(pane.combFormats->currentIndex(), 1);
            // No and Cancel end here, with all three images, the selection and the signal count
            // unchanged.
            continue;
        }
        ASSERT_EQ(icon->ImageCount(), 2);
        EXPECT_EQ(imageFormatOf(*icon, 0), formats[0]);
        EXPECT_EQ(imageFormatOf(*icon, 1), formats[2]);
        EXPECT_EQ(entries(*pane.combFormats), (QStringList{"16x16, 16 Color", "48x48, True Color"}));
        // After a removal the list is filled again and the selection returns to the first entry
        // instead of staying at 1.
        EXPECT_EQ(pane.combFormats->currentIndex(), 0);
        EXPECT_EQ(imagesChanged, 1);
    }
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, NewImageIsRenderedInTheHalftonePalette)
{
    TQVIcon icon;
    // Red grows with x, green with y and blue with both, up to 248 each. No two source pixels are
    // alike, so sampling the wrong one is likely to show in the result.
    const auto source = [](int x, int y) { return static_cast<std::uint32_t>(x * 8 << 16 | y * 8 << 8 | (x + y) * 4); };
    ASSERT_TRUE(icon.AddImage(qvicon::test::makeIconBlock({.width = 32, .height = 32, .bitCount = 24, .pixel = source})));
    pane.ShowIcon(&icon);
    bool shownAsPreset = false;
    // The callback is registered before the click because the click does not return until the
    // dialog has closed.
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmConvertFormat *>(modal);
        // Some other modal window is closed at once, so that the click can return and the checks
        // after it fail instead of hanging.
        if (!form)
            return void(modal->close());
        // The dialog starts from the selected image, 32 x 32 with 24 bits. The width edit is off
        // because a fixed size is chosen, not the custom one.
        shownAsPreset = form->ck32->isChecked() && form->ck24bc->isChecked() && !form->editWidth->isEnabled();
        clickRadio(form->ck24);
        clickRadio(form->ck256c);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        closeIfOpen(form);
    });
    click(pane.atNewFormat);
    EXPECT_TRUE(shownAsPreset);
    ASSERT_EQ(icon.ImageCount(), 2);
    EXPECT_EQ(imageFormatOf(icon, 1), (TImageFormat{24, 24, 8}));
    EXPECT_EQ(imagesChanged, 1);
    EXPECT_EQ(entries(*pane.combFormats), (QStringList{"32x32, True Color", "24x24, 256 Color"}));

    const ByteView added = icon.Image(1);
    const qvicon::DibLayout layout = layoutOf(added);
    const auto table = halftoneTable();
    // The order of the palette counts as well as its colours, since the pixels below are compared
    // as indexes.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(layout.palette[i], table[i]) << "entry " << i;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const auto raw = qvicon::rawPixel(added.data() + layout.colourOffset, layout, x, y);
            // Scaling takes a single source pixel and no average or dithering: column 23 reads
            // source column 23 * 32 / 24 = 30. The stored index is then the table entry nearest to
            // that colour.
            ASSERT_EQ(static_cast<int>(raw), nearestEntry(table, source(x * 32 / 24, y * 32 / 24))) << x << "," << y;
        }
    }
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, DuplicateFormatKeepsTheDialogOpen)
{
    const auto icon = test::iconOfFormats({{32, 32, 24}, {48, 48, 24}});
    pane.ShowIcon(icon.get());
    bool stayedOpen = false;
    std::vector<MessageRequest> whileOpen;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmConvertFormat *>(modal);
        if (!form)
            return void(modal->close());
        // 48 x 48 with 24 bits is the format of the second image, not of the selected one, so the
        // whole icon has to be searched for a duplicate.
        clickRadio(form->ck48);
        clickRadio(form->ck24bc);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        // The messages are copied while the dialog is still up, which proves that the refusal came
        // before it closed.
        whileOpen = hook.messages;
        stayedOpen = form->isVisible();
        // Changing only the depth makes the format new, 48 x 48 with 8 bits, so the second OK is
        // accepted without another message.
        clickRadio(form->ck256c);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        closeIfOpen(form);
    });
    click(pane.atNewFormat);
    ASSERT_EQ(whileOpen.size(), 1u);
    EXPECT_EQ(whileOpen[0].text, kDuplicateText);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(hook.messages.size(), 1u);
    ASSERT_EQ(icon->ImageCount(), 3);
    EXPECT_EQ(imageFormatOf(*icon, 2), (TImageFormat{48, 48, 8}));
    EXPECT_EQ(imagesChanged, 1);
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, CancelledNewImageChangesNothingAndAFailedOneStillReports)
{
    const auto icon = test::iconOfFormats({{32, 32, 24}});
    pane.ShowIcon(icon.get());
    // Closing the window counts as a cancel, so no image is added and no change is signalled.
    test::onNextModal([](QWidget *modal) { modal->close(); });
    click(pane.atNewFormat);
    EXPECT_EQ(icon->ImageCount(), 1);
    EXPECT_EQ(imagesChanged, 0);

    // The icon loses the selected image while the dialog is open (the main window changed it), so the
    // image cannot be made.
    const auto failing = test::iconOfFormats({{16, 16, 4}, {32, 32, 24}});
    pane.ShowIcon(failing.get());
    select(1);
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmConvertFormat *>(modal);
        if (!form)
            return void(modal->close());
        // Image 1 is the source of the new image, so removing it here makes the rendering fail
        // after OK. The format chosen next, 16 x 16 with 24 bits, is not a duplicate, so the
        // dialog itself has no reason to refuse.
        failing->DeleteImage(1);
        clickRadio(form->ck16);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        closeIfOpen(form);
    });
    click(pane.atNewFormat);
    EXPECT_EQ(failing->ImageCount(), 1);
    ASSERT_EQ(hook.messages.size(), 1u);
    EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
    // The user sees the icon's own error text. It is compared after the click, so nothing may
    // overwrite LastError in between.
    EXPECT_EQ(hook.messages[0].text.toStdString(), failing->LastError());
    EXPECT_FALSE(hook.messages[0].text.isEmpty());
    // The signal is sent even though no image was made. The count covers the whole test, and the
    // cancelled attempt above added nothing to it.
    EXPECT_EQ(imagesChanged, 1);
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, TransparencyByTheCornerAndByAClick)
{
    const std::uint32_t red = 0xFF0000, blue = 0x0000FF;
    // Three pixels are red, one of them the top left corner, and two are blue. The others have red
    // 0x40 and green of at least 0x40, so they match neither colour.
    const auto colour = [&](int x, int y) -> std::uint32_t {
        if ((x == 0 && y == 0) || (x == 5 && y == 5) || (x == 20 && y == 7))
            return red;
        if ((x == 10 && y == 12) || (x == 3 && y == 30))
            return blue;
        return static_cast<std::uint32_t>(0x404000 + x * 4 + (y * 4 << 8));
    };
    TQVIcon icon;
    ASSERT_TRUE(icon.AddImage(qvicon::test::makeIconBlock({.width = 32, .height = 32, .bitCount = 24, .pixel = colour})));
    // Pure green occurs nowhere in the image, so a green pixel in the picture can only be the
    // background seen through the mask.
    pane.SetBackColor(QColor(0, 255, 0));
    pane.ShowIcon(&icon);
    const auto expectMasked = [&](const std::vector<std::uint32_t> &masked) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The expectation goes by colour and not by position: every pixel of a masked
                // colour has to be transparent, wherever it lies.
                const bool expected = std::find(masked.begin(), masked.end(), colour(x, y)) != masked.end();
                ASSERT_EQ(transparentAt(icon.Image(0), x, y), expected) << x << "," << y;
                EXPECT_EQ(pane.Picture().pixel(x, y) == qRgb(0, 255, 0), expected) << x << "," << y;
            }
        }
    };
    EXPECT_EQ(colourAt(icon.Image(0), 10, 12), blue);
    expectMasked({});
    // The command takes the colour of the top left corner, so all three red pixels become
    // transparent, including those that do not touch the corner.
    click(pane.atTrasparent);
    expectMasked({red});
    EXPECT_EQ(gridRepaints, 1);
    // A right click takes the colour under the pointer, blue at (10, 12). It replaces the earlier
    // choice instead of adding to it, so the red pixels are opaque again.
    QTest::mouseRelease(pane.imgFormat, Qt::RightButton, {}, QPoint(10, 12));
    expectMasked({blue});
    EXPECT_EQ(gridRepaints, 2);
    // A change of transparency asks only for a repaint of the grid and does not count as a change
    // of the image list.
    EXPECT_EQ(imagesChanged, 0);
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, PictureIsCentredOneToOne)
{
    const auto icon = test::iconOfFormats({{48, 48, 24}});
    // The origin is half of the space left over: (100 - 48) / 2 = 26 and (50 - 48) / 2 = 1. In a
    // panel 33 wide the picture sticks out on both sides, and -15 / 2 in whole numbers is -7.
    const std::pair<QSize, QPoint> cases[] = {{{100, 50}, {26, 1}}, {{33, 50}, {-7, 1}}};
    for (const auto &[panelSize, origin] : cases) {
        const QSize panel = panelSize;  // a structured binding cannot be captured by the lambda below
        pane.pnlBack->setFixedSize(panel);
        // The new size reaches the panel through the event loop, so the picture is placed only
        // after it has arrived.
        ASSERT_TRUE(test::waitUntil([&] { return pane.pnlBack->size() == panel; }));
        pane.ShowIcon(icon.get());
        EXPECT_EQ(pane.imgFormat->pos(), origin) << panel.width();
        EXPECT_EQ(pane.imgFormat->size(), QSize(48, 48));
        EXPECT_EQ(pane.imgFormat->pixmap().devicePixelRatio(), 1.0);
        EXPECT_EQ(pane.imgFormat->pixmap().size(), QSize(48, 48));
    }
    pane.ShowIcon(nullptr);
}

TEST_F(PreviewPane, AllFourCommandsShowAtThePanesUsualWidth)
{
    pane.resize(210, 320);
    ASSERT_TRUE(test::waitUntil([&] { return pane.tlb1->width() == 210; }, 120000));
    for (QAction *action : {pane.atDeleteFormat, pane.atNewFormat, pane.atTrasparent, pane.atSave}) {
        SCOPED_TRACE(action->objectName().toStdString());
        QWidget *button = pane.tlb1->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        // A toolbar hides the buttons that do not fit and offers them behind its overflow button,
        // so visibility is what shows that there is room.
        EXPECT_TRUE(test::waitUntil([&] { return button->isVisible(); }, 120000)) << "not behind the overflow button";
        EXPECT_TRUE(pane.tlb1->rect().contains(button->geometry()));
        EXPECT_FALSE(action->icon().isNull()) << "a picture stands for the caption";
        EXPECT_FALSE(action->toolTip().isEmpty()) << "the hint names the command";
    }
}

TEST_F(PreviewPane, TextsPassThroughTheLanguageAndTheListFollowsThePanel)
{
    const test::ScopedLanguage language("Mono=Einfarbig\nRemove the active image format=Bildformat entfernen\n"
                                        "Creates a new image format=Neues Bildformat\n"
                                        "Makes the active image format transparent=Durchsichtig machen\n"
                                        "Saves the current image format to file=Bildformat speichern\n");
    // The pane was built before this language was installed, so its texts have to be set again.
    // The hint of the picture follows that of the transparency command, since a click on it does
    // the same work.
    pane.ApplyLanguage();
    EXPECT_EQ(pane.atDeleteFormat->toolTip(), "Bildformat entfernen");
    EXPECT_EQ(pane.atNewFormat->toolTip(), "Neues Bildformat");
    EXPECT_EQ(pane.atTrasparent->toolTip(), "Durchsichtig machen");
    EXPECT_EQ(pane.atSave->toolTip(), "Bildformat speichern");
    EXPECT_EQ(pane.imgFormat->toolTip(), "Durchsichtig machen");
    const auto icon = test::iconOfFormats({{16, 16, 1}});
    // The icon is shown after the language change, so its line is built with the translated word;
    // the size part is not translated.
    pane.ShowIcon(icon.get());
    EXPECT_EQ(entries(*pane.combFormats), QStringList{"16x16, Einfarbig"});
    pane.ShowIcon(nullptr);

    for (int width : {300, 201}) {
        pane.resize(width, 320);
        ASSERT_TRUE(test::waitUntil([&] { return pane.paneDelete->width() == width; }));
        // The list keeps a margin of 3 pixels in both directions of resizing: 300 gives 297 and
        // 201 gives 198.
        EXPECT_EQ(pane.combFormats->width(), width - 3);
    }
}

TEST(ConvertFormat, PresetsTypedSizesAndTheCustomEdits)
{
    TQVIcon icon;
    struct Case { const char *what; TImageFormat preset; const char *size; const char *depth; };
    const Case cases[] = {
        {"non-square", {32, 16, 8}, "ckCustom", "ck256c"},
        {"15 bits", {48, 48, 15}, "ck48", "ck24bc"},
        {"24 bits", {16, 16, 24}, "ck16", "ck24bc"},
        {"32 bits", {128, 128, 32}, "ck128", "ck24bc"},
        {"16 bits", {20, 20, 16}, "ckCustom", "ck16bc"},
    };
    // A square size with its own button selects that button; 32 x 16 and 20 x 20 have none and
    // fall to Custom. Depths of 15, 24 and 32 bits share the True Color button, while 16 bits has
    // its own.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmConvertFormat form(icon, c.preset);
        EXPECT_TRUE(form.findChild<QRadioButton *>(c.size)->isChecked());
        EXPECT_TRUE(form.findChild<QRadioButton *>(c.depth)->isChecked());
        const bool custom = std::string(c.size) == "ckCustom";
        EXPECT_EQ(form.editWidth->isEnabled(), custom);
        // The edits take over the preset only for Custom; otherwise they stay at 32, whatever the
        // size is.
        EXPECT_EQ(form.editWidth->value(), custom ? c.preset.width : 32);
        EXPECT_EQ(form.editHeight->value(), custom ? c.preset.height : 32);
    }
    TfrmConvertFormat form(icon, {32, 32, 24});
    form.show();
    EXPECT_FALSE(form.editWidth->isEnabled());
    clickRadio(form.ckCustom);
    EXPECT_TRUE(form.editWidth->isEnabled() && form.editHeight->isEnabled());
    form.editWidth->setFocus();
    // Selecting the old text first makes the typed digits replace the 32 instead of being added to
    // it.
    QTest::keyClick(form.editWidth, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.editWidth, "200");
    EXPECT_EQ(form.Chosen(), (TImageFormat{128, 32, 24})) << "Custom 200 gives 128";
    // Leaving Custom turns the edits off again, and the size comes from the button even though
    // they still hold other values.
    clickRadio(form.ck64);
    EXPECT_FALSE(form.editWidth->isEnabled());
    EXPECT_EQ(form.Chosen(), (TImageFormat{64, 64, 24}));
}

TEST(ConvertFormat, SelectImageFormatWritesBackOnlyOnOk)
{
    TQVIcon icon;
    int width = 32, height = 32, bits = 8;
    // SelectImageFormat creates the dialog itself, so the callback has no pointer to its members
    // and finds the buttons by object name.
    test::onNextModal([](QWidget *modal) { QTest::mouseClick(modal->findChild<QPushButton *>("btnCancel"), Qt::LeftButton); });
    EXPECT_FALSE(SelectImageFormat(icon, width, height, bits));
    EXPECT_EQ(std::tuple(width, height, bits), std::tuple(32, 32, 8));
    test::onNextModal([](QWidget *modal) {
        clickRadio(modal->findChild<QRadioButton *>("ck80"));
        clickRadio(modal->findChild<QRadioButton *>("ckmono"));
        QTest::mouseClick(modal->findChild<QPushButton *>("btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(SelectImageFormat(icon, width, height, bits));
    // The three references are written together, with Mono given back as 1 bit.
    EXPECT_EQ(std::tuple(width, height, bits), std::tuple(80, 80, 1));
}

std::vector<std::string> folderListing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted to be compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class PreviewSave : public PreviewPane {
protected:
    void SetUp() override
    {
        // The base part comes first because it sets up the exporters and shows the pane that the
        // lines below use.
        PreviewPane::SetUp();
        icon = test::iconOfFormats({{16, 16, 4}, {32, 32, 8}}, "library name");
        pane.ShowIcon(icon.get());
        // The 32 x 32 image with 8 bits is selected, which is where the 32_32_256 in the saved
        // names comes from.
        select(1);
    }
    // The icon belongs to this class and is destroyed before the pane in the base class, so the
    // pane lets go of it here.
    void TearDown() override { pane.ShowIcon(nullptr); }

    // Saves the selected image as the user choosing `name` with filter entry `entry` (counted from 1).
    void saveAs(const std::string &name, int entry)
    {
        // The answer counts filters from 0, so entry 3, the PNG line, is passed as 2.
        hook.fileAnswers = {FileAnswer{{QString::fromStdString(dir.file(name))}, entry - 1}};
        click(pane.atSave);
    }

    test::ScratchFolder dir;
    std::unique_ptr<TQVIcon> icon;
};

TEST_F(PreviewSave, ImageFormatsWriteTheDerivedNameBesideTheChosenFile)
{
    ZELICON_REQUIRE_TOOL("identify");
    // A file of the chosen name already exists. The export writes star_32_32_256.PNG, so this one
    // has to survive untouched.
    test::writeFile(dir.file("star.png"), "the user's own star.png");
    saveAs("star.png", 3);
    ASSERT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_EQ(hook.fileRequests[0].kind, FileDialogKind::Save);
    EXPECT_EQ(hook.fileRequests[0].caption, "Save image format");
    EXPECT_EQ(hook.fileRequests[0].filter,
              dialogFilter("Windows Bitmap (*.BMP)|*.bmp|JPEG (*.JPG)|*.jpg|PNG (*.PNG)|*.png|Icon (*.ico)|*.ico"));
    EXPECT_TRUE(hook.messages.empty()) << hook.messages[0].text.toStdString();
    EXPECT_EQ(test::readFile(dir.file("star.png")), "the user's own star.png");
    EXPECT_EQ(test::runTool("identify", {"-format", "%m %wx%h", dir.file("star_32_32_256.PNG")}).output, "PNG 32x32");

    // The name still ends in .png but the first filter is chosen, and the filter decides: a BMP is
    // written.
    saveAs("star.png", 1);
    // An 8-bit bitmap: a palette image with a colour map of 256 entries.
    const std::string bmp = test::runTool("identify", {"-verbose", dir.file("star_32_32_256.BMP")}).output;
    for (const char *line : {"Format: BMP", "Geometry: 32x32+0+0", "Type: Palette", "Colormap entries: 256"})
        EXPECT_NE(bmp.find(line), std::string::npos) << line;
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"star.png", "star_32_32_256.BMP", "star_32_32_256.PNG"}));
    EXPECT_EQ(icon->Name(), "library name") << "the shown icon is not renamed";
}

TEST_F(PreviewSave, AnIcoOfTheChosenNameReplacesIt)
{
    ZELICON_REQUIRE_TOOL("icotool");
    test::writeFile(dir.file("star.ico"), "an older star.ico");
    // With the icon format the derived name is star.ico itself, so the older file is replaced and
    // no second file appears.
    saveAs("star.ico", 4);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"star.ico"});
    // A single listed line shows that only the selected image was saved, not the 16 x 16 one as
    // well.
    const test::ToolResult listed = test::runTool("icotool", {"-l", dir.file("star.ico")});
    EXPECT_EQ(listed.output, "--icon --index=1 --width=32 --height=32 --bit-depth=8 --palette-size=256\n");
}

TEST_F(PreviewSave, AFilteredNameLeavesTheChosenFileAlone)
{
    ZELICON_REQUIRE_TOOL("icotool");
    test::writeFile(dir.file("my star.ico"), "the user's own file");
    // The blank is dropped from the name, so the result goes to mystar.ico and the chosen file is
    // not the one replaced.
    saveAs("my star.ico", 4);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_EQ(test::readFile(dir.file("my star.ico")), "the user's own file");
    EXPECT_EQ(test::runTool("icotool", {"-l", dir.file("mystar.ico")}).output,
              "--icon --index=1 --width=32 --height=32 --bit-depth=8 --palette-size=256\n");
    saveAs("my star.ico", 4);
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"my star.ico", "mystar.ico", "mystar_1.ico"}))
        << "a taken derived name gets a counter";
}

TEST_F(PreviewSave, AReadOnlyFolderShowsTheExportersTextAndChangesNothing)
{
    test::writeFile(dir.file("star.png"), "the user's own star.png");
    test::writeFile(dir.file("star.ico"), "an older star.ico");
    const std::vector<std::string> before = folderListing(dir.path());
    {
        // The lock lives in its own block, so the folder is writable again before the final checks
        // and before the scratch folder is removed.
        LockedFolder lock(dir.path());
        if (!lock.locked)
            GTEST_SKIP() << "the folder cannot be made read-only for root (chattr from e2fsprogs)";
        saveAs("star.png", 3);
        ASSERT_EQ(hook.messages.size(), 1u);
        EXPECT_EQ(hook.messages[0].kind, MessageKind::Error);
        // The message has to carry the exporter's own text, read before the next save can change
        // it.
        EXPECT_EQ(hook.messages[0].text.toStdString(), IconIO().FindExporter("png")->LastError);
        EXPECT_FALSE(hook.messages[0].text.isEmpty());
        saveAs("star.ico", 4);
        EXPECT_EQ(hook.messages.size(), 2u) << "the replacement fails too";
    }
    // An equal listing also proves that the failed saves left no partial or temporary file behind.
    EXPECT_EQ(folderListing(dir.path()), before);
    EXPECT_EQ(test::readFile(dir.file("star.png")), "the user's own star.png");
    EXPECT_EQ(test::readFile(dir.file("star.ico")), "an older star.ico");
}

TEST_F(PreviewSave, CancelDoesNothing)
{
    // No file answer is scripted here, so the dialog returns without a file, as if the user had
    // cancelled.
    click(pane.atSave);
    EXPECT_EQ(hook.fileRequests.size(), 1u);
    EXPECT_TRUE(hook.messages.empty());
    EXPECT_TRUE(folderListing(dir.path()).empty());
}

} // namespace
} // namespace zelicon::librarian
