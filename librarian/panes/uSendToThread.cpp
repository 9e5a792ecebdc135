/*
 * Runs sends one at a time on a worker and lets that worker ask its questions on the owner's
 * thread. A request goes from the queue through startNext to a TSendToThread, whose Execute does
 * the send; its finished signal comes back to threadFinished, which reports the result and starts
 * the next. A question goes the other way: the worker posts it to the owner and blocks on a
 * PendingAnswer that both threads share.
 */
#include "librarian/panes/uSendToThread.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <condition_variable>
#include <optional>

namespace zelicon::librarian {

std::unique_ptr<TSendTo> createSendToTarget(const QString &Kind, QuestionAsker ask)
{
    if (Kind == QLatin1String("email"))
        return std::make_unique<TSendTo_Email>();
    if (Kind == QLatin1String("desktop"))
        return std::make_unique<TSendTo_DesktopShortcut>();
    if (Kind == QLatin1String("mydoc"))
        return std::make_unique<TSendTo_MyDocument>(std::move(ask));
    return std::make_unique<TSendTo_Glyphscout>();
}

// One question's answer, given once: by the user on the owner's thread, or Cancel at shutdown.
struct TSendToThread::PendingAnswer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<DialogButton> answer;

    bool isGiven()
    {
        std::lock_guard lock(mutex);
        return answer.has_value();
    }
    void give(DialogButton button)
    {
        {
            std::lock_guard lock(mutex);
            // The first answer stands: a button clicked after shutdown has given Cancel changes
            // nothing.
            if (answer)
                return;
            answer = button;
        }
        given.notify_all();
    }
    DialogButton wait()
    {
        std::unique_lock lock(mutex);
        // The condition covers an answer given before the wait began, and wake-ups without one.
        given.wait(lock, [this] { return answer.has_value(); });
        return *answer;
    }
};

TSendToThread::~TSendToThread()
{
    // Must come before the wait: a worker blocked on a question would never end while the owner's
    // thread is blocked here.
    cancelQuestions();
    m_job.wait();
}

void TSendToThread::Setup(const QString &Kind, const QString &FileName, const QString &LibraryName, QObject *Owner)
{
    m_kind = Kind;
    m_fileName = FileName;
    m_libraryName = LibraryName;
    m_owner = Owner;
}

void TSendToThread::start()
{
    if (m_job.isStarted())
        return;
    // A send that throws ends as a failed one.
    connect(&m_job, &WorkerJob::failed, this, [this](const QString &error) { m_errorText = error; });
    connect(&m_job, &WorkerJob::finished, this, &TSendToThread::finished);
    // Started after both connections are made, so even a very short send cannot end unheard.
    m_job.start([this](JobControl &) { Execute(); });
}

void TSendToThread::Execute()
{
    const std::unique_ptr<TSendTo> target =
        createSendToTarget(m_kind, [this](const QString &question) { return askOnOwnerThread(question); });
    if (!target->Send(m_fileName, m_libraryName))
        m_errorText = target->ErrorText();
}

void TSendToThread::cancelQuestions()
{
    std::lock_guard lock(m_mutex);
    m_questionsCancelled = true;
    if (m_pending)
        m_pending->give(DialogButton::Cancel);
}

DialogButton TSendToThread::askOnOwnerThread(const QString &question)
{
    const auto pending = std::make_shared<PendingAnswer>();
    {
        std::lock_guard lock(m_mutex);
        // Checked under the lock that cancelQuestions takes, so either the flag is seen here or
        // the pending question is seen there.
        if (m_questionsCancelled || m_owner.isNull())
            return DialogButton::Cancel;
        m_pending = pending;
        // The call holds the shared answer and not this object, so it may run late; it then finds
        // Cancel given and shows no dialog.
        QMetaObject::invokeMethod(m_owner.data(), [pending, question] {
            if (!pending->isGiven())
                pending->give(askYesNoCancel(question));
        }, Qt::QueuedConnection);
    }
    const DialogButton answer = pending->wait();
    std::lock_guard lock(m_mutex);
    m_pending.reset();
    return answer;
}

SendToQueue::~SendToQueue()
{
    m_waiting.clear();
    m_thread.reset();  // answers an open question Cancel and waits for the send
}

void SendToQueue::send(const QString &Kind, const QString &FileName)
{
    m_waiting.push_back({Kind, FileName});
    if (!m_thread)
        startNext();
}

void SendToQueue::startNext()
{
    if (m_waiting.empty())
        return;
    const Request request = m_waiting.front();
    m_waiting.pop_front();
    m_thread = std::make_unique<TSendToThread>();
    m_thread->Setup(request.kind, request.fileName, QFileInfo(request.fileName).completeBaseName(), this);
    // Queued because threadFinished destroys the sender, which must not happen inside its own
    // signal.
    connect(m_thread.get(), &TSendToThread::finished, this, &SendToQueue::threadFinished, Qt::QueuedConnection);
    // m_thread is already set, so a send() made from a slot of this signal just waits in the
    // queue.
    emit sendStarted(request.kind, request.fileName);
    m_thread->start();
}

void SendToQueue::threadFinished()
{
    if (!m_thread)
        return;
    const std::unique_ptr<TSendToThread> ended = std::move(m_thread);
    emit sendFinished(ended->Kind(), ended->FileName(), ended->ErrorText());
    startNext();
}

} // namespace zelicon::librarian
