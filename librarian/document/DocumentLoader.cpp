#include "DocumentLoader.h"

#include "base/TextUtil.h"
#include "core/jobs/WorkerJob.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/library/uICL.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace zelicon::librarian {

namespace {

// The read by the importer of the file's extension. A library is read here rather than through its
// importer, which keeps no word of a damaged file.
bool importDocument(TIconIO &io, const std::string &path, DocumentRead &read)
{
    if (!io.IclImporter || io.FindImporter(fileExtension(path)) != io.IclImporter)
        return io.ImportFile(*read.icons, path, read.count);
    TQVIcl reader;
    const bool ok = reader.LoadFromFile(path, *read.icons, read.count);
    read.damaged = ok && reader.Damaged;
    return ok;
}

} // namespace

DocumentRead readDocumentFile(const QString &file, const std::string &optionsFile)
{
    DocumentRead read;
    read.file = file;
    read.icons = std::make_unique<TQVIconList>();
    // A registry of its own: the importers keep their last error, and the program's registry is the
    // user-interface thread's.
    TIconIO io;
    io.Init(optionsFile);
    const std::string path = pathToNative(file);
    if (importDocument(io, path, read)) {
        read.ok = true;
        read.notice = QString::fromStdString(io.Notice);
        return read;
    }
    read.icons->Clear();
    read.count = 0;
    read.damaged = false;
    if (io.IlbImporter && io.IlbImporter->Import(*read.icons, path, read.count)) {
        read.ok = true;
        read.legacy = true;
        return read;
    }
    read.icons.reset();
    read.count = 0;
    read.error = TranslateFormatQ("Cannot open this file [%s]", {QFileInfo(file).fileName().toStdString()});
    return read;
}

// One read: its file, its result once the thread has it, and whether the window still wants it.
struct DocumentLoader::Job {
    explicit Job(QString path) : file(std::move(path)) {}
    const QString file;
    std::atomic<bool> dropped = false;
    DocumentRead result;
};

DocumentLoader::DocumentLoader(Reader reader, QObject *parent) : QObject(parent), m_reader(std::move(reader)) {}

DocumentLoader::~DocumentLoader()
{
    cancel();
    m_workers.clear();  // waits for the reads still running
}

void DocumentLoader::start(const QString &file)
{
    cancel();
    auto job = std::make_shared<Job>(file);
    m_current = job;
    auto worker = std::make_unique<WorkerJob>();
    const WorkerJob *const started = worker.get();
    connect(started, &WorkerJob::failed, this, [job](const QString &error) {
        job->result = DocumentRead {};
        job->result.file = job->file;
        job->result.error = error;
    });
    connect(started, &WorkerJob::finished, this, [this, started, job] { finished(started, job); }, Qt::QueuedConnection);
    worker->start([job, reader = m_reader](JobControl &) {
        DocumentRead read = reader(job->file);
        // A dropped read's icons are freed here, not on the user-interface thread.
        if (!job->dropped.load())
            job->result = std::move(read);
    });
    m_workers.push_back(std::move(worker));
}

void DocumentLoader::cancel()
{
    if (m_current)
        m_current->dropped.store(true);
    m_current.reset();
}

QString DocumentLoader::file() const
{
    return m_current ? m_current->file : QString();
}

void DocumentLoader::finished(const WorkerJob *worker, const std::shared_ptr<Job> &job)
{
    std::erase_if(m_workers, [worker](const std::unique_ptr<WorkerJob> &running) { return running.get() == worker; });
    if (job != m_current)
        return;
    m_current.reset();
    emit loaded(job->result);
}

} // namespace zelicon::librarian
