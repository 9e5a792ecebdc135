#pragma once
// fanOut: one reader's work split over a few threads that it joins before it returns. The calling thread
// is one of them; the others are started for the call and end with it. Each index of [0, count) is taken
// once, by whichever thread is free next, so that a thread slowed down by others on its core does not hold
// the rest up.
//
// The task touches only what the reader made, each index its own slot; it checks the reader's stop flag
// itself. An exception that leaves a task stops the other threads from taking further indices and is
// thrown again on the calling thread once every thread has ended. Any thread may call fanOut.

#include <atomic>
#include <cstddef>
#include <functional>

namespace zelicon {

// The cores this process may run on: its affinity mask, as a container or `taskset` leaves it; at least 1.
unsigned availableCores();

namespace detail {
// Runs `worker` on `threads` threads at once (this one among them), returns once all have returned, and
// throws again the first exception one of them threw. Fewer threads run when the system has no more.
void runOnThreads(std::size_t threads, const std::function<void()> &worker);
} // namespace detail

// Calls task(kept, index) for every index in [0, count) on up to `threads` threads; each thread makes its
// own `kept` (a read buffer, a batched flush) before its first index and lets it go on its own thread after
// its last.
template <class PerThread, class Task>
void fanOut(std::size_t count, std::size_t threads, Task &&task)
{
    if (count == 0)
        return;
    std::atomic<std::size_t> next{0};
    detail::runOnThreads(threads < count ? threads : count, [&] {
        PerThread kept{};
        for (std::size_t index = next++; index < count; index = next++) {
            try {
                task(kept, index);
            } catch (...) {
                next = count;  // the other threads take nothing more
                throw;
            }
        }
    });
}

// Calls task(index) for every index in [0, count) on up to `threads` threads.
template <class Task>
void fanOut(std::size_t count, std::size_t threads, Task &&task)
{
    struct Nothing {};
    fanOut<Nothing>(count, threads, [&task](Nothing &, std::size_t index) { task(index); });
}

} // namespace zelicon
