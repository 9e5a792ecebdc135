#pragma once
// Icons of solid colours for the gallery and camera tests, a run of the gallery writer on them, and the
// page checker that reads pages as browsers do (tests/data/gallery/check_gallery.py).

#include "core/icon/uIconList.h"
#include "librarian/model/GalleryWriter.h"

#include "IconBlocks.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelicon::test {

// An icon of one colour (0xRRGGBB) with one 24-bit image of each size.
inline std::unique_ptr<TQVIcon> solidIcon(const std::string &name, Rgb colour, std::vector<int> sizes = {48})
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    for (const int size : sizes)
        EXPECT_TRUE(icon->AddImage(qvicon::test::makeIconBlock(
            {.width = size, .height = size, .bitCount = 24, .pixel = [colour](int, int) { return colour; }})));
    return icon;
}

inline Rgb colourOf(int i)
{
    static const Rgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};
    return colours[i % 7];
}

// Items for the writer: icon i is named names[i] (default "Icon <i>") at view position i.
inline std::vector<librarian::GalleryItem> solidItems(int count, const std::vector<std::string> &names = {}, int size = 48)
{
    std::vector<librarian::GalleryItem> items;
    for (int i = 0; i < count; ++i) {
        const std::string name = i < int(names.size()) ? names[std::size_t(i)] : "Icon " + std::to_string(i);
        items.push_back({i, name, std::shared_ptr<const TQVIcon>(solidIcon(name, colourOf(i), {size}))});
    }
    return items;
}

// Every file below `folder` with its bytes.
inline std::map<std::string, std::string> folderContent(const std::string &folder)
{
    std::map<std::string, std::string> content;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        content[entry.path().filename().string()] = readFile(entry.path().string());
    return content;
}

#define ZELICON_REQUIRE_HTML5LIB()                                                                     \
    do {                                                                                               \
        if (::zelicon::test::runTool("/usr/bin/python3", {"-c", "import html5lib"}).exitCode != 0)     \
            GTEST_SKIP() << "python3-html5lib is not installed (scripts/setup-debian.sh --tests)";     \
    } while (0)

// Runs the page checker on the pages of a finished writer; "OK" or the checker's complaint.
inline std::string checkPages(const librarian::GalleryWriter &writer, const std::vector<std::string> &names, int per,
                              const std::string &scratch)
{
    QJsonArray pages, files, cells;
    for (const std::string &page : writer.pages()) {
        pages.append(QString::fromStdString(page));
        files.append(QString::fromStdString(page));
    }
    for (std::size_t j = 0; j < writer.images().size(); ++j) {
        files.append(QString::fromStdString(writer.images()[j]));
        if (j % std::size_t(per) == 0)
            cells.append(QJsonArray());
        QJsonArray last = cells.last().toArray();
        last.append(QJsonObject{{"alt", QString::fromStdString(writer.images()[j])},
                                {"name", QString::fromStdString(names[j])}});
        cells[cells.size() - 1] = last;
    }
    const std::string spec = scratch + "/check.json";
    writeFile(spec, QJsonDocument(QJsonObject{{"pages", pages}, {"files", files}, {"cells", cells}}).toJson().toStdString());
    const ToolResult result = runTool("/usr/bin/python3", {dataPath("gallery/check_gallery.py"), spec});
    return result.exitCode == 0 ? std::string("OK") : result.output + result.errors;
}

} // namespace zelicon::test
