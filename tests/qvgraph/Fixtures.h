#pragma once
// Loading the qvgraph fixtures and the references the fixture script wrote beside them.

#include "Pictures.h"
#include "TestSupport.h"
#include "qvgraph/qvgraph.h"

#include <string>

namespace zelicon::test {

inline std::string imageFixture(const std::string &name) { return dataPath("qvgraph/" + name); }

// A fixture with `bytes` written over it at `at`: a broken file made from a good one.
inline std::string patchedFixture(const std::string &name, std::size_t at, const std::string &bytes)
{
    std::string out = readFile(imageFixture(name));
    out.replace(at, bytes.size(), bytes);
    return out;
}

// One row of a table of broken files and the code their load gives.
struct BrokenFile {
    const char *fault;
    std::string bytes;
    int expected;
};

struct Loaded {
    int code = -1;
    qvgraph::INFOSTR record;
};

inline Loaded loadFixture(qvgraph::LoadFunction load, const std::string &name)
{
    Loaded result;
    result.code = load(imageFixture(name), result.record);
    return result;
}

// A reference picture with the alpha of a PGM mask (0 transparent, 255 opaque).
inline Picture withMask(Picture picture, const Picture &mask)
{
    for (std::size_t i = 0; i < picture.argb.size() && i < mask.argb.size(); ++i)
        picture.argb[i] = (picture.argb[i] & 0xFFFFFF) | (mask.argb[i] & 0xFF) << 24;
    picture.hasAlpha = true;
    return picture;
}

// The output of a netpbm converter run on a file, as a picture.
inline Picture netpbmReading(const std::string &tool, const std::string &file, std::vector<std::string> options = {})
{
    options.push_back(file);
    const ToolResult run = runTool(tool, options);
    EXPECT_EQ(run.exitCode, 0) << tool << ": " << run.errors;
    return parseNetpbm(run.output);
}

// PIL (python3-pil) through Debian's own python3, which is where the package puts it.
constexpr const char *kSystemPython = "/usr/bin/python3";
inline bool hasPil() { return hasTool(kSystemPython) && runTool(kSystemPython, {"-c", "import PIL"}).exitCode == 0; }
#define ZELICON_REQUIRE_PIL()                                                                            \
    do {                                                                                                 \
        if (!::zelicon::test::hasPil())                                                                  \
            GTEST_SKIP() << "oracle python3-pil is not installed (scripts/setup-debian.sh)";             \
    } while (0)

// PIL's reading of a file, as a picture with alpha (opaque where the file has none).
inline Picture pilReading(const std::string &file)
{
    const ToolResult run = runTool(kSystemPython, {"-c",
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGBA')\n"
        "head = 'P7\\nWIDTH %d\\nHEIGHT %d\\nDEPTH 4\\nMAXVAL 255\\nTUPLTYPE RGB_ALPHA\\nENDHDR\\n' % im.size\n"
        "sys.stdout.buffer.write(head.encode() + im.tobytes())\n",
        file});
    EXPECT_EQ(run.exitCode, 0) << "PIL: " << run.errors;
    return parseNetpbm(run.output);
}

inline std::string fileDescription(const std::string &path)
{
    return runTool("file", {"-b", path}).output;
}

} // namespace zelicon::test
