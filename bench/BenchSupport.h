#pragma once

// What the benchmarks of widgets share: BenchSupport.cpp also holds their main, which puts Qt on the
// offscreen platform (unless QT_QPA_PLATFORM says otherwise) and makes the application object before any
// benchmark runs. Used on the UI thread only.

#include <benchmark/benchmark.h>

class QWidget;

namespace zelicon::bench {

// One iteration: one row down (the next one up again) by the arrow keys, then a synchronous repaint.
void scrollOneRowAndRepaint(benchmark::State &state, QWidget &view);

} // namespace zelicon::bench
