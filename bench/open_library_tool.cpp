// The library that scripts/bench-open.sh opens (and scripts/screenshots.sh shows), and its timed save, through the
// suite's own code:
//   open_library_tool build THEME COUNT OUT  COUNT icons, each made by the image importer from the 16, 24, 32
//                                            and 48 px PNGs of one name of the icon theme THEME (names repeat
//                                            when the theme has fewer), saved as the library OUT
//   open_library_tool resave IN OUT          loads the library IN and saves it as OUT, printing the seconds
//                                            the save took ("save-seconds S")
#include "core/bitmap/uBitmap.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/uICL.h"

#include "base/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zelicon;
namespace fs = std::filesystem;

namespace {

constexpr int kSides[] = {16, 24, 32, 48};

// The names (folder/file below the size folder) that the theme has at every one of the sides.
std::vector<fs::path> namesAtEverySide(const fs::path &theme)
{
    std::vector<std::set<fs::path>> found;
    for (const int side : kSides) {
        const fs::path folder = theme / (std::to_string(side) + "x" + std::to_string(side));
        std::set<fs::path> names;
        if (fs::is_directory(folder))
            for (const auto &entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file() && entry.path().extension() == ".png")
                    names.insert(fs::relative(entry.path(), folder));
        found.push_back(std::move(names));
    }
    std::vector<fs::path> common;
    for (const fs::path &name : found.front())
        if (std::all_of(found.begin() + 1, found.end(), [&](const std::set<fs::path> &s) { return s.count(name) > 0; }))
            common.push_back(name);
    return common;
}

std::unique_ptr<TQVIcon> iconOf(TIconImport &importer, const fs::path &theme, const fs::path &name)
{
    auto icon = std::make_unique<TQVIcon>();
    for (const int side : kSides) {
        const fs::path file = theme / (std::to_string(side) + "x" + std::to_string(side)) / name;
        std::vector<TBitmap> pages;
        if (!importer.LoadPages(file.string(), pages) || pages.empty() ||
            !icon->AddFromBitmap(pages.front(), false, 0, 0))
            return nullptr;
    }
    icon->SetName(name.stem().stem().string());
    return icon;
}

int build(const fs::path &theme, int count, const std::string &out)
{
    TIconIO formats;
    formats.Init((fs::path(TempFolder::path()) / "formats.ini").string());
    TIconImport *importer = formats.FindImporter("png");
    const std::vector<fs::path> names = namesAtEverySide(theme);
    if (!importer || names.empty()) {
        std::fprintf(stderr, "no PNG importer, or no icon of %s at 16, 24, 32 and 48 px\n", theme.c_str());
        return 1;
    }
    // One icon per name, decoded once; the library repeats them (copies share their images).
    std::vector<std::unique_ptr<TQVIcon>> made;
    for (const fs::path &name : names)
        if (auto icon = iconOf(*importer, theme, name))
            made.push_back(std::move(icon));
    if (made.empty())
        return 1;
    TQVIconList list;
    for (int i = 0; i < count; ++i) {
        auto icon = std::make_unique<TQVIcon>();
        icon->Assign(*made[std::size_t(i) % made.size()]);
        icon->SetName(icon->Name() + " " + std::to_string(i + 1));
        list.Add(std::move(icon));
    }
    TQVIcl writer;
    if (!writer.SaveToFile(out, list)) {
        std::fprintf(stderr, "%s\n", writer.LastError.c_str());
        return 1;
    }
    std::printf("%d icons from %zu names\n", count, made.size());
    return 0;
}

int resave(const std::string &in, const std::string &out)
{
    TQVIconList list;
    TQVIcl library;
    int count = 0;
    if (!library.LoadFromFile(in, list, count)) {
        std::fprintf(stderr, "%s\n", library.LastError.c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool saved = library.SaveToFile(out, list);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!saved) {
        std::fprintf(stderr, "%s\n", library.LastError.c_str());
        return 1;
    }
    std::printf("save-seconds %.4f\n", took.count());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "build")
        return build(args[1], std::stoi(args[2]), args[3]);
    if (args.size() == 3 && args[0] == "resave")
        return resave(args[1], args[2]);
    std::fprintf(stderr, "usage: open_library_tool build THEME COUNT OUT | resave IN OUT\n");
    return 2;
}
