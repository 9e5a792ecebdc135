/*
 * Sends paths to Librarian in one conversation held on a worker. SendToLibrarian drops the lines
 * that cannot travel and starts the job, handOver runs there and leaves its answer in m_sent, and
 * the job's end brings that answer to finish, which tells the user, emits the signal and frees the
 * object. So an object serves a single call to SendToLibrarian.
 */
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

#include <QWidget>

namespace zelicon::explorer {

namespace {

constexpr char kLibrarianService[] = "Librarian";
constexpr char kLibrarianCaption[] = "Zel Icon Library Manager";

} // namespace

TfrmDDEClientExplorer::TfrmDDEClientExplorer(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("frmDDEClientExplorer"));
    connect(&m_job, &WorkerJob::finished, this, [this] { finish(m_sent); });
}

TfrmDDEClientExplorer::~TfrmDDEClientExplorer() = default;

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
    // With nothing left to send no job starts: finish then sees an unstarted job and adds no
    // second message to the warning about refused paths.
    if (split.sendable.isEmpty()) {
        finish(false);
        return;
    }
    std::vector<std::string> sendable;
    for (const QString &line : split.sendable)
        sendable.push_back(pathToNative(line));
    const std::string program = AppPaths::programFolder() + "/" + kLibrarianProgram;
    m_job.start([this, sendable, program](JobControl &) { m_sent = handOver(sendable, program); });
}

void TfrmDDEClientExplorer::finish(bool sent)
{
    if (!sent && m_job.isStarted())
        showMessage(TranslateFormatQ("The files could not be handed to %s.", {TranslateCopyright(kLibrarianCaption)}),
                    MessageKind::Error, m_owner);
    emit finished(sent);
    // Deferred, because finish runs inside the job's own signal or inside SendToLibrarian, and
    // both may still use the object on the way out.
    deleteLater();
}

} // namespace zelicon::explorer
