#include "DocumentImporter.h"

#include "core/formats/uIconIO.h"
#include "core/jobs/WorkerJob.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <atomic>

namespace zelicon::librarian {

ImportRead readImportFiles(const QStringList &files, const std::string &optionsFile)
{
    ImportRead read;
    read.files = files;
    read.icons = std::make_unique<TQVIconList>();
    // A registry of its own: the importers keep their last error, and the program's registry is the
    // user-interface thread's.
    TIconIO io;
    io.Init(optionsFile);
    int added = 0;
    read.ok = io.ImportFiles(*read.icons, pathsToNative(files), added);
    if (!read.ok) {
        read.icons.reset();
        read.error = QString::fromStdString(io.LastError);
    }
    return read;
}

// One import: its files, its result once the thread has it, and whether the window still wants it.
struct DocumentImporter::Job {
    explicit Job(QStringList names) : files(std::move(names)) {}
    const QStringList files;
    std::atomic<bool> dropped = false;
    ImportRead result;
};

DocumentImporter::DocumentImporter(Reader reader, QObject *parent) : QObject(parent), m_reader(std::move(reader)) {}

DocumentImporter::~DocumentImporter()
{
    cancel();
    m_workers.clear(); // waits for the import still running
}

void DocumentImporter::start(const QStringList &files)
{
    m_waiting.push_back(files);
    if (!m_current)
        startNext();
}

void DocumentImporter::startNext()
{
    if (m_waiting.empty())
        return;
    auto job = std::make_shared<Job>(m_waiting.front());
    m_waiting.pop_front();
    m_current = job;
    auto worker = std::make_unique<WorkerJob>();
    const WorkerJob *const started = worker.get();
    connect(started, &WorkerJob::failed, this, [job](const QString &error) {
        job->result = ImportRead {};
        job->result.files = job->files;
        job->result.error = error;
    });
    connect(started, &WorkerJob::finished, this, [this, started, job] { finished(started, job); }, Qt::QueuedConnection);
    worker->start([job, reader = m_reader](JobControl &) {
        ImportRead read = reader(job->files);
        // A dropped import's icons are freed here, not on the user-interface thread.
        if (!job->dropped.load())
            job->result = std::move(read);
    });
    m_workers.push_back(std::move(worker));
}

void DocumentImporter::cancel()
{
    m_waiting.clear();
    if (m_current)
        m_current->dropped.store(true);
    m_current.reset();
}

void DocumentImporter::finished(const WorkerJob *worker, const std::shared_ptr<Job> &job)
{
    std::erase_if(m_workers, [worker](const std::unique_ptr<WorkerJob> &running) { return running.get() == worker; });
    if (job != m_current)
        return;
    m_current.reset();
    emit imported(job->result);
    // The slot may have asked for more, or dropped everything; the next begins unless one already has.
    if (!m_current)
        startNext();
}

} // namespace zelicon::librarian
