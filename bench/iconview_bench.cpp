// The grid's data source over an icon list, at 1024 x 768 on the offscreen platform. Over Debian's
// nsis-common icons repeated under distinct names: binding 10,000 icons and the first full paint in mode 1
// (every picture made afresh), and a one-row scroll with its repaint. Over 50,000 one-image icons: sorting
// by name, Select All with the selected positions, and deleting every second icon with undelete copies.

#include "bench/BenchSupport.h"
#include "librarian/views/uIconView2.h"
#include "librarian/views/uImageListView2.h"

#include "core/formats/uIconIO.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace zelicon::librarian {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
const std::string kIcons = "/usr/share/nsis/Contrib/Graphics/Icons/";

// nsis-common's icons through the registry's importer; empty when they are not installed.
const TQVIconList &nsisIcons()
{
    static TQVIconList icons;
    if (icons.Count() > 0 || !std::filesystem::is_directory(kIcons))
        return icons;
    TIconIO io;
    io.Init(QDir::tempPath().toStdString() + "/iconview_bench.ini");
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(kIcons))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    int count = 0;
    io.ImportFiles(icons, files, count);
    return icons;
}

// `count` copies of nsis-common's icons in turn, each named apart; every copy draws afresh.
void fillRepeated(TQVIconList &list, int count)
{
    const TQVIconList &source = nsisIcons();
    list.Clear();
    for (int i = 0; i < count; ++i) {
        auto copy = std::make_unique<TQVIcon>();
        copy->Assign(*source.Icon(i % source.Count()));
        copy->SetName(copy->Name() + " " + std::to_string(i));
        list.Add(std::move(copy));
    }
}

// `count` icons of one 16 x 16 image, named in a shuffled order.
void fillOneImage(TQVIconList &list, int count)
{
    const TQVIconList &source = nsisIcons();
    const int small = source.Icon(0)->FindImage(16, 16, 8);
    const ByteView block = source.Icon(0)->Image(small);
    std::vector<int> numbers(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        numbers[std::size_t(i)] = i;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(17));
    list.Clear();
    for (const int number : numbers) {
        auto icon = std::make_unique<TQVIcon>();
        icon->SetName("Icon " + std::to_string(number));
        icon->AddImage(block);
        list.Add(std::move(icon));
    }
}

bool haveIcons(benchmark::State &state)
{
    if (nsisIcons().Count() > 0)
        return true;
    state.SkipWithError("nsis-common's icons are not installed (scripts/setup-debian.sh)");
    return false;
}

struct ShownGrid {
    TQVIconList list;
    TVNIconList2 view;
    TQVImageListView2 grid;
    ShownGrid()
    {
        grid.resize(kWidth, kHeight);
        grid.SetSource(&view);
        grid.show();
        QCoreApplication::processEvents();
    }
};

void BM_SetIconListAndFirstPaint10000(benchmark::State &state)
{
    if (!haveIcons(state))
        return;
    ShownGrid shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.view.SetIconList(nullptr);
        fillRepeated(shown.list, 10000);
        state.ResumeTiming();
        shown.view.SetIconList(&shown.list);
        shown.grid.Refresh();
        shown.grid.repaint();
    }
}
BENCHMARK(BM_SetIconListAndFirstPaint10000)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRowAndRepaint(benchmark::State &state)
{
    if (!haveIcons(state))
        return;
    ShownGrid shown;
    fillRepeated(shown.list, 10000);
    shown.view.SetIconList(&shown.list);
    shown.grid.Refresh();
    bench::scrollOneRowAndRepaint(state, shown.grid);
}
BENCHMARK(BM_ScrollOneRowAndRepaint)->Unit(benchmark::kMillisecond);

// 50,000 one-image icons bound to the data source.
struct BoundOneImageIcons {
    TQVIconList list;
    TVNIconList2 view;
    BoundOneImageIcons()
    {
        fillOneImage(list, 50000);
        view.SetIconList(&list);
    }
};

void BM_SortByName50000(benchmark::State &state)
{
    if (!haveIcons(state))
        return;
    BoundOneImageIcons icons;
    for (auto _ : state)
        icons.view.Sort(1);
}
BENCHMARK(BM_SortByName50000)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndIndices50000(benchmark::State &state)
{
    if (!haveIcons(state))
        return;
    BoundOneImageIcons icons;
    icons.view.Sort(1);
    for (auto _ : state) {
        icons.view.SelectAll();
        benchmark::DoNotOptimize(icons.view.GetSelectedIndices());
    }
}
BENCHMARK(BM_SelectAllAndIndices50000)->Unit(benchmark::kMillisecond);

void BM_DeleteEverySecond50000(benchmark::State &state)
{
    if (!haveIcons(state))
        return;
    TQVIconList list;
    TVNIconList2 view;
    for (auto _ : state) {
        state.PauseTiming();
        view.SetIconList(nullptr);
        fillOneImage(list, 50000);
        view.SetIconList(&list);
        for (int i = 0; i < view.Count(); i += 2)
            view.SetSelected(i, true);
        state.ResumeTiming();
        view.DeleteSelected(false);
    }
}
BENCHMARK(BM_DeleteEverySecond50000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::librarian
