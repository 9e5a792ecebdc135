// Librarian's icon commands on the offscreen platform, in a 10,000-icon library shown at the window's
// initial size (the library benchmark's icons: one 32 x 32 picture of 256 colours each): Copy and Paste of
// 1,000 icons, Cut of 1,000 and Undelete, Eliminate Duplicate Icons, and the names and files of a
// 1,000-icon drag-out. Each command rebuilds the format list and repaints as the window does.

#include "bench/BenchIcons.h"
#include "bench/BenchSupport.h"
#include "librarian/mainwindow/fMain.h"
#include "librarian/views/uImageListView2.h"

#include "core/library/uICL.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace zelicon::librarian {
namespace {

constexpr int kIcons = 10000;
constexpr int kSelected = 1000;

std::unique_ptr<TQVIcon> benchIcon(int i)
{
    auto icon = std::make_unique<TQVIcon>();
    icon->AddImage(bench::seededIconBlock(i));
    icon->SetName("Icon number " + std::to_string(i));
    return icon;
}

// A scratch data folder with two libraries: 10,000 distinct icons, and the same with every tenth icon
// followed by a copy of itself (1,000 duplicates among 11,000 icons).
struct Libraries {
    QTemporaryDir dir;
    std::string plain;
    std::string duplicated;

    Libraries()
    {
        setenv("ZELICON_HOME", dir.path().toLocal8Bit().constData(), 1);
        TQVIconList list;
        TQVIconList withDuplicates;
        for (int i = 0; i < kIcons; ++i) {
            list.Add(benchIcon(i));
            withDuplicates.Add(benchIcon(i));
            if (i % 10 == 0)
                withDuplicates.Add(benchIcon(i));
        }
        plain = dir.filePath("plain.icl").toStdString();
        duplicated = dir.filePath("duplicated.icl").toStdString();
        TQVIcl().SaveToFile(plain, list);
        TQVIcl().SaveToFile(duplicated, withDuplicates);
    }
};

Libraries &libraries()
{
    static Libraries made;
    return made;
}

// The window over a library, at its initial size, answering its questions with their defaults.
struct Window {
    bench::SilentDialogs dialogs;
    ScopedDialogHook hook{dialogs};
    TfrmMain window;

    explicit Window(const std::string &library)
    {
        window.resize(779, 465);
        window.show();
        window.OpenFile(QString::fromStdString(library));
        bench::processEventsUntil([this] { return !window.IsLoading(); });
        QApplication::processEvents();
    }
    ~Window()
    {
        window.Library().SetModified(false);
        window.close();
    }
    // Selects the entries First..First+Count-1.
    void select(int first, int count = kSelected)
    {
        window.MainModel().ClearSelection();
        for (int i = first; i < first + count; ++i)
            window.MainModel().SetSelected(i, true);
    }
};

void BM_CopyPaste1000Of10000(benchmark::State &state)
{
    Window w(libraries().plain);
    for (auto _ : state) {
        state.PauseTiming();
        w.select(0);
        state.ResumeTiming();
        w.window.atIcon_CopyExecute();
        w.window.atIcon_PasteExecute();
        w.window.ui().View->repaint();
        state.PauseTiming();
        w.select(kIcons);
        w.window.MainModel().DeleteSelected(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyPaste1000Of10000)->Unit(benchmark::kMillisecond);

void BM_Cut1000Undelete10000(benchmark::State &state)
{
    Window w(libraries().plain);
    for (auto _ : state) {
        state.PauseTiming();
        w.select(0);
        state.ResumeTiming();
        w.window.atIcon_CutExecute();
        w.window.atIcon_UndeleteExecute();
        w.window.ui().View->repaint();
    }
}
BENCHMARK(BM_Cut1000Undelete10000)->Unit(benchmark::kMillisecond);

void BM_EliminateDuplicates11000(benchmark::State &state)
{
    Window w(libraries().duplicated);
    for (auto _ : state) {
        state.PauseTiming();
        w.window.Library().Clear();
        w.window.MainModel().ClearItems();
        for (int i = 0; i < kIcons; ++i) {
            w.window.Library().Add(benchIcon(i));
            if (i % 10 == 0)
                w.window.Library().Add(benchIcon(i));
        }
        w.window.MainModel().Sort(0);
        state.ResumeTiming();
        w.window.atTool_CleanExecute(false);
        w.window.ui().View->repaint();
    }
}
BENCHMARK(BM_EliminateDuplicates11000)->Unit(benchmark::kMillisecond);

void BM_DragOutNamesAndFiles1000(benchmark::State &state)
{
    Window w(libraries().plain);
    w.select(0);
    for (auto _ : state) {
        QStringList files;
        w.window.ViewGenerateTempFiles(files);
        w.window.ViewCopyTempFiles(files);
        state.PauseTiming();
        w.window.DeleteTempFiles(files);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragOutNamesAndFiles1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::librarian
