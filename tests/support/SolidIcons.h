#pragma once
// Solid-colour icons whose pictures a screenshot finds again, and libraries of them, written by the
// suite's own icon and library writers. Needs tests/qvicon on the include path and IconBlocks.cpp.

#include "IconBlocks.h"

#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include <QColor>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelicon::test {

// Twelve colours far apart from each other, from the window's greys and from white.
inline const std::vector<QColor> kSolidColours = {
    QColor(255, 0, 0),   QColor(0, 200, 0),  QColor(0, 0, 255),   QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255),
    QColor(128, 0, 0),   QColor(0, 96, 0),   QColor(0, 0, 128),   QColor(255, 128, 0), QColor(128, 0, 255), QColor(0, 128, 128),
};

// A 32 x 32 icon of one colour (24 bits, every pixel shown).
inline std::unique_ptr<TQVIcon> solidIcon(const QColor &colour, const std::string &name)
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    const std::uint32_t raw = (static_cast<std::uint32_t>(colour.red()) << 16) | (colour.green() << 8) | colour.blue();
    EXPECT_TRUE(icon->AddImage(qvicon::test::makeIconBlock(
        {.width = 32, .height = 32, .bitCount = 24, .pixel = [raw](int, int) { return raw; }})));
    return icon;
}

// Writes `list` as a library with the catalogue text `catalogue`.
inline void writeLibrary(const std::string &path, const TQVIconList &list, const std::string &catalogue = {})
{
    TQVIcl writer;
    writer.Catalogue = catalogue;
    ASSERT_TRUE(writer.SaveToFile(path, list)) << writer.LastError;
}

inline void writeSolidLibrary(const std::string &path, int count = 12)
{
    TQVIconList list;
    for (int i = 0; i < count; ++i)
        list.Add(solidIcon(kSolidColours[static_cast<std::size_t>(i) % kSolidColours.size()], "Colour " + std::to_string(i + 1)));
    writeLibrary(path, list);
}

} // namespace zelicon::test
