#include "explorer/GetIconFilesThread.h"

#include "platform/NativePath.h"

#include <QMetaObject>

namespace zelicon {

namespace {
QString withSlash(QString folder) { return folder.endsWith('/') ? folder : folder + QLatin1Char('/'); }
} // namespace

TGetIconFilesThread::TGetIconFilesThread(QObject *context, IconFileReceiver *receiver, QString folder, QString filter,
                                         std::uint64_t generation, IconCounter counter)
    : Folder(withSlash(std::move(folder))), Filter(std::move(filter)), Generation(generation),
      m_mailbox(std::make_shared<Mailbox>()), m_counter(std::move(counter))
{
    m_mailbox->context = context;
    m_mailbox->receiver = receiver;
}

TGetIconFilesThread::~TGetIconFilesThread()
{
    requestStop();
    wait();
}

void TGetIconFilesThread::disconnectReceiver()
{
    const std::lock_guard<std::mutex> guard(m_mailbox->lock);
    m_mailbox->context = nullptr;
    m_mailbox->receiver = nullptr;
}

void TGetIconFilesThread::retire()
{
    requestStop();
    disconnectReceiver();
    if (isFinished()) {
        delete this;
        return;
    }
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // A thread that ended before the connection was made would never say so again.
    if (isFinished())
        deleteLater();
}

void TGetIconFilesThread::run()
{
    m_sinceFlush.start();
    const auto count = [this](const std::string &path) {
        flushIfDue();  // rows found before a slow count are not held back by it
        return m_counter(path);
    };
    const bool scanned = ScanIconFiles(pathToNative(Folder), Filter.toStdString(), m_stop, count,
                                       [this](TIconFileRow &&row) { AddRow(std::move(row)); });
    if (!scanned)
        return;  // no folder or no filter: no rows and no end step
    flush();
    const std::uint64_t generation = Generation;
    post([generation](IconFileReceiver &receiver) { receiver.deliverEnd(generation); });
}

void TGetIconFilesThread::AddRow(TIconFileRow &&row)
{
    m_batch.push_back(std::move(row));
    if (!m_sentFirst || m_batch.size() >= kBatchRows) {
        m_sentFirst = true;
        flush();
        return;
    }
    flushIfDue();
}

void TGetIconFilesThread::flushIfDue()
{
    if (!m_batch.empty() && m_sinceFlush.elapsed() >= kBatchMs)
        flush();
}

void TGetIconFilesThread::flush()
{
    m_sinceFlush.restart();
    if (m_batch.empty())
        return;
    auto rows = std::make_shared<std::vector<TIconFileRow>>(std::move(m_batch));
    m_batch.clear();
    const std::uint64_t generation = Generation;
    post([generation, rows](IconFileReceiver &receiver) { receiver.deliverRows(generation, std::move(*rows)); });
}

void TGetIconFilesThread::post(std::function<void(IconFileReceiver &)> call)
{
    const std::lock_guard<std::mutex> guard(m_mailbox->lock);
    QObject *context = m_mailbox->context;
    if (!context || !m_mailbox->receiver)
        return;
    // The call looks at the mailbox again when it runs: the receiver may have been disconnected meanwhile.
    QMetaObject::invokeMethod(
        context,
        [mailbox = m_mailbox, call = std::move(call)] {
            IconFileReceiver *receiver = nullptr;
            {
                const std::lock_guard<std::mutex> guard(mailbox->lock);
                receiver = mailbox->receiver;
            }
            if (receiver)
                call(*receiver);
        },
        Qt::QueuedConnection);
}

} // namespace zelicon
