// Explorer's main window on the offscreen platform: the window built (the file pane, the folder tree's
// model reading "/", the settings with a full folder history, texts from a full language file) up to its
// first paint.

#include "explorer/ExplorerRules.h"
#include "explorer/fMain.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace zelicon {
namespace {

// A scratch data folder and a program folder whose language file translates every text of the window,
// padded with further strings to the size of a whole product's language file (some 2,000 lines).
struct Folders {
    QTemporaryDir data;
    QTemporaryDir program;

    Folders()
    {
        setenv("ZELICON_HOME", data.path().toLocal8Bit().constData(), 1);
        std::filesystem::create_directories(program.filePath("Language").toStdString());
        std::string text = "[General]\nLanguageName=Bench\n[Strings]\n";
        for (const TfrmMain::ActionRow &row : TfrmMain::actionRows()) {
            for (const char *key : {row.caption, row.hint})
                if (key && *key)
                    text += std::string(key) + "=[" + key + "]\n";
        }
        for (const FilterEntry &entry : filterEntries())
            text += std::string(entry.text) + "=[" + entry.text + "]\n";
        for (const char *key : {"&File", "&View", "&Tools", "&Help", "Arrange Icons by", "Folders", "Files",
                                "For Help, press F1", "Go to", "File Name", "File Type", "Icons"})
            text += std::string(key) + "=[" + key + "]\n";
        for (int i = 0; i < 2000; ++i)
            text += "Some other text of the product, number " + std::to_string(i) + "=Ein anderer Text " + std::to_string(i) + "\n";
        QFile file(program.filePath("Language/bench.lan"));
        file.open(QIODevice::WriteOnly);
        file.write(text.data(), static_cast<qint64>(text.size()));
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
} // namespace zelicon
