// The icon and library property dialogs on the offscreen platform.

#include "librarian/dialogs/fIconProp.h"
#include "librarian/dialogs/fLibProp.h"

#include "PreviewIcons.h"
#include "WidgetTest.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelicon::librarian {
namespace {

// Thousands separated by commas, written here rather than taken from the suite's formatter.
std::string grouped(std::int64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an insertion does not shift the places still to come: 1234567 gets
    // a comma at 4 and then at 1, giving 1,234,567. Stopping at 0 keeps 123 from getting a leading
    // comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::vector<std::string> visibleLines(const TFormatLabels &labels)
{
    std::vector<std::string> lines;
    for (QLabel *label : labels) {
        // isHidden() tells whether the label itself was hidden, so it also works on a form that
        // was not shown, where isVisible() is false for all labels. A hidden label must be empty
        // as well, so that no stale text is left in it.
        if (!label->isHidden())
            lines.push_back(label->text().toStdString());
        else
            EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    }
    return lines;
}

// Twenty formats: five sides at four depths.
std::vector<TImageFormat> twentyFormats()
{
    std::vector<TImageFormat> formats;
    // The depth changes fastest, so index i has the depth i % 4, which the test below uses to pick
    // the names.
    for (int side : {16, 20, 24, 32, 48})
        for (int bits : {1, 4, 8, 24})
            formats.push_back({side, side, bits});
    return formats;
}

// The dialog has sixteen format labels, so the last four of twenty formats get no line, but the
// title still counts them.
TEST(IconProperties, SixteenLinesOfTwentyAndTheSize)
{
    const std::vector<TImageFormat> formats = twentyFormats();
    const auto icon = test::iconOfFormats(formats, "Blue star");
    TfrmIconProp form(*icon);
    EXPECT_EQ(form.groupbFormats->title(), "Image formats (20)");
    const char *names[] = {"Monochrome", "16 colors", "256 colors", "True Color"};
    std::vector<std::string> expected;
    // Sixteen lines cover the sides 16 to 32; the side 48 falls off the end. Index 5, for example,
    // is "20x20, 16 colors".
    for (std::size_t i = 0; i < 16; ++i)
        expected.push_back(std::to_string(formats[i].width) + "x" + std::to_string(formats[i].height) + ", " + names[i % 4]);
    EXPECT_EQ(visibleLines(form.lbFormat), expected);
    for (std::size_t i = 0; i < form.lbFormat.size(); ++i) {
        // Object names and tags count from 1 while the array counts from 0, so lbFormat[0] is
        // "lbFormat1" with tag 1.
        EXPECT_EQ(form.lbFormat[i]->objectName(), QString("lbFormat%1").arg(i + 1));
        EXPECT_EQ(form.lbFormat[i]->property("tag").toInt(), static_cast<int>(i) + 1);
    }
    // Starts with the nine characters of the name "Blue star" and adds the bytes of all twenty
    // images, including the four without a line.
    std::int64_t size = 9;
    for (const TImageFormat &format : formats)
        size += static_cast<std::int64_t>(test::formatBlock(format).size());
    ASSERT_GE(size, 1000) << "the size needs a separator to show it";
    EXPECT_EQ(form.lbSize->text().toStdString(), "Icon size: " + grouped(size) + " bytes");
    EXPECT_EQ(form.lbName->text(), "Blue star");
    EXPECT_EQ(form.imgIcon->pixmap().size(), QSize(32, 32));
}

TEST(IconProperties, FewImagesHideTheOtherLabelsAndTheEntryFunctionRunsTheDialog)
{
    const auto icon = test::iconOfFormats({{32, 32, 32}, {16, 16, 16}}, "");
    bool seen = false;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmIconProp *>(modal);
        if (form) {
            seen = true;
            EXPECT_EQ(visibleLines(form->lbFormat), (std::vector<std::string>{"32x32, Windows XP", "16x16, 16 bits colors"}));
            EXPECT_EQ(form->windowTitle(), "Icon Properties");
            // Ends the modal dialog through its own OK button, which lets ShowIconProperties
            // return.
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        } else {
            // Closes an unexpected dialog so that the call can still return; seen stays false and
            // the test fails instead of hanging.
            modal->close();
        }
    });
    ShowIconProperties(*icon);
    EXPECT_TRUE(seen);
}

