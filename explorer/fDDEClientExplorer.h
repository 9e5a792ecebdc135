#pragma once
// TfrmDDEClientExplorer: one hand-over of paths (several files, or one folder) to Librarian. It keeps the
// name of the old hidden form but is a plain object, never shown: made for each hand-over with the main
// window as its parent, it frees itself once the hand-over has ended.
//
// The conversation runs on a WorkerJob, since opening it may start Librarian and retry for seconds; the
// window stays live meanwhile. What the user is told (paths refused, no Librarian) is shown on the
// user-interface thread. An object freed with its window while the conversation runs waits for the send
// to end and tells nobody.

#include "core/jobs/WorkerJob.h"

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace zelicon::explorer {

class TfrmDDEClientExplorer final : public QObject {
    Q_OBJECT
public:
    explicit TfrmDDEClientExplorer(QWidget *owner);
    ~TfrmDDEClientExplorer() override;

    // Hands `lines` to Librarian: paths that cannot travel as lines are named in a message and left out, the
    // others go as one poke. Returns at once; `finished` follows, then the object frees itself.
    void SendToLibrarian(const QStringList &lines);

    // The hand-over itself, blocking: opens the conversation with Librarian's service (starting
    // `librarianProgram` once when no server answers, then retrying for a bounded time) and pokes the lines
    // as CF_TEXT on "ddeServerItem". False when no server answered or the poke could not be written. Any
    // thread.
    static bool handOver(const std::vector<std::string> &lines, const std::string &librarianProgram);

signals:
    // Whether the lines were sent (false too when none could be).
    void finished(bool sent);

private:
    void finish(bool sent);

    QWidget *m_owner;
    bool m_sent = false;  // the worker's, read once it has ended
    WorkerJob m_job;      // last: it goes first, waiting for the worker that writes m_sent
};

} // namespace zelicon::explorer
