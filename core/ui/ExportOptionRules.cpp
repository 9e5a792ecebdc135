/*
 * Turns stored export settings into list positions and a chosen level back into a quality, without
 * keeping state.
 */
#include "core/ui/ExportOptionRules.h"

#include <algorithm>

namespace zelicon {

int clampQuality(int quality) { return std::clamp(quality, kMinQuality, kMaxQuality); }

TQualityLevel qualityLevel(int quality)
{
    if (quality <= 30)
        return TQualityLevel::Low;
    if (quality <= 50)
        return TQualityLevel::Medium;
    if (quality <= 80)
        return TQualityLevel::High;
    return TQualityLevel::Maximum;
}

// Each level gives its own upper limit, so it maps back to itself: 65 is High, which sets 80,
// again High.
int levelQuality(int levelIndex)
{
    switch (levelIndex) {
    case int(TQualityLevel::Low): return 30;
    case int(TQualityLevel::High): return 80;
    case int(TQualityLevel::Maximum): return 100;
    default: return 50;
    }
}

int binaryChoiceIndex(int storedValue) { return storedValue == 1 ? 1 : 0; }

} // namespace zelicon
