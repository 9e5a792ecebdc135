// Explorer's main window on the offscreen platform: the window built (the file pane, the folder tree's
// model reading "/", the settings with a full folder history, texts from a full language file) up to its
// first paint.

#include "bench/BenchSupport.h"
#include "explorer/ExplorerRules.h"
#include "explorer/fMain.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace zelicon::explorer {
namespace {

// A scratch data folder and a program folder whose language file translates every text of the window,
// padded with further strings to the size of a whole product's language file (some 2,000 lines).
struct Folders {
    QTemporaryDir data;
    QTemporaryDir program;

    Folders()
    {
        setenv("ZELICON_HOME", data.path().toLocal8Bit().constData(), 1);
        std::vector<std::string> keys;
        for (const ActionRow<TfrmMainWidgets> &row : TfrmMain::actionRows()) {
            for (const char *key : {row.caption, row.hint})
                if (key && *key)
                    keys.emplace_back(key);
        }
        for (const FilterEntry &entry : filterEntries())
            keys.emplace_back(entry.text);
        for (const char *key : {"&File", "&View", "&Tools", "&Help", "Arrange Icons by", "Folders", "Files",
                                "For Help, press F1", "Go to", "File Name", "File Type", "Icons"})
            keys.emplace_back(key);
        bench::writeBenchLanguage(program.path().toStdString(), keys);
    }
};

void BM_WindowBuiltThroughFirstPaint(benchmark::State &state)
{
    Folders folders;
    AppPaths::setProgramFolderForTesting(folders.program.path().toStdString());
    Config().SetString("General", "Language", "bench.lan");
    for (int n = 1; n <= 10; ++n)
        Config().SetString("FileForm", "HistFolder" + std::to_string(n), "/usr/share/folder" + std::to_string(n));
    for (auto _ : state) {
        auto window = std::make_unique<TfrmMain>();
        window->show();
        window->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    Config().SetString("General", "Language", "");
    AppPaths::setProgramFolderForTesting({});
}
BENCHMARK(BM_WindowBuiltThroughFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zelicon::explorer
