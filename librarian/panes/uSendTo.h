#pragma once
// The places the Libraries pane sends a library file to: a new e-mail with the file attached (the user
// picks the recipients in the mail program), the same e-mail to the maker's support address, a link on the
// desktop, a copy in a folder (the documents folder). Each target is made for one send, on the thread that
// runs it (the send-to worker); a question is asked through the asker it was given.

#include "core/ui/DialogHook.h"

#include <QString>

#include <functional>

namespace zelicon::librarian {

// Asks a Yes/No/Cancel question and returns the answer; the default is askYesNoCancel.
using QuestionAsker = std::function<DialogButton(const QString &question)>;

// The question through the dialog hook, on the calling thread (the user-interface thread).
DialogButton askYesNoCancel(const QString &question);

class TSendTo {
public:
    virtual ~TSendTo() = default;
    // FileName: the library file's full path; LibraryName: its name without folder and extension. True when
    // the target did its work or the user declined an overwrite; false with ErrorText() set.
    virtual bool Send(const QString &FileName, const QString &LibraryName) = 0;
    const QString &ErrorText() const { return m_errorText; }

protected:
    bool fail(const QString &errorText);

    QString m_errorText;
};

class TSendTo_Email : public TSendTo {
public:
    bool Send(const QString &FileName, const QString &LibraryName) override;

protected:
    QString m_address;  // the one recipient as stored; blank: the user chooses them
};

// The release mail: the e-mail to the maker's support address.
class TSendTo_Glyphscout : public TSendTo_Email {
public:
    TSendTo_Glyphscout();
};

class TSendTo_DesktopShortcut : public TSendTo {
public:
    TSendTo_DesktopShortcut();
    bool Send(const QString &FileName, const QString &LibraryName) override;

private:
    QString m_targetFolder;
};

class TSendTo_Folder : public TSendTo {
public:
    explicit TSendTo_Folder(QString TargetFolder, QuestionAsker ask = {});
    bool Send(const QString &FileName, const QString &LibraryName) override;

private:
    QString m_targetFolder;
    QuestionAsker m_ask;
};

class TSendTo_MyDocument : public TSendTo_Folder {
public:
    explicit TSendTo_MyDocument(QuestionAsker ask = {});
};

} // namespace zelicon::librarian
