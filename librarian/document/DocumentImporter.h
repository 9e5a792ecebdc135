#pragma once
// Adding the icons of files dropped on or handed to the main window, away from the user-interface thread:
// a picture from outside can take seconds to decode, and the window answers meanwhile.
//
// readImportFiles is the read itself. It reads the files by the importers of their extensions with a
// format registry of its own, into a fresh icon list that no window sees, so any thread may run it.
//
// DocumentImporter runs imports for the user-interface thread one after another, in the order they were
// asked for, each on a worker of its own, and hands each result on by `imported` in that order; a reader
// that throws gives a failed import with the exception's text. cancel() drops every import asked for; the
// worker of one still running then ends by itself and frees what it read. Destroying the importer waits
// for the import still running. Created and used on the user-interface thread.

#include "core/icon/uIconList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {

// What one import of files gave.
struct ImportRead {
    QStringList files;
    std::unique_ptr<TQVIconList> icons; // the icons read, in file order; null after a failure
    bool ok = false;
    QString error; // the message of a failure
};

// Reads `files` one after another into one list, as the registry's ImportFiles does: a file that cannot be
// read is left out without a word. `optionsFile` is the registry's options file.
ImportRead readImportFiles(const QStringList &files, const std::string &optionsFile);

class DocumentImporter final : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<ImportRead(const QStringList &files)>;

    explicit DocumentImporter(Reader reader, QObject *parent = nullptr);
    ~DocumentImporter() override;
    DocumentImporter(const DocumentImporter &) = delete;
    DocumentImporter &operator=(const DocumentImporter &) = delete;

    // Asks for `files` to be read; the read begins once those asked for before have been handed on.
    void start(const QStringList &files);
    // Drops every import asked for; `imported` tells none of them.
    void cancel();
    // An import has been asked for and not handed on yet.
    bool isImporting() const { return m_current != nullptr || !m_waiting.empty(); }

signals:
    // Each import that was not dropped, in the order they were asked for, on the user-interface thread.
    // Connect directly: the read is lent to the slot, which may move what it holds out of it.
    void imported(zelicon::librarian::ImportRead &read);

private:
    struct Job;
    void startNext();
    void finished(const WorkerJob *worker, const std::shared_ptr<Job> &job);

    Reader m_reader;
    std::deque<QStringList> m_waiting;
    std::shared_ptr<Job> m_current;
    std::vector<std::unique_ptr<WorkerJob>> m_workers; // until their finish is handled
};

} // namespace zelicon::librarian
