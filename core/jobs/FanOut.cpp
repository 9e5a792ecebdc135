#include "core/jobs/FanOut.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


namespace zelicon {

unsigned availableCores()
{
    // Qt counts the process's affinity mask, as the ordered pool's default does.
    return static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
}

namespace detail {

void runOnThreads(std::size_t threads, const std::function<void()> &worker)
{
    std::mutex mutex;
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            worker();
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(guarded);
        } catch (const std::system_error &) {
            break;  // the threads there are share the work
        }
    }
    guarded();
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace detail

} // namespace zelicon
