#include "explorer/fDDEClientExplorer.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"
#include "core/app/fDDEClient.h"
#include "explorer/ExplorerRules.h"
#include "platform/HandoverClient.h"
#include "platform/HandoverWire.h"
#include "platform/NativePath.h"

#include <QThread>
#include <QWidget>

#include <mutex>

namespace zelicon::explorer {

namespace {

constexpr char kLibrarianService[] = "Librarian";
constexpr char kLibrarianCaption[] = "Zel Icon Library Manager";

} // namespace

// What the worker shares with its object: the object lets go of it when it is freed.
struct TfrmDDEClientExplorer::Job {
    std::mutex lock;
    TfrmDDEClientExplorer *form = nullptr;
};

TfrmDDEClientExplorer::TfrmDDEClientExplorer(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("frmDDEClientExplorer"));
}

TfrmDDEClientExplorer::~TfrmDDEClientExplorer()
{
    if (m_job) {
        const std::lock_guard<std::mutex> guard(m_job->lock);
        m_job->form = nullptr;
    }
}

bool TfrmDDEClientExplorer::handOver(const std::vector<std::string> &lines, const std::string &librarianProgram)
{
    HandoverClient client;
    client.setServiceApplication(librarianProgram);
    if (!client.open(kLibrarianService, kHandoverTopic))
        return false;
    const bool sent = client.poke(kHandoverItem, handover::joinTextLines(lines));
    client.close();
    return sent;
}

void TfrmDDEClientExplorer::SendToLibrarian(const QStringList &lines)
{
    const HandoverLines split = splitHandoverLines(lines);
    if (!split.refused.isEmpty())
        showMessage(TranslateFormatQ("These files cannot be handed over: %s", {split.refused.join(QStringLiteral(", ")).toStdString()}),
                    MessageKind::Warning, m_owner);
    if (split.sendable.isEmpty()) {
        finish(false);
        return;
    }
    std::vector<std::string> sendable;
    for (const QString &line : split.sendable)
        sendable.push_back(pathToNative(line));
    m_job = std::make_shared<Job>();
    m_job->form = this;
    const std::string program = AppPaths::programFolder() + "/" + kLibrarianProgram;
    QThread *worker = QThread::create([job = m_job, sendable, program] {
        const bool sent = handOver(sendable, program);
        const std::lock_guard<std::mutex> guard(job->lock);
        if (job->form)
            QMetaObject::invokeMethod(job->form, [form = job->form, sent] { form->finish(sent); }, Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void TfrmDDEClientExplorer::finish(bool sent)
{
    if (!sent && m_job)
        showMessage(TranslateFormatQ("The files could not be handed to %s.", {TranslateCopyright(kLibrarianCaption)}),
                    MessageKind::Error, m_owner);
    emit finished(sent);
    deleteLater();
}

} // namespace zelicon::explorer
