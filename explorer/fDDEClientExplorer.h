#pragma once
// TfrmDDEClientExplorer: one hand-over of paths (several files, or one folder) to Librarian. It keeps the
// name of the old hidden form but is a plain object, never shown: made for each hand-over with the main
// window as its parent, it frees itself once the hand-over has ended.
//
// The conversation runs on a worker thread, since opening it may start Librarian and retry for seconds;
// the window stays live meanwhile. What the user is told (paths refused, no Librarian) is shown on the
// user-interface thread. A worker outliving its object (the window closed meanwhile) finishes its send
// and tells nobody.

#include <QObject>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace zelicon::explorer {

class TfrmDDEClientExplorer final : public QObject {
    Q_OBJECT
public:
    explicit TfrmDDEClientExplorer(QWidget *owner);
    ~TfrmDDEClientExplorer() override;

    // Hands `lines` to Librarian: paths holding a line break are named in a message and left out, the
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

    struct Job;
    std::shared_ptr<Job> m_job;
    QWidget *m_owner;
};

} // namespace zelicon::explorer
