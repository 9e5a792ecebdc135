#pragma once
// One process of a test's stand-in program (the hand-over stand-in, tests/support/HandoverPeer.cpp, copied
// under a program's name), with its own runtime folder, and the lines it printed. Killed when the object
// goes.

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <string>
#include <sys/types.h>
#include <vector>

namespace zelicon::test {

inline std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// One process of the stand-in, killed when the object goes.
class Peer {
public:
    Peer(const std::string &program, const QStringList &arguments, const std::string &runtime,
         const std::string &workingFolder = {}, const std::string &marker = {}, uid_t asUser = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        if (!marker.empty())
            env.insert("ZELICON_PEER_MARKER", QString::fromStdString(marker));
        m_process.setProcessEnvironment(env);
        if (!workingFolder.empty())
            m_process.setWorkingDirectory(QString::fromStdString(workingFolder));
        if (asUser != 0) {
            const QString id = QString::number(asUser);
            m_process.start("setpriv", QStringList{"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                                   QString::fromStdString(program)} + arguments);
        } else {
            m_process.start(QString::fromStdString(program), arguments);
        }
        m_timer.start();
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Waits for a line starting with `prefix`; the whole output so far.
    bool waitForLine(const std::string &prefix, int timeoutMs = kEventWaitMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            for (const std::string &line : lines()) {
                if (line.rfind(prefix, 0) == 0)
                    return true;
            }
            m_process.waitForReadyRead(100);
        }
        return false;
    }
    std::vector<std::string> lines()
    {
        m_output += m_process.readAllStandardOutput().toStdString();
        return splitLines(m_output);
    }
    // The exit code when it ended within `timeoutMs`, else -1; `elapsedMs` since the start.
    int finish(int timeoutMs, qint64 *elapsedMs = nullptr)
    {
        const bool ended = m_process.waitForFinished(timeoutMs);
        if (elapsedMs)
            *elapsedMs = m_timer.elapsed();
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QElapsedTimer m_timer;
    std::string m_output;
};

} // namespace zelicon::test
