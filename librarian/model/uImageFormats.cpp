/*
 * Describes the images of icons and turns the new-image dialog's state into formats and back.
 * imageFormatOf supplies the width, height and bit count that the library totals and the duplicate
 * check compare. convertPreset maps a format to dialog choices, and convertChoice maps choices to
 * a format. Nothing is kept between calls.
 */
#include "uImageFormats.h"

#include "core/config/uLanguage.h"
#include "base/TextUtil.h"
#include "core/icon/uIconList.h"

#include <algorithm>
#include <charconv>

namespace zelicon::librarian {

TImageFormat imageFormatOf(const TQVIcon &icon, int index)
{
    const qvicon::IconImageEntry *entry = icon.Entry(index);
    if (!entry)
        return {};
    return {entry->Width, entry->Height, entry->BitCount};
}

std::string paneDepthName(int bitCount)
{
    switch (bitCount) {
    case 1: return Translate("Mono");
    case 4: return Translate("16 Color");
    case 8: return Translate("256 Color");
    case 15: return Translate("15-Bit Color");
    case 16: return Translate("16-Bit Color");
    case 24: return Translate("True Color");
    case 32: return Translate("Windows XP");
    default: return Translate("Unknown");
    }
}

std::string formatLine(int width, int height, const std::string &depthName)
{
    return std::to_string(width) + "x" + std::to_string(height) + ", " + depthName;
}

std::string paneFormatLine(const TImageFormat &format)
{
    return formatLine(format.width, format.height, paneDepthName(format.bitCount));
}

TPreviewActions previewActions(const TQVIcon *icon)
{
    const int images = icon ? icon->ImageCount() : 0;
    return {.deleteFormat = images > 1, .newFormat = images >= 1, .transparent = images >= 1, .save = images >= 1};
}

// A panel 100 wide with a picture 105 wide gives -2, not -3.
QPoint centredOrigin(QSize panel, QSize picture)
{
    // Integer division truncates towards zero, as the offsets must.
    return {(panel.width() - picture.width()) / 2, (panel.height() - picture.height()) / 2};
}

std::int64_t iconSizeBytes(const TQVIcon &icon)
{
    std::int64_t size = static_cast<std::int64_t>(icon.Name().size());
    for (int i = 0; i < icon.ImageCount(); ++i)
        size += icon.ImageSize(i);
    return size;
}

TLibraryTotals libraryTotals(const TQVIconList &list)
{
    TLibraryTotals totals;
    totals.icons = list.Count();
    for (int n = 0; n < list.Count(); ++n) {
        const TQVIcon &icon = *list.Icon(n);
        totals.images += icon.ImageCount();
        totals.sizeBytes += iconSizeBytes(icon);
        for (int i = 0; i < icon.ImageCount(); ++i) {
            const TImageFormat format = imageFormatOf(icon, i);
            // The linear search keeps the formats in order of first appearance and adds each one
            // once.
            if (std::find(totals.formats.begin(), totals.formats.end(), format) == totals.formats.end())
                totals.formats.push_back(format);
        }
    }
    return totals;
}

TConvertPreset convertPreset(const TImageFormat &format)
{
    TConvertPreset preset;
    const auto side = std::find(std::begin(kConvertSides), std::end(kConvertSides), format.width);
    // The lookup goes by width alone, so the square test is needed too: 48x48 gives choice 3, but
    // 48x32 also finds 48 and must go to Custom.
    if (format.width == format.height && side != std::end(kConvertSides)) {
        preset.sizeChoice = static_cast<int>(side - std::begin(kConvertSides));
    } else {
        preset.width = format.width;
        preset.height = format.height;
    }
    switch (format.bitCount) {
    case 1: preset.depthChoice = 0; break;
    case 4: preset.depthChoice = 1; break;
    case 8: preset.depthChoice = 2; break;
    case 16: preset.depthChoice = 3; break;
    // The round trip is not exact: a 32-bit format selects choice 4, which convertChoice turns
    // into 24 bits.
    default: preset.depthChoice = 4; break;
    }
    return preset;
}

int convertSide(const std::string &text)
{
    const std::string_view trimmed = trimmedView(text);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // On overflow from_chars leaves value at 0, so the sign picks the limit: "99999999999" gives
    // 128, "-99999999999" gives 8. The text cannot be empty here, as that reports invalid_argument
    // instead.
    if (error == std::errc::result_out_of_range)
        return trimmed.front() == '-' ? kMinConvertSide : kMaxConvertSide;
    // The whole text must be a number, so "32px" gives 8 rather than 32.
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        return kMinConvertSide;
    return std::clamp(value, kMinConvertSide, kMaxConvertSide);
}

TImageFormat convertChoice(int sizeChoice, int customWidth, int customHeight, int depthChoice)
{
    // Choice 4 and any index outside the table both end at 24 bits.
    const int bitCount = depthChoice >= 0 && depthChoice < 4 ? kConvertDepths[depthChoice] : 24;
    // kCustomSize equals the number of sides, so it fails this test and reaches the custom branch,
    // where 200x20 is held to 128x20.
    if (sizeChoice >= 0 && sizeChoice < static_cast<int>(std::size(kConvertSides)))
        return {kConvertSides[sizeChoice], kConvertSides[sizeChoice], bitCount};
    return {std::clamp(customWidth, kMinConvertSide, kMaxConvertSide),
            std::clamp(customHeight, kMinConvertSide, kMaxConvertSide), bitCount};
}

bool holdsFormat(const TQVIcon &icon, const TImageFormat &format)
{
    for (int i = 0; i < icon.ImageCount(); ++i) {
        // The bit count must match as well, so a 32x32 image of 32 bits does not block a new 32x32
        // one of 24 bits.
        if (imageFormatOf(icon, i) == format)
            return true;
    }
    return false;
}

} // namespace zelicon::librarian
