/*
 * Turns page sizes, pixel formats and zoom states into the sizes, radio tags and texts the
 * Convertor window shows, and blends a page's alpha over a fill colour. Nearly all of it maps
 * plain values to plain values without stored state; composeAlphaOverFill alone changes its
 * argument. The lookups come in pairs that must keep the same order: sizeTagOfTarget with
 * iconSizeOfTag, and formatEntryOfPixelFormat with pixelFormatOfEntry. Products of sizes are taken
 * in 64 bits before dividing.
 */
#include "convertor/GraphRules.h"

#include "core/config/uLanguage.h"

#include <algorithm>
#include <cstdint>

namespace zelicon::convertor {

// A 640 × 480 page gives 128 × 96 (480 * 128 / 640), and a 100 × 50 page keeps its own size.
QSize targetSizeOfPage(int width, int height)
{
    if (width <= kMaxTargetSide && height <= kMaxTargetSide)
        return {width, height};
    // A long thin page keeps a side of 1 rather than making an icon without pixels.
    const auto shorter = [](int side, int longer) {
        // For a 1000 × 3 page, 3 * 128 / 1000 truncates to 0 and is raised to 1.
        return std::max(1, int(std::int64_t(side) * kMaxTargetSide / longer));
    };
    if (width > height)
        return {kMaxTargetSide, shorter(height, width)};
    // Square pages end here too: 200 × 200 gives 128 on both sides.
    return {shorter(width, height), kMaxTargetSide};
}

// The tag is the position in kIconSizes: 48 × 48 gives 3, while 40 × 40 and 48 × 32 both give
// kCustomSizeTag.
int sizeTagOfTarget(QSize target)
{
    if (target.width() != target.height())
        return kCustomSizeTag;
    const auto found = std::find(kIconSizes.begin(), kIconSizes.end(), target.width());
    return found == kIconSizes.end() ? kCustomSizeTag : int(found - kIconSizes.begin());
}

int iconSizeOfTag(int tag)
{
    return tag >= 0 && tag < int(kIconSizes.size()) ? kIconSizes[std::size_t(tag)] : kIconSizes[0];
}

// Entry 4 is the catch-all, so a 15-bit page comes back from pixelFormatOfEntry as 24 bits.
int formatEntryOfPixelFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bits1: return 0;
    case PixelFormat::Bits4: return 1;
    case PixelFormat::Bits8: return 2;
    case PixelFormat::Bits16: return 3;
    case PixelFormat::Bits32: return 5;
    default: return 4;  // 24 and 15 bits, and device pictures (captures, pastes)
    }
}

PixelFormat pixelFormatOfEntry(int entry)
{
    static constexpr std::array<PixelFormat, kPixelFormatEntries> formats = {
        PixelFormat::Bits1, PixelFormat::Bits4, PixelFormat::Bits8,
        PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};
    return entry >= 0 && entry < kPixelFormatEntries ? formats[std::size_t(entry)] : PixelFormat::Bits24;
}

bool isCustomSizeAllowed(int width, int height)
{
    const auto allowed = [](int side) { return side >= kMinCustomSide && side <= kMaxCustomSide; };
    return allowed(width) && allowed(height);
}

// Truncation means a step in and a step out need not cancel: 101 goes to 126 and back to 100. A
// side of 1 zoomed out gives 0, so the whole step is refused, even when the other side would fit.
std::optional<QSize> zoomedSize(QSize display, bool zoomIn)
{
    const auto step = [zoomIn](int side) { return int(zoomIn ? std::int64_t(side) * 5 / 4 : std::int64_t(side) * 4 / 5); };
    const QSize next(step(display.width()), step(display.height()));
    const auto fits = [](int side) { return side >= 1 && side <= kMaxDisplaySide; };
    if (!fits(next.width()) || !fits(next.height()))
        return std::nullopt;
    return next;
}

