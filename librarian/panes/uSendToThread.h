#pragma once
// Sending a library file to one target on a worker thread, and the order in which the Libraries pane's
// sends run.
//
// TSendToThread runs one send on a WorkerJob it owns: it makes the target its kind names, sends, keeps the
// target's error text and ends. A send may last long (xdg-email can wait until the mail window closes), so
// it runs beside the user interface; the folder target's overwrite question is asked on the owner's thread
// while the worker waits. Destroying it answers an open question Cancel and waits for the send.
//
// SendToQueue is what the pane holds: it runs one send at a time, so a send asked for while another runs
// starts when that one ends, and the user interface thread never waits for a send. When it goes, a question
// still open is answered Cancel, waiting sends are dropped and the running one is waited for. UI thread.

#include "core/jobs/WorkerJob.h"
#include "librarian/panes/uSendTo.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

namespace zelicon::librarian {

// The target a kind names, compared exactly: "email", "desktop", "mydoc"; any other (the pane sends
// "release") is the mail to the maker. `ask` serves the folder targets.
std::unique_ptr<TSendTo> createSendToTarget(const QString &Kind, QuestionAsker ask);

class TSendToThread final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TSendToThread() override;

    // Called before the send starts: questions are asked on `Owner`'s thread, through the dialog hook.
    void Setup(const QString &Kind, const QString &FileName, const QString &LibraryName, QObject *Owner);
    // Starts the send on the worker; once only.
    void start();
    // The worker's body: make the target, send, keep its error text.
    void Execute();
    // Answers an open question Cancel, and every later one at once. Any thread.
    void cancelQuestions();

    const QString &Kind() const { return m_kind; }
    const QString &FileName() const { return m_fileName; }
    // Read once the send has finished: empty after a successful send.
    const QString &ErrorText() const { return m_errorText; }

signals:
    // The send has ended; sent on the owner's thread.
    void finished();

private:
    struct PendingAnswer;
    DialogButton askOnOwnerThread(const QString &question);

    QString m_kind;
    QString m_fileName;
    QString m_libraryName;
    QPointer<QObject> m_owner;
    QString m_errorText;

    std::mutex m_mutex;  // guards the two below, shared with cancelQuestions
    bool m_questionsCancelled = false;
    std::shared_ptr<PendingAnswer> m_pending;
    WorkerJob m_job;  // last: it goes first, waiting for the send that uses the members above
};

class SendToQueue final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SendToQueue() override;

    // Sends the library file `FileName` to the target `Kind` names, now or when the running send ends.
    void send(const QString &Kind, const QString &FileName);
    bool isBusy() const { return m_thread != nullptr; }

signals:
    void sendStarted(const QString &kind, const QString &fileName);
    // `errorText` is empty after a successful send; the pane shows it otherwise.
    void sendFinished(const QString &kind, const QString &fileName, const QString &errorText);

private:
    struct Request {
        QString kind;
        QString fileName;
    };
    void startNext();
    void threadFinished();

    std::deque<Request> m_waiting;
    std::unique_ptr<TSendToThread> m_thread;
};

} // namespace zelicon::librarian
