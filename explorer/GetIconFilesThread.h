#pragma once
// TGetIconFilesThread: the file pane's scan worker. It runs ScanIconFiles over one folder and hands the rows
// to the user-interface thread in batches: the first row at once, then a batch whenever 64 rows have
// gathered or 30 ms have passed, then the rest and the end step when the listing is done. Each hand-over is
// a queued call to the receiver carrying the scan's generation, so the receiver drops what an older scan
// sends; the receiver is reached through a shared mailbox, so a pane that goes while its worker is stuck on
// a hung mount never receives anything afterwards.
//
// The thread is made and asked to stop on the user-interface thread; the counter runs on the worker. A
// retired worker deletes itself when it ends (retire()), so nothing on the user-interface thread waits
// for it.

#include "explorer/IconFileScan.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zelicon {

// What a scan delivers to; called on the user-interface thread.
class IconFileReceiver {
public:
    virtual ~IconFileReceiver() = default;
    virtual void deliverRows(std::uint64_t generation, std::vector<TIconFileRow> rows) = 0;
    virtual void deliverEnd(std::uint64_t generation) = 0;
};

class TGetIconFilesThread final : public QThread {
public:
    static constexpr std::size_t kBatchRows = 64;
    static constexpr int kBatchMs = 30;

    // The receiver is reached through `context`, a QObject living on the user-interface thread that
    // outlives the receiver's interest (closing the pane calls disconnectReceiver first).
    TGetIconFilesThread(QObject *context, IconFileReceiver *receiver, QString folder, QString filter,
                        std::uint64_t generation, IconCounter counter = countFileIcons);
    ~TGetIconFilesThread() override;

    const QString Folder;  // always ends in "/"
    const QString Filter;
    const std::uint64_t Generation;

    void requestStop() { m_stop.store(true); }
    // Stops delivering: nothing reaches the receiver after this returns.
    void disconnectReceiver();
    // Asks to stop and lets the thread delete itself once it ends (at once when it has ended). The caller
    // gives the object up.
    void retire();

protected:
    void run() override;  // the scan (Execute)

private:
    // One row found: kept in the batch, which is handed over when due.
    void AddRow(TIconFileRow &&row);
    void flushIfDue();
    void flush();
    void post(std::function<void(IconFileReceiver &)> call);

    struct Mailbox {
        std::mutex lock;
        QObject *context = nullptr;  // cleared under the lock before it goes
        IconFileReceiver *receiver = nullptr;
    };
    std::shared_ptr<Mailbox> m_mailbox;
    IconCounter m_counter;
    std::atomic<bool> m_stop{false};
    std::vector<TIconFileRow> m_batch;
    QElapsedTimer m_sinceFlush;
    bool m_sentFirst = false;
};

} // namespace zelicon
