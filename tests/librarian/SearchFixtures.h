#pragma once
// Icons and libraries for the search tests: icons of given image shapes, libraries written by the suite's
// own writer, and legacy libraries built as the legacy-file tests build theirs.

#include "base/ByteReader.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zelicon::test {

using ::qvicon::test::makeIconBlock;

// Each shape is width, height, bit count.
inline std::unique_ptr<TQVIcon> makeIcon(const std::string &name, std::initializer_list<std::array<int, 3>> shapes)
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    for (const auto &s : shapes)
        EXPECT_TRUE(icon->AddImage(makeIconBlock({.width = s[0], .height = s[1], .bitCount = s[2]})));
    return icon;
}

inline void writeLibrary(const std::string &path, std::vector<std::unique_ptr<TQVIcon>> icons)
{
    TQVIconList list;
    for (auto &icon : icons)
        list.Add(std::move(icon));
    TQVIcl writer;
    ASSERT_TRUE(writer.SaveToFile(path, list)) << writer.LastError;
}

// A legacy library (version 1, no lock block) with one icon record per name, built as the legacy-file
// tests build theirs.
inline void writeLegacyLibrary(const std::string &path, const std::vector<std::string> &names)
{
    ByteWriter ilb;
    ilb.bytes(asBytes("QVSOFT_GLYPHWORK_LIBRARY\0\0", 26));
    ilb.u16le(1), ilb.u16le(0);
    for (int i = 0; i < 5; ++i)
        ilb.u16le(0);
    ilb.u16le(static_cast<std::uint16_t>(names.size()));
    const Bytes block = makeIconBlock({.width = 32, .height = 32, .bitCount = 8});
    for (const std::string &name : names) {
        ilb.u16le(1), ilb.u32le(static_cast<std::uint32_t>(block.size()));
        ilb.bytes(block);
        ilb.u16le(static_cast<std::uint16_t>(name.size())), ilb.bytes(asBytes(name.data(), name.size()));
    }
    writeFile(path, std::string(reinterpret_cast<const char *>(ilb.buffer().data()), ilb.size()));
}

} // namespace zelicon::test
