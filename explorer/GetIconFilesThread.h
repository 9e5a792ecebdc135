#pragma once
// TGetIconFilesThread: the file pane's scan worker. It runs ScanIconFiles over one folder on a WorkerJob and
// delivers the rows to the user-interface thread in batches: the first row at once, then a batch whenever
// 64 rows have gathered or 30 ms have passed, then the rest and the end step when the listing is done. Each
// delivery is a queued call carrying the scan's generation, so the receiver drops what an older scan sends;
// it looks for the receiver when it runs, so a pane that has disconnected (closing, or a newer scan) never
// receives anything afterwards, even from a worker stuck on a hung mount.
//
// Made, started, asked to stop and disconnected on the user-interface thread; the counter runs on the
// worker. A retired scan (retire()) goes by itself once its worker has ended, so nothing on the
// user-interface thread waits for it.

#include "core/jobs/WorkerJob.h"
#include "explorer/IconFileScan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelicon::explorer {

// What a scan delivers to; called on the user-interface thread.
class IconFileReceiver {
public:
    virtual ~IconFileReceiver() = default;
    virtual void deliverRows(std::uint64_t generation, std::vector<TIconFileRow> rows) = 0;
    // The listing is done; `listError`: why the folder could not be read (an errno value), 0 when it was.
    virtual void deliverEnd(std::uint64_t generation, int listError) = 0;
};

class TGetIconFilesThread final : public QObject {
public:
    static constexpr std::size_t kBatchRows = 64;
    static constexpr int kBatchMs = 30;

    // The receiver is reached while `context`, a QObject of the user-interface thread, lives and until
    // disconnectReceiver (closing the pane calls it first).
    TGetIconFilesThread(QObject *context, IconFileReceiver *receiver, QString folder, QString filter,
                        std::uint64_t generation, IconCounter counter = countFileIcons);
    ~TGetIconFilesThread() override;

    const QString Folder;  // always ends in "/"
    const QString Filter;
    const std::uint64_t Generation;

    void start();
    void requestStop() { m_job.requestStop(); }
    bool isRunning() const { return m_job.isRunning(); }
    bool isFinished() const { return m_job.isFinished(); }
    // Waits at most `timeoutMs` for the worker to end; whether it has.
    bool wait(int timeoutMs) { return m_job.wait(timeoutMs); }
    // Stops delivering: nothing reaches the receiver after this returns.
    void disconnectReceiver();
    // Asks `scan` to stop and lets it go by itself once its worker has ended (soon after, when it has).
    static void retire(std::unique_ptr<TGetIconFilesThread> scan);

private:
    void run(JobControl &control);  // the scan (Execute)
    // One row found: kept in the batch, which is delivered when due.
    void AddRow(TIconFileRow &&row);
    void flushIfDue();
    void flush();
    void post(std::function<void(IconFileReceiver &)> call);

    QPointer<QObject> m_context;          // user-interface thread only, like the receiver
    IconFileReceiver *m_receiver = nullptr;
    IconCounter m_counter;
    JobControl *m_control = nullptr;      // the worker's, while it runs
    std::vector<TIconFileRow> m_batch;    // the worker's
    QElapsedTimer m_sinceFlush;
    bool m_sentFirst = false;
    bool m_ended = false;                 // the worker has ended and said so
    bool m_retired = false;
    WorkerJob m_job;  // last: it goes first, waiting for the worker that uses the members above
};

} // namespace zelicon::explorer
