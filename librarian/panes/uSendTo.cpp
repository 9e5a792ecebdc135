/*
 * Carries a library file out to the mail program, to a desktop link or into a folder, and turns
 * each outcome into true, or into false with a text for the user. The platform helpers return
 * their own failure detail, which goes to the log, while fail() stores the text to be shown. A
 * folder is checked when Send runs and not in the constructor, so a target with a missing folder
 * can be built and fails only on Send.
 */
#include "librarian/panes/uSendTo.h"

#include "librarian/model/uRegistry.h"

#include "base/AtomicFile.h"
#include "base/PathCodec.h"
#include "core/config/uLanguage.h"
#include "core/ui/Product.h"
#include "platform/DesktopLink.h"
#include "platform/MailStarter.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace zelicon::librarian {

namespace {

Q_LOGGING_CATEGORY(lcSendTo, "zelicon.librarian.sendto")

// The mail program's failure text is not translated.
const QString kMailFailed = QStringLiteral("MAPI failed");

// An empty folder name must never become "/" + file name.
bool isUsableFolder(const QString &folder)
{
    return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir();
}

// Compares device and inode, so two spellings of one path, or a link to the file, count as the
// same file. A path that does not exist makes stat fail and gives false.
bool isSameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::stat(a.toStdString().c_str(), &first) == 0 && ::stat(b.toStdString().c_str(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

DialogButton askYesNoCancel(const QString &question)
{
    return askQuestion(question, DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes);
}

// Returns false itself, so a Send can store its text and end in one statement.
bool TSendTo::fail(const QString &errorText)
{
    m_errorText = errorText;
    return false;
}

bool TSendTo_Email::Send(const QString &FileName, const QString &LibraryName)
{
    const QString subject = Translate(QStringLiteral("Icon library")) + ": " + LibraryName;
    MailMessage message;
    message.subject = subject.toStdString();
    // The folder is left out of the body: for /a/Blue.icl it reads, untranslated, "Icon library:
    // Blue    File name: Blue.icl".
    message.body = (subject + "    " + Translate(QStringLiteral("File name")) + ": " + QFileInfo(FileName).fileName())
                       .toStdString();
    message.attachment = FileName.toStdString();
    message.address = m_address.toStdString();
    std::string error;
    if (startMail(message, error))
        return true;
    qCInfo(lcSendTo) << "mail of" << FileName << "failed:" << error.c_str();
    return fail(kMailFailed);
}

TSendTo_Glyphscout::TSendTo_Glyphscout() { m_address = TranslateUrl(QString(kSupportMailAddress)); }

TSendTo_DesktopShortcut::TSendTo_DesktopShortcut() : m_targetFolder(TRegSysDir().Desktop) {}

bool TSendTo_DesktopShortcut::Send(const QString &FileName, const QString &LibraryName)
{
    if (!isUsableFolder(m_targetFolder))
        return fail(Translate(QStringLiteral("Destination folder not found")));
    std::string error;
    if (writeDesktopLink(m_targetFolder.toStdString(), ("Shortcut to " + LibraryName).toStdString(),
                         FileName.toStdString(), error))
        return true;
    qCInfo(lcSendTo) << "shortcut to" << FileName << "failed:" << error.c_str();
    return fail(Translate(QStringLiteral("Create shortcut failed")));
}

// An empty asker is replaced here, because calling an empty std::function in Send would throw.
TSendTo_Folder::TSendTo_Folder(QString TargetFolder, QuestionAsker ask)
    : m_targetFolder(std::move(TargetFolder)), m_ask(ask ? std::move(ask) : QuestionAsker(askYesNoCancel))
{
}

bool TSendTo_Folder::Send(const QString &FileName, const QString &)
{
    if (!isUsableFolder(m_targetFolder))
        return fail(Translate(QStringLiteral("Destination folder not found")));
    const QString target = QString::fromStdString(
        joinPath(m_targetFolder.toStdString(), QFileInfo(FileName).fileName().toStdString()));
    // Must come before the overwrite question: the file would otherwise be found as its own target
    // and copied onto itself.
    if (isSameFile(FileName, target))
        return true;
    // No and Cancel both end the send as done, with no error text.
    if (QFileInfo::exists(target)
        && m_ask(Translate(QStringLiteral("The destination file already exists. Do you want to overwrite it?")))
               != DialogButton::Yes)
        return true;
    // The file is read whole before the target is touched, so a failed read leaves an existing
    // target as it was.
    Bytes content;
    std::string error;
    if (readWholeFile(FileName.toStdString(), content, error)
        && writeFileAtomically(target.toStdString(), content, error))
        return true;
    qCInfo(lcSendTo) << "copy of" << FileName << "to" << target << "failed:" << error.c_str();
    return fail(Translate(QStringLiteral("Copy file failed")));
}

TSendTo_MyDocument::TSendTo_MyDocument(QuestionAsker ask) : TSendTo_Folder(TRegSysDir().Personal, std::move(ask)) {}

} // namespace zelicon::librarian
