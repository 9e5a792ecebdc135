#pragma once
// Icons for the preview pane and property dialog tests: generated image blocks of any format, an icon
// built from a list of formats, and the icons of Debian's nsis-common with icotool's listing of them.

#include "core/formats/uIconIO.h"
#include "core/icon/uIconList.h"
#include "librarian/model/uImageFormats.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace zelicon::librarian {
inline std::ostream &operator<<(std::ostream &out, const TImageFormat &format)
{
    return out << format.width << "x" << format.height << "@" << format.bitCount;
}
} // namespace zelicon::librarian

namespace zelicon::test {

inline const std::string kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// Skips the test visibly when Debian's nsis-common icons are missing.
#define ZELICON_REQUIRE_NSIS_ICONS()                                                                   \
    do {                                                                                               \
        if (!std::filesystem::is_directory(::zelicon::test::kNsisIcons))                               \
            GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";         \
    } while (0)

// A block of the format whose pixels are a pattern every depth can hold in part.
inline Bytes formatBlock(const librarian::TImageFormat &format)
{
    return qvicon::test::makeIconBlock({.width = format.width,
                                        .height = format.height,
                                        .bitCount = format.bitCount,
                                        .pixel = [bits = format.bitCount](int x, int y) {
                                            const std::uint32_t raw = static_cast<std::uint32_t>(x * 7 + y * 3);
                                            return bits <= 8 ? raw % (1u << bits) : raw * 0x010203u;
                                        }});
}

inline std::unique_ptr<TQVIcon> iconOfFormats(const std::vector<librarian::TImageFormat> &formats, std::string_view name = "icon")
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    for (const librarian::TImageFormat &format : formats)
        EXPECT_TRUE(icon->AddImage(formatBlock(format)));
    return icon;
}

// The .ico files of nsis-common, sorted by name.
// A 32 × 32 icon at 256 colours whose left half is transparent (mask 1 over colour 0) and whose right half
// is index 249, red in the fixed palette.
inline std::unique_ptr<TQVIcon> halfTransparentIcon(std::string_view name = "half")
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    EXPECT_TRUE(icon->AddImage(qvicon::test::makeIconBlock({.width = 32,
                                                            .height = 32,
                                                            .bitCount = 8,
                                                            .pixel = [](int x, int) { return x < 16 ? 0u : 249u; },
                                                            .mask = [](int x, int) { return x < 16; }})));
    return icon;
}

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

// What icotool lists for nsis-common's icons: every format once, in the order first listed, and the number
// of images in all the files.
struct IcotoolListing {
    std::vector<librarian::TImageFormat> formats;
    std::int64_t images = 0;
};

// Imports each of nsis-common's icons into `list` through the registry's importer and reads icotool's
// listing of it. A failed import or listing fails the test fatally: call it under ASSERT_NO_FATAL_FAILURE.
inline void importNsisIcons(TQVIconList &list, IcotoolListing &listing)
{
    const ScratchFolder dir;
    TIconIO io;
    io.Init(dir.file("options.ini"));
    for (const std::string &file : nsisIconFiles()) {
        int count = 0;
        ASSERT_TRUE(io.ImportFile(list, file, count)) << file << ": " << io.LastError;
        const ToolResult listed = runTool("icotool", {"-l", file});
        ASSERT_EQ(listed.exitCode, 0) << file;
        std::istringstream lines(listed.output);
        for (std::string line; std::getline(lines, line);) {
            librarian::TImageFormat format;
            ASSERT_EQ(std::sscanf(line.c_str(), "--icon --index=%*d --width=%d --height=%d --bit-depth=%d",
                                  &format.width, &format.height, &format.bitCount), 3) << line;
            ++listing.images;
            if (std::find(listing.formats.begin(), listing.formats.end(), format) == listing.formats.end())
                listing.formats.push_back(format);
        }
    }
}

} // namespace zelicon::test
