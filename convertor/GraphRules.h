#pragma once
// The Convertor window's decisions about sizes, depths and texts, without widgets: the target icon size a
// page gives, the size radio and pixel format entry that match, one zoom step, the status panel texts, the
// preview title and the custom size check. GraphView shows the answers. Pure functions; any thread.

#include "core/bitmap/uBitmap.h"

#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace zelicon::convertor {

// The size radios' tags: 0 to 7 the square sizes 16 to 128, 8 "Custom".
constexpr int kCustomSizeTag = 8;
// The sizes of the square radios, by tag.
constexpr std::array<int, 8> kIconSizes = {16, 24, 32, 48, 64, 80, 96, 128};
// The longest side a target takes from a page.
constexpr int kMaxTargetSide = 128;
// What the custom size dialog accepts.
constexpr int kMinCustomSide = 16;
constexpr int kMaxCustomSide = 128;
// A zoom step that would make a side smaller than 1 or larger than this is not taken.
constexpr int kMaxDisplaySide = 65536;
// The pixel format entries: 1, 4, 8, 16, 24 and 32 bits.
constexpr int kPixelFormatEntries = 6;

// The target size of a page: its own size, or fitted into 128 × 128 keeping the proportions (the other side
// truncated, but at least 1).
QSize targetSizeOfPage(int width, int height);
// The radio a target checks: the tag of its square size, or kCustomSizeTag.
int sizeTagOfTarget(QSize target);
// The side a square radio's tag stands for; 16 for any other tag.
int iconSizeOfTag(int tag);
// The pixel format entry a page's format selects: 1, 4, 8, 16 bits → 0 to 3, 32 → 5, any other → 4.
int formatEntryOfPixelFormat(PixelFormat format);
// The format of an entry (0 to 5); 24 bits for any other entry.
PixelFormat pixelFormatOfEntry(int entry);
// Whether the custom size dialog accepts the size.
bool isCustomSizeAllowed(int width, int height);

// The display size after one zoom step (in: × 5 / 4, out: × 4 / 5, truncated); none when a side would
// leave 1 to kMaxDisplaySide.
std::optional<QSize> zoomedSize(QSize display, bool zoomIn);
// Display width × 100 / page width, rounded to the nearest integer, halves to even.
int scalingPercent(int displayWidth, int pageWidth);

// What the status panels 1 to 3 report.
struct StatusState {
    bool hasImage = false;
    QSize display;
    QSize page;
    bool dragging = false;
    QSize dragSize;       // the marquee's end minus its start, per axis (negative when dragged left or up)
    bool fixedShown = false;
    QSize target;
};
struct StatusTexts {
    QString imageSize;
    QString scaling;
    QString selectedSize;
};
StatusTexts statusTexts(const StatusState &state);
// The status bar's panel widths: panels 1 to 3 at least 120, 80 and 150 pixels, wider when their text
// needs it (`needed`, by panel 1 to 3); panel 0 takes what the other three leave.
std::array<int, 4> statusPanelWidths(int barWidth, const std::array<int, 3> &needed = {});

// Shows a 32-bit page's alpha over the fill colour, as drawing it over a filled bitmap does: each pixel
// becomes its colour blended with `fill` by its alpha, and opaque. A page whose fourth bytes are all 0
// carries no alpha (a plain 32-bit bitmap) and stays as it is, like pages of other depths. Whether any pixel
// changed; a page with nothing to change is only read, so it keeps sharing its rows.
bool composeAlphaOverFill(TBitmap &page, Rgb fill);

// "Preview [WxH name]" with the name of the pixel format entry.
QString previewTitle(QSize target, int formatEntry);
// "(WXH)" for the label beside "Custom".
QString customSizeLabel(QSize target);

} // namespace zelicon::convertor
