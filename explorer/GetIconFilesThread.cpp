/*
 * Runs one folder scan on a worker and passes its rows on in batches. start launches run,
 * ScanIconFiles calls back into AddRow for a found row, and flush moves the gathered rows into a
 * call that post queues. The batch and its timer are used on the worker, the receiver pointers
 * inside the queued calls, so neither group needs a lock. A scan no longer wanted goes to retire,
 * which gives up ownership.
 */
#include "explorer/GetIconFilesThread.h"

#include "platform/NativePath.h"

namespace zelicon::explorer {

namespace {
QString withSlash(QString folder) { return folder.endsWith('/') ? folder : folder + QLatin1Char('/'); }
} // namespace

TGetIconFilesThread::TGetIconFilesThread(QObject *context, IconFileReceiver *receiver, QString folder, QString filter,
                                         std::uint64_t generation, IconCounter counter)
    : Folder(withSlash(std::move(folder))), Filter(std::move(filter)), Generation(generation), m_context(context),
      m_receiver(receiver), m_counter(std::move(counter))
{
    // The worker's end and retire can come in either order, and whichever comes second deletes the
    // object: this handler when the scan was retired first, retire itself when m_ended is already
    // set.
    connect(&m_job, &WorkerJob::finished, this, [this] {
        m_ended = true;
        if (m_retired)
            deleteLater();
    });
}

TGetIconFilesThread::~TGetIconFilesThread() = default;

void TGetIconFilesThread::start()
{
    m_job.start([this](JobControl &control) { run(control); });
}

void TGetIconFilesThread::disconnectReceiver()
{
    m_context = nullptr;
    m_receiver = nullptr;
}

void TGetIconFilesThread::retire(std::unique_ptr<TGetIconFilesThread> scan)
{
    scan->requestStop();
    scan->disconnectReceiver();
    scan->m_retired = true;
    // From here the event loop owns it: it goes once its worker has said it ended.
    TGetIconFilesThread *const retired = scan.release();
    // A job that was never started will not report an end, so the handler in the constructor could
    // not delete this object.
    if (retired->m_ended || !retired->m_job.isStarted())
        retired->deleteLater();
}

void TGetIconFilesThread::run(JobControl &control)
{
    m_control = &control;
    // Started before the scan because both the counter and AddRow read the elapsed time.
    m_sinceFlush.start();
    const auto count = [this](const std::string &path) {
        flushIfDue();  // rows found before a slow count are not held back by it
        return m_counter(path);
    };
    const ScanResult result = ScanIconFiles(pathToNative(Folder), Filter.toStdString(), control.stopFlag(), count,
                                            [this](TIconFileRow &&row) { AddRow(std::move(row)); });
    if (!result.scanned)
        return;  // no folder or no filter: no rows and no end step
    // Sends the remaining rows ahead of the end step. A stopped scan comes through here too, since
    // its result still counts as scanned.
    flush();
    const std::uint64_t generation = Generation;
    const int listError = result.listError;
    post([generation, listError](IconFileReceiver &receiver) { receiver.deliverEnd(generation, listError); });
}

void TGetIconFilesThread::AddRow(TIconFileRow &&row)
{
    m_batch.push_back(std::move(row));
    // The first row goes out alone. If 70 rows are found within the time limit, they leave as 1,
    // 64 and 5.
    if (!m_sentFirst || m_batch.size() >= kBatchRows) {
        m_sentFirst = true;
        flush();
        return;
    }
    flushIfDue();
}

void TGetIconFilesThread::flushIfDue()
{
    // Time is checked only when a row arrives or a count begins; no timer event sends a waiting
    // batch.
    if (!m_batch.empty() && m_sinceFlush.elapsed() >= kBatchMs)
        flush();
}

void TGetIconFilesThread::flush()
{
    m_sinceFlush.restart();
    if (m_batch.empty())
        return;
    // Shared, because std::function needs a callable it can copy; copying the pointer does not
    // copy the rows.
    auto rows = std::make_shared<std::vector<TIconFileRow>>(std::move(m_batch));
    m_batch.clear();
    const std::uint64_t generation = Generation;
    // The rows are moved out, so this call can deliver them only once.
    post([generation, rows](IconFileReceiver &receiver) { receiver.deliverRows(generation, std::move(*rows)); });
}

void TGetIconFilesThread::post(std::function<void(IconFileReceiver &)> call)
{
    // The call looks for the receiver when it runs: it may have been disconnected meanwhile.
    m_control->post([this, call = std::move(call)] {
        if (m_context && m_receiver)
            call(*m_receiver);
    });
}

} // namespace zelicon::explorer
