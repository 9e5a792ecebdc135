#pragma once
// Reading the main window's document files away from the user-interface thread, so that the window stays
// live while a big library loads.
//
// readDocumentFile is the read itself. It works with a format registry and a library reader of its own and
// touches no live icon list or widget, so any thread may run it.
//
// DocumentLoader runs reads for the user-interface thread, one that counts at a time: start() begins a
// read on a worker of its own and drops a read still running, whose worker then ends by itself and frees
// what it read. The result of the read that counts is handed on by `loaded` on the user-interface thread;
// a reader that throws gives a failed read with the exception's text. Destroying the loader waits for the
// reads still running. Created and used on the user-interface thread.

#include "core/icon/uIconList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {


// What one read of a document file gave.
struct DocumentRead {
    QString file;
    std::unique_ptr<TQVIconList> icons; // the icons read; null after a failure
    int count = 0;
    bool ok = false;
    bool legacy = false;  // read by the legacy library reader
    bool damaged = false; // a library of which some icons could not be read; the icons that read are here
    QString notice;       // what the importer says of images it left out, when it left some out
    QString error;        // the message of a failure
};

// Reads `file` as Librarian opens documents: by the importer of its extension (a library through the
// library reader), else as a legacy library; "Cannot open this file [name]" when neither takes it.
// `optionsFile` is the registry's options file.
DocumentRead readDocumentFile(const QString &file, const std::string &optionsFile);

class DocumentLoader final : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<DocumentRead(const QString &file)>;

    explicit DocumentLoader(Reader reader, QObject *parent = nullptr);
    ~DocumentLoader() override;
    DocumentLoader(const DocumentLoader &) = delete;
    DocumentLoader &operator=(const DocumentLoader &) = delete;

    // Starts reading `file`, dropping the read that ran.
    void start(const QString &file);
    // Drops the read that runs; `loaded` does not tell it.
    void cancel();
    bool isLoading() const { return m_current != nullptr; }
    // The file of the read that runs; empty when none runs.
    QString file() const;

signals:
    // The result of each read that was not dropped, on the user-interface thread. Connect directly: the
    // read is lent to the slot, which may move what it holds out of it.
    void loaded(zelicon::librarian::DocumentRead &read);

private:
    struct Job;
    void finished(const WorkerJob *worker, const std::shared_ptr<Job> &job);

    Reader m_reader;
    std::shared_ptr<Job> m_current;
    std::vector<std::unique_ptr<WorkerJob>> m_workers; // until their finish is handled
};

} // namespace zelicon::librarian