int scalingPercent(int displayWidth, int pageWidth)
{
    if (pageWidth <= 0)
        return 0;
    const std::int64_t numerator = std::int64_t(displayWidth) * 100;
    std::int64_t quotient = numerator / pageWidth;
    const std::int64_t twice = (numerator % pageWidth) * 2;
    // Compares twice the remainder with the divisor, so no floating point is needed. For a page 8
    // wide, a display of 1 gives 12.5, which stays at the even 12, and a display of 3 gives 37.5,
    // which goes up to 38.
    if (twice > pageWidth || (twice == pageWidth && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

StatusTexts statusTexts(const StatusState &state)
{
    const QString none = Translate(QStringLiteral("none"));
    StatusTexts texts;
    texts.imageSize = Translate(QStringLiteral("Image size")) + QStringLiteral(": ");
    // Returns before any page or display size is read, since those mean nothing without a picture.
    if (!state.hasImage) {
        texts.imageSize += none;
        texts.scaling = TranslateFormatQ("Scaling: %s", {none.toStdString()});
        texts.selectedSize = TranslateFormatQ("Selected size: %s", {Translate("No")});
        return texts;
    }
    texts.imageSize += TranslateFormatQ("%d X %d", {state.display.width(), state.display.height()});
    const QString percent = TranslateFormatQ("%d%%", {scalingPercent(state.display.width(), state.page.width())});
    texts.scaling = TranslateFormatQ("Scaling: %s", {percent.toStdString()});
    QString selected;
    // A drag in progress takes precedence over the fixed marquee's target size.
    if (state.dragging)
        selected = TranslateFormatQ("%d X %d", {state.dragSize.width(), state.dragSize.height()});
    else if (state.fixedShown)
        selected = TranslateFormatQ("%d X %d", {state.target.width(), state.target.height()});
    else
        selected = Translate(QStringLiteral("No"));
    texts.selectedSize = TranslateFormatQ("Selected size: %s", {selected.toStdString()});
    return texts;
}

// With a bar of 600 and needs of 130, 60 and 150 the result is 240, 130, 80, 150. On a bar
// narrower than the three panels the first value goes negative, and the caller has to clamp it.
std::array<int, 4> statusPanelWidths(int barWidth, const std::array<int, 3> &needed)
{
    const int first = std::max(120, needed[0]), second = std::max(80, needed[1]), third = std::max(150, needed[2]);
    return {barWidth - first - second - third, first, second, third};
}

namespace {

// What the fourth bytes of a 32-bit page hold: all 0, all 255, or a mix that asks for blending.
enum class AlphaKind { None, Opaque, Mixed };

// Expects a 32-bit page. One value between 0 and 255 settles it, and so does meeting both
// extremes, so the scan stops at the first such pixel.
AlphaKind alphaKind(const TBitmap &page)
{
    bool zero = false, full = false;
    for (int y = 0; y < page.height(); ++y) {
        const std::span<const std::uint8_t> line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            const std::uint8_t alpha = line[4 * std::size_t(x) + 3];
            zero |= alpha == 0;
            full |= alpha == 255;
            if ((alpha != 0 && alpha != 255) || (zero && full))
                return AlphaKind::Mixed;
        }
    }
    return zero ? AlphaKind::None : AlphaKind::Opaque;
}

// Adding 127 rounds the division by 255 to the nearest value. Alpha 255 returns the colour and
// alpha 0 the fill exactly; 200 over 100 at alpha 128 gives 150.
std::uint8_t blend(unsigned colour, unsigned fill, unsigned alpha)
{
    return std::uint8_t((colour * alpha + fill * (255 - alpha) + 127) / 255);
}

} // namespace

bool composeAlphaOverFill(TBitmap &page, Rgb fill)
{
    // The depth is tested before alphaKind, which reads four bytes per pixel and would run past
    // the rows of a shallower page.
    if (page.isEmpty() || page.bitCount() != 32 || alphaKind(page) != AlphaKind::Mixed)
        return false;
    const unsigned red = qvicon::redOf(fill), green = qvicon::greenOf(fill), blue = qvicon::blueOf(fill);
    for (int y = 0; y < page.height(); ++y) {
        std::uint8_t *pixel = page.scanLine(y).data();
        for (int x = 0; x < page.width(); ++x, pixel += 4) {
            // Read before the fourth byte is overwritten with 255 below. The colour bytes lie in
            // the order blue, green, red.
            const unsigned alpha = pixel[3];
            pixel[0] = blend(pixel[0], blue, alpha);
            pixel[1] = blend(pixel[1], green, alpha);
            pixel[2] = blend(pixel[2], red, alpha);
            pixel[3] = 255;
        }
    }
    return true;
}

QString previewTitle(QSize target, int formatEntry)
{
    static constexpr std::array<const char *, kPixelFormatEntries> names = {
        "Mono", "16 Colors", "256 Colors", "16b Colors", "True Colors", "Windows XP"};
    // An entry out of range, such as the -1 of a group with no radio checked, leaves the name
    // empty.
    const char *name = formatEntry >= 0 && formatEntry < kPixelFormatEntries ? names[std::size_t(formatEntry)] : "";
    return TranslateFormatQ("Preview [%dx%d %s]", {target.width(), target.height(), name});
}

QString customSizeLabel(QSize target)
{
    return QString::fromStdString(safeFormat("(%dX%d)", "(%dX%d)", {target.width(), target.height()}));
}

} // namespace zelicon::convertor
