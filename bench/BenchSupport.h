#pragma once

// What the benchmarks of widgets share: BenchSupport.cpp also holds their main, which puts Qt on the
// offscreen platform (unless QT_QPA_PLATFORM says otherwise) and makes the application object before any
// benchmark runs. Used on the UI thread only.

#include "core/ui/DialogHook.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zelicon::bench {

// A dialog hook that answers every box with its default button and cancels every other dialog, so that
// a window under measurement never waits for a person.
class SilentDialogs final : public DialogHook {
public:
    DialogButton message(QWidget *, const MessageRequest &request) override { return request.defaultButton; }
    FileAnswer chooseFiles(QWidget *, const FileRequest &) override { return {}; }
    std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QColor> chooseColour(QWidget *, const QString &, const QColor &) override { return {}; }
    std::optional<QString> askText(QWidget *, const TextRequest &) override { return {}; }
};

// Writes "Language/bench.lan" into `programFolder`: each of `keys` translated to itself in brackets, and
// 2,000 other texts of the product, so a window's ApplyLanguage looks up a full-sized language file.
void writeBenchLanguage(const std::string &programFolder, const std::vector<std::string> &keys);

// Serves the event loop until `done` answers true (work a window handed to a worker, such as a read).
void processEventsUntil(const std::function<bool()> &done);

// The process's resident memory now, in MiB (VmRSS of /proc/self/status); 0 when it cannot be read.
double residentMiB();

// One iteration: one row down (the next one up again) by the arrow keys, then a synchronous repaint.
void scrollOneRowAndRepaint(benchmark::State &state, QWidget &view);

} // namespace zelicon::bench