TEST(IconProperties, TransparentPixelsShowTheDialogsBackground)
{
    const auto icon = test::halfTransparentIcon();
    // The form is not shown, so the picture must already be blended with the background when the
    // constructor ends.
    TfrmIconProp form(*icon);
    const QImage picture = form.imgIcon->pixmap().toImage();
    const QColor background = form.imgIcon->palette().color(form.imgIcon->backgroundRole());
    // Keeps the check below meaningful: on a black background, a pixel left plain black would pass
    // too.
    ASSERT_NE(background.rgb(), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(3, 20).rgb(), background.rgb()) << "a transparent pixel";
    EXPECT_EQ(picture.pixelColor(28, 20).rgb(), qRgb(255, 0, 0)) << "an opaque pixel";
}

TEST(LibraryProperties, ThirtyFormatsShowSixteenLinesAndCountThirty)
{
    TQVIconList list;
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) {
        // The sides run from 16 to 45 and the depths alternate between 4 and 8 bits, so the thirty
        // first images all differ.
        const TImageFormat format{16 + i, 16 + i, i % 2 ? 8 : 4};
        // The second image is the same in each icon and equals the first image of icon 0. It adds
        // 30 to the image count, making 60, but no further format, so the title stays at 30.
        list.Add(test::iconOfFormats({format, {16, 16, 4}}));
        if (expected.size() < 16)
            expected.push_back(std::to_string(format.width) + "x" + std::to_string(format.height) + (i % 2 ? ", 256 Color" : ", 16 Color"));
    }
    TfrmLibProp form(list, "/home/user/Icons/Games.icl");
    EXPECT_EQ(form.groupbFormats->title(), "Image formats (30)");
    EXPECT_EQ(visibleLines(form.lbFormat), expected);
    EXPECT_EQ(form.lbFileName->text(), "Games.icl");
    EXPECT_EQ(form.editPath->text(), "/home/user/Icons/");
    EXPECT_TRUE(form.editPath->isReadOnly());
    EXPECT_EQ(form.lbIconCount->text(), "30");
    EXPECT_EQ(form.lbImageCount->text(), "60");
    std::int64_t size = 30 * 4;  // the names, "icon"
    // Adds both images of each icon, so repeated formats count in the size although they are
    // listed once.
    for (int i = 0; i < 30; ++i)
        size += static_cast<std::int64_t>(list.Icon(i)->ImageSize(0) + list.Icon(i)->ImageSize(1));
    EXPECT_EQ(form.lbSize->text().toStdString(), "Icon size: " + grouped(size) + " bytes");
}

TEST(LibraryProperties, AnUntitledLibrary)
{
    TQVIconList list;
    // A path of blanks counts as no path, just like an empty one, and the empty list has to give
    // zeros and no format lines.
    for (const char *path : {"", "   "}) {
        TfrmLibProp form(list, path);
        EXPECT_EQ(form.lbFileName->text(), "Untitled");
        EXPECT_TRUE(form.editPath->text().isEmpty());
        EXPECT_EQ(form.lbIconCount->text(), "0");
        EXPECT_EQ(form.lbImageCount->text(), "0");
        EXPECT_EQ(form.groupbFormats->title(), "Image formats (0)");
        EXPECT_TRUE(visibleLines(form.lbFormat).empty());
    }
}

TEST(LibraryProperties, NsisIconsAsIcotoolListsThem)
{
    ZELICON_REQUIRE_NSIS_ICONS();
    ZELICON_REQUIRE_TOOL("icotool");
    TQVIconList list;
    test::IcotoolListing listing;
    // A fatal failure inside the helper would leave just the helper; this stops the test before it
    // compares a half-filled list.
    ASSERT_NO_FATAL_FAILURE(test::importNsisIcons(list, listing));
    std::vector<std::string> lines;
    // Collects each line once, in the order of first appearance, which is the order the dialog is
    // expected to show.
    for (const TImageFormat &format : listing.formats) {
        const std::string text = paneFormatLine(format);
        if (std::find(lines.begin(), lines.end(), text) == lines.end())
            lines.push_back(text);
    }
    // With more lines than the sixteen labels, the dialog would leave some out and the comparison
    // could not hold.
    ASSERT_LE(lines.size(), 16u);
    bool seen = false;
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmLibProp *>(modal);
        if (form) {
            seen = true;
            EXPECT_EQ(form->windowTitle(), "File Properties");
            EXPECT_EQ(visibleLines(form->lbFormat), lines);
            EXPECT_EQ(form->groupbFormats->title().toStdString(), "Image formats (" + std::to_string(lines.size()) + ")");
            EXPECT_EQ(form->lbIconCount->text(), "34");
            EXPECT_EQ(form->lbImageCount->text().toStdString(), grouped(listing.images));
        }
        // Runs for a dialog of any class, so ShowLibraryProperties returns even when the cast
        // failed.
        modal->close();
    });
    ShowLibraryProperties(list, "");
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace zelicon::librarian
