#pragma once
// A stand-in mail program for tests of mail through the real xdg-email: MAILER names a script that records
// the mailto: URI it is given, with the times it started and ended, waits a while and exits with a chosen
// status. MAILER and the log are set for the life of the object.

#include "ScopedOverrides.h"
#include "base/FolderWalk.h"
#include "TestSupport.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zelicon::test {

// One mail the stand-in was asked to open.
struct ReceivedMail {
    std::string uri;
    std::int64_t startNs = 0;
    std::int64_t endNs = 0;

    QString recipient() const { return QUrl(QString::fromStdString(uri)).path(QUrl::FullyDecoded); }
    QString field(const char *name) const
    {
        return QUrlQuery(QUrl(QString::fromStdString(uri))).queryItemValue(name, QUrl::FullyDecoded);
    }
};

class StandInMailer {
public:
    explicit StandInMailer(int exitStatus = 0, const char *waitSeconds = "0")
    {
        const std::string script = m_folder.file("mailer.sh");
        writeFile(script, "#!/bin/sh\n"
                          "echo \"start $(date +%s%N)\" >> " + log() + "\n"
                          "printf 'uri %s\\n' \"$1\" >> " + log() + "\n"
                          "sleep " + waitSeconds + "\n"
                          "echo \"end $(date +%s%N)\" >> " + log() + "\n"
                          "exit " + std::to_string(exitStatus) + "\n");
        runTool("chmod", {"+x", script});
        m_mailer = std::make_unique<ScopedEnv>("MAILER", script.c_str());
    }

    std::vector<ReceivedMail> received() const
    {
        std::vector<ReceivedMail> mails;
        std::istringstream lines(readLog());
        std::string word;
        while (lines >> word) {
            if (word == "start") {
                mails.emplace_back();
                lines >> mails.back().startNs;
            } else if (word == "uri" && !mails.empty()) {
                lines >> mails.back().uri;
            } else if (word == "end" && !mails.empty()) {
                lines >> mails.back().endNs;
            }
        }
        return mails;
    }

private:
    std::string log() const { return m_folder.file("mails.log"); }
    std::string readLog() const { return zelicon::pathExists(log()) ? readFile(log()) : std::string(); }

    ScratchFolder m_folder;
    std::unique_ptr<ScopedEnv> m_mailer;
};

} // namespace zelicon::test
