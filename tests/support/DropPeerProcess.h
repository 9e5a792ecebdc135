#pragma once
// Driving drag-and-drop on a real X server: the other program (tests/support/DropPeer.cpp, whose path the
// test target defines as ZELICON_DROP_PEER) and a pointer gesture through xdotool.

#include "WidgetTest.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zelicon::test {

// Presses at (fromX, fromY), moves in steps to (toX, toY) and releases there; runs beside the event loop.
inline void startDragGesture(QProcess &gesture, int fromX, int fromY, int toX, int toY)
{
    const auto at = [](int x, int y) { return QStringList{"mousemove", QString::number(x), QString::number(y)}; };
    gesture.start("xdotool", at(fromX, fromY) + QStringList{"sleep", "0.3", "mousedown", "1", "sleep", "0.3"}
                                 + at(fromX + 60, fromY + 60) + QStringList{"sleep", "0.3"} + at(toX - 50, toY - 50)
                                 + QStringList{"sleep", "0.3"} + at(toX, toY) + QStringList{"sleep", "0.5", "mouseup", "1"});
}

// The peer program, killed when this goes if it has not ended by itself.
class DropPeer {
public:
    explicit DropPeer(const QStringList &arguments)
    {
        m_process.setProgram(ZELICON_DROP_PEER);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~DropPeer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    DropPeer(const DropPeer &) = delete;
    DropPeer &operator=(const DropPeer &) = delete;

    // Waits (serving events) until the peer has written `line`.
    bool waitFor(const QString &line, int timeoutMs = kEventWaitMs)
    {
        return waitUntil([&] {
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            return m_output.split('\n').contains(line);
        }, timeoutMs);
    }
    const QString &output() const { return m_output; }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace zelicon::test
