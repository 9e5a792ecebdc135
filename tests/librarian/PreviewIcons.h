#pragma once
// Icons for the preview pane and property dialog tests: generated image blocks of any format, an icon
// built from a list of formats, and the icons of Debian's nsis-common.

#include "core/icon/uIconList.h"
#include "librarian/uImageFormats.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zelicon {
inline std::ostream &operator<<(std::ostream &out, const TImageFormat &format)
{
    return out << format.width << "x" << format.height << "@" << format.bitCount;
}
} // namespace zelicon

namespace zelicon::test {

inline const std::string kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// Skips the test visibly when Debian's nsis-common icons are missing.
#define ZELICON_REQUIRE_NSIS_ICONS()                                                                   \
    do {                                                                                               \
        if (!std::filesystem::is_directory(::zelicon::test::kNsisIcons))                               \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";         \
    } while (0)

// A block of the format whose pixels are a pattern every depth can hold in part.
inline Bytes formatBlock(const TImageFormat &format)
{
    return qvicon::test::makeIconBlock({.width = format.width,
                                        .height = format.height,
                                        .bitCount = format.bitCount,
                                        .pixel = [bits = format.bitCount](int x, int y) {
                                            const std::uint32_t raw = static_cast<std::uint32_t>(x * 7 + y * 3);
                                            return bits <= 8 ? raw % (1u << bits) : raw * 0x010203u;
                                        }});
}

inline std::unique_ptr<TQVIcon> iconOfFormats(const std::vector<TImageFormat> &formats, std::string_view name = "icon")
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    for (const TImageFormat &format : formats)
        EXPECT_TRUE(icon->AddImage(formatBlock(format)));
    return icon;
}

// The .ico files of nsis-common, sorted by name.
inline std::vector<std::string> nsisIconFiles()
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(kNsisIcons)) {
        if (entry.path().extension() == ".ico")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace zelicon::test
