#pragma once
// PacedTakeOver: brings what a worker leaves in a mailbox of its own to the owner's thread at a pace the
// user can read. The worker calls wake() after each addition; the owner's take-over then runs on the
// owner's thread, at most once per interval, and always once after the last wake(), so nothing added is
// left behind. A wake() while a take-over is already due adds nothing. flush() takes over at once (the
// work has ended).
//
// Lives on the owner's thread and must outlive the worker that wakes it (own it before the WorkerJob).
// wake() is for any thread; flush() for the owner's.

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>

namespace zelicon {

class PacedTakeOver final : public QObject {
public:
    PacedTakeOver(int intervalMs, std::function<void()> takeOver, QObject *parent = nullptr);

    void wake();
    void flush();

private:
    void due();

    const int m_intervalMs;
    const std::function<void()> m_takeOver;
    std::atomic<bool> m_woken{false};
    QElapsedTimer m_sinceLast;
};

} // namespace zelicon
