/*
 * Stateless rules for the screen capture. For the window overlay, collectWindowRecords samples the
 * screen through a locator, and findWindowRecord then answers from that list without asking the
 * locator again, so its answers are as old as the list.
 */
#include "core/formats/CaptureRules.h"

#include <algorithm>

namespace zelicon {

TCaptureStyle captureStyleFromIndex(int index)
{
    switch (index) {
    case 1: return TCaptureStyle::Area;
    case 2: return TCaptureStyle::WindowOrControl;
    case 3: return TCaptureStyle::Icon;
    default: return TCaptureStyle::Desktop;
    }
}

QSize iconFrameSize(int sizeIndex, int customWidth, int customHeight)
{
    // Index 8 and anything out of range take the custom sides, which are returned as passed, not
    // clamped.
    if (sizeIndex >= 0 && sizeIndex < int(kIconFrameSides.size()))
        return {kIconFrameSides[std::size_t(sizeIndex)], kIconFrameSides[std::size_t(sizeIndex)]};
    return {customWidth, customHeight};
}

CaptureControlStates captureControlStates(TCaptureStyle style, int sizeIndex)
{
    const bool icon = style == TCaptureStyle::Icon;
    return {icon, icon && sizeIndex == kCustomSizeIndex};
}

bool isUsableSelection(const TScreenRect &rect) { return rect.right > rect.left && rect.bottom > rect.top; }

std::vector<TWindowRecord> collectWindowRecords(const TWindowLocator &locator, int screenWidth, int screenHeight,
                                                int step)
{
    std::vector<TWindowRecord> records;
    // A step of zero would never advance the loops.
    if (step <= 0)
        return records;
    for (int x = 0; x < screenWidth; x += step) {
        for (int y = 0; y < screenHeight; y += step) {
            const std::optional<TWindowRecord> here = locator.windowAt(x, y);
            if (!here)
                continue;
            // Both tests are needed: a window already recorded is recorded again when its earlier
            // rectangle does not contain this point.
            const bool known = std::any_of(records.begin(), records.end(), [&](const TWindowRecord &record) {
                return record.window == here->window && record.rect.containsInclusive(x, y);
            });
            if (!known)
                records.push_back(*here);
        }
    }
    return records;
}

int findWindowRecord(const std::vector<TWindowRecord> &records, int x, int y)
{
    int found = -1;
    std::int64_t best = kMaxHighlightArea;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TScreenRect &rect = records[i].rect;
        // The strict comparison keeps the earlier record on a tie: areas 900, 400 and 400 under
        // one point give index 1.
        if (rect.containsInclusive(x, y) && rect.area() < best) {
            best = rect.area();
            found = int(i);
        }
    }
    return found;
}

} // namespace zelicon
