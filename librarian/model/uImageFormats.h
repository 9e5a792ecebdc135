#pragma once
// The widget-free decisions behind the preview pane and the property dialogs: how an image format is
// named in a line, which pane commands are enabled, where the pane puts its picture, how large an icon
// is, the totals of a library, and the presets and results of the new-image dialog.
//
// Plain functions over the icon object; user-interface thread (the names pass through Translate).

#include <QPoint>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

namespace zelicon {
class TQVIcon;
class TQVIconList;
} // namespace zelicon

namespace zelicon::librarian {

// One image format: width, image height (half the stored height, fraction dropped) and bit count.
struct TImageFormat {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    friend bool operator==(const TImageFormat &, const TImageFormat &) = default;
};

// The format of image `index`; all 0 outside the images and for a block that is no valid image.
TImageFormat imageFormatOf(const TQVIcon &icon, int index);

// The translated depth name of the preview pane and the library dialog: 1 "Mono", 4 "16 Color",
// 8 "256 Color", 15 "15-Bit Color", 16 "16-Bit Color", 24 "True Color", 32 "Windows XP", else "Unknown".
std::string paneDepthName(int bitCount);
// The format line "%dx%d, %s": width, height and a depth name.
std::string formatLine(int width, int height, const std::string &depthName);
// The format line with the pane's depth name; the preview's list and the main window's format list.
std::string paneFormatLine(const TImageFormat &format);

// The preview pane lists at most this many images, and the property dialogs show as many format lines.
inline constexpr int kMaxFormatLines = 16;

struct TPreviewActions {
    bool deleteFormat = false;
    bool newFormat = false;
    bool transparent = false;
    bool save = false;
    friend bool operator==(const TPreviewActions &, const TPreviewActions &) = default;
};
// Deleting needs an icon with more than one image; the other three one with at least one.
TPreviewActions previewActions(const TQVIcon *icon);

// The top left of a picture of `picture` size centred in `panel`, each offset truncated towards zero
// (negative when the picture is larger than the panel).
QPoint centredOrigin(QSize panel, QSize picture);

// The byte size the properties dialogs give an icon: its images' bytes plus its name's bytes.
std::int64_t iconSizeBytes(const TQVIcon &icon);

// The totals of a library: icons, images, bytes as iconSizeBytes counts them, and the distinct formats
// in the order of their first appearance (icons in list order, images in icon order).
struct TLibraryTotals {
    std::int64_t icons = 0;
    std::int64_t images = 0;
    std::int64_t sizeBytes = 0;
    std::vector<TImageFormat> formats;
};
TLibraryTotals libraryTotals(const TQVIconList &list);

// The new-image dialog. Its size radios stand for these sides; kCustomSize for the spin edits.
inline constexpr int kConvertSides[] = {16, 24, 32, 48, 64, 80, 96, 128};
inline constexpr int kCustomSize = 8;
// Its depth radios, in order, and the bit count each chooses (the last one also stands for 15 and 32 bits).
inline constexpr int kConvertDepths[] = {1, 4, 8, 16, 24};
inline constexpr int kMinConvertSide = 8;
inline constexpr int kMaxConvertSide = 128;

struct TConvertPreset {
    int sizeChoice = kCustomSize;  // index into kConvertSides, or kCustomSize
    int width = 32;                // the spin edits' values
    int height = 32;
    int depthChoice = 4;           // index into kConvertDepths
    friend bool operator==(const TConvertPreset &, const TConvertPreset &) = default;
};
// What the dialog shows for a format: a square of a listed side checks that radio, any other size checks
// Custom with the size in the spin edits (which otherwise keep their initial 32); 1, 4, 8 and 16 bits check
// their depth, any other depth True Color.
TConvertPreset convertPreset(const TImageFormat &format);
// A typed side: a number held within 8 to 128; a text that is no number counts as 8.
int convertSide(const std::string &text);
// The format the dialog's choices stand for.
TImageFormat convertChoice(int sizeChoice, int customWidth, int customHeight, int depthChoice);
// Whether the icon already holds an image of exactly that format (the dialog then stays open).
bool holdsFormat(const TQVIcon &icon, const TImageFormat &format);

} // namespace zelicon::librarian
