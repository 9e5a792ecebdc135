// Icon, cursor and animated cursor files: Debian's nsis icons against icoutils, the fixture cursors.
#include "Fixtures.h"
#include "qvgraph/Codecs.h"

#include <algorithm>
#include <filesystem>
#include <regex>

using namespace zelicon::test;
using namespace qvgraph;

namespace {

const char *const kNsisIcons = "/usr/share/nsis/Contrib/Graphics/Icons";

// Image 0 is the record's own body and image i is sub-image i - 1, so 2 gives subImages[1]. The
// cast gives both branches one type, so a reference comes back and not a copy; at() throws for an
// index past the end.
const ImageBody &imageNumber(const INFOSTR &record, std::size_t i)
{
    return i == 0 ? static_cast<const ImageBody &>(record) : record.subImages.at(i - 1);
}

// icotool names the images it extracts "<name>_<index>_<w>x<h>x<bits>.png", index from 1.
std::vector<std::string> extractedImages(const std::string &folder)
{
    // Directory order is unspecified, so the index is kept as a number beside the path. Sorting by
    // path alone would put image 10 before image 2.
    std::vector<std::pair<int, std::string>> found;
    // Anchored at the end of the name, so digits in the folder or the icon's own name do not
    // count: "x_3_32x32x8.png" gives 3.
    const std::regex pattern(R"(_(\d+)_\d+x\d+x\d+\.png$)");
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::smatch match;
        const std::string name = entry.path().string();
        if (std::regex_search(name, match, pattern))
            found.emplace_back(std::stoi(match[1]), name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto &f : found)
        paths.push_back(f.second);
    return paths;
}

} // namespace

TEST(IconLoad, DebianIconsMatchWhatIcotoolExtracts)
{
    ZELICON_REQUIRE_TOOL("icotool");
    ZELICON_REQUIRE_TOOL("pngtopam");
    if (!std::filesystem::is_directory(kNsisIcons))
        GTEST_SKIP() << "nsis-common's icons are not installed (scripts/setup-debian.sh)";
    int icons = 0;
    for (const auto &entry : std::filesystem::directory_iterator(kNsisIcons)) {
        if (entry.path().extension() != ".ico")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++icons;
        INFOSTR record;
        ASSERT_EQ(ico_load_image(entry.path().string(), record), kOk);
        // A new folder for each icon, so the images found in it come from this icon only.
        ScratchFolder scratch;
        ASSERT_EQ(runTool("icotool", {"-x", "-o", scratch.path(), entry.path().string()}).exitCode, 0);
        const std::vector<std::string> images = extractedImages(scratch.path());
        // Must stop the test on a mismatch: the loop below indexes the record's images by
        // icotool's count.
        ASSERT_EQ(std::size_t(record.imageCount), images.size());
        EXPECT_EQ(record.formatCode, kFormatIco);
        for (std::size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(images[i]);
            const Picture reference = netpbmReading("pngtopam", images[i], {"-alphapam"});
            EXPECT_EQ(comparePictures(reference, pictureOf(imageNumber(record, i)), 0, true), "");
        }
    }
    // Without a minimum, a folder with no .ico files would pass having compared nothing.
    EXPECT_GT(icons, 20);
}

TEST(IconLoad, CursorMaskBecomesAlpha)
{
    Loaded loaded = loadFixture(cur_load_image, "cur-masked.cur");
    ASSERT_EQ(loaded.code, kOk);
    EXPECT_EQ(loaded.record.bitCount, 32);
    EXPECT_EQ(loaded.record.alphaMask, kStandardAlphaMask);
    // The expected alpha comes from a separate mask file, so the cursor's own mask is tested
    // against an independent source.
    const Picture expected = withMask(readNetpbm(imageFixture("ref16.ppm")), readNetpbm(imageFixture("mask16.pgm")));
    EXPECT_EQ(comparePictures(expected, pictureOf(loaded.record), 0, true), "");
}

TEST(IconLoad, IconAndCursorAreNotTakenForEachOther)
{
    EXPECT_EQ(loadFixture(ico_load_image, "cur-masked.cur").code, kNotThisFormat);
    const std::string icon = std::string(kNsisIcons) + "/modern-install.ico";
    // Without the nsis icons only this half is left out; the check of the cursor above still runs.
    if (std::filesystem::exists(icon)) {
        INFOSTR record;
        EXPECT_EQ(cur_load_image(icon, record), kNotThisFormat);
    }
}

// Four steps show three frames: frame 1 plays twice in 0, 1, 2, 1 but is stored once, which leaves
// two sub-images beside the record's own.
TEST(AniLoad, FramesBecomeSubImagesInTheirPlayOrder)
{
    Loaded loaded = loadFixture(ani_load_image, "ani-0121.ani");
    ASSERT_EQ(loaded.code, kOk);
    const INFOSTR &r = loaded.record;
    EXPECT_EQ(r.imageCount, 3);
    EXPECT_EQ(r.imageKind, 2);
    ASSERT_EQ(r.subImages.size(), 2u);
    EXPECT_EQ(r.playOrder, (std::vector<std::int32_t> {0, 1, 2, 1}));
    const std::uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // The format counts in sixtieths of a second, where 6, 12 and 18 make exactly 100, 200 and 300
    // ms.
    const std::int32_t delays[3] = {100, 200, 300};  // the rate of the first step that shows each frame
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Picture frame = pictureOf(imageNumber(r, i));
        ASSERT_EQ(frame.width, 4);
        EXPECT_EQ(frame.at(0, 0) >> 24, 0u);  // the transparent corner
        EXPECT_EQ(frame.at(3, 3), colours[i]);
        // The first frame's delay is a field of the record; later frames carry theirs in the
        // sub-image.
        EXPECT_EQ(i == 0 ? r.frameDelay : r.subImages[i - 1].delayMs, delays[i]);
        if (i > 0) {
            EXPECT_EQ(r.subImages[i - 1].number, std::int32_t(i));
        }
    }
}

TEST(AniLoad, SequenceNamingAMissingFrameIsRefused)
{
    std::string bytes = readFile(imageFixture("ani-0121.ani"));
    const std::size_t seq = bytes.find("seq ");
    ASSERT_NE(seq, std::string::npos);
    // The steps are 32-bit little-endian numbers after the chunk's 4-byte name and 4-byte length,
    // so the second is at +12 and setting its low byte is enough.
    bytes[seq + 8 + 4] = 7;  // the second step now shows frame 7 of 3
    INFOSTR record;
    EXPECT_EQ(decodeAni(zelicon::asBytes(bytes), record), kBadImage);
}
