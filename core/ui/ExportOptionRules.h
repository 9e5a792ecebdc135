#pragma once
// The rules of the export options dialog (TfrmPlugInOpt), apart from its widgets: the JPEG quality's range,
// its four levels and the quality each level stands for, and what Reset restores.

namespace zelicon {

enum class TPlugInOptMode { Jpeg = 0, Pnm = 1, Tiff = 2 };

constexpr int kMinQuality = 0;
constexpr int kMaxQuality = 100;
constexpr int kResetQuality = 75;

// The level list: "Low", "Medium", "High", "Maximum".
enum class TQualityLevel { Low = 0, Medium = 1, High = 2, Maximum = 3 };

// A stored quality held to 0..100.
int clampQuality(int quality);
// The level shown for a quality of 0..100: Low up to 30, Medium up to 50, High up to 80, Maximum above.
TQualityLevel qualityLevel(int quality);
// The quality a chosen level list entry sets: 30, 50, 80 or 100; 50 for an index that is no level.
int levelQuality(int levelIndex);

// The two-entry lists: store type (0 text, 1 binary) and compression (0 none, 1 JPEG). Only 1 selects the
// second entry; every other stored value selects the first.
int binaryChoiceIndex(int storedValue);

} // namespace zelicon
