/*
 * Learns about other programs' windows by running command-line tools and picking values out of
 * their text. XMessageWindow starts xmessage and finds its window by title, so the title should be
 * unique on the display. The id it keeps is in the form xwininfoFrame accepts.
 */
#include "XWindows.h"

#include "TestSupport.h"
#include "WidgetTest.h"

#include <QRegularExpression>

namespace zelicon::test {

namespace {

std::optional<int> field(const QString &report, const char *name)
{
    // The match is case-sensitive and takes the first hit, so "Width" passes over "Border width:
    // 1".
    const QRegularExpression pattern(QString("%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = pattern.match(report);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

} // namespace

std::optional<XFrame> xwininfoFrame(const std::string &id)
{
    const ToolResult info = runTool("xwininfo", id == "-root" ? std::vector<std::string>{"-root"}
                                                              : std::vector<std::string>{"-id", id});
    if (info.exitCode != 0)
        return std::nullopt;
    const QString report = QString::fromStdString(info.output);
    const auto border = field(report, "Border width"), left = field(report, "Absolute upper-left X"),
               top = field(report, "Absolute upper-left Y"), width = field(report, "Width"),
               height = field(report, "Height");
    // One missing value voids the whole frame. With Width 200 and Border width 1, the frame is 202
    // wide.
    if (!border || !left || !top || !width || !height)
        return std::nullopt;
    // xwininfo gives the outer corner (border included) and the size inside the border.
    return XFrame{*left, *top, *width + 2 * *border, *height + 2 * *border, *border};
}

XMessageWindow::XMessageWindow(int x, int y, const std::string &title)
{
    m_process.start("xmessage", {"-geometry", QString("+%1+%2").arg(x).arg(y), "-title", QString::fromStdString(title),
                                 "-buttons", "okay,later", "pick a button"});
    if (!m_process.waitForStarted())
        return;
    const QRegularExpression idPattern(R"(Window id: (0x[0-9a-f]+))");
    waitUntil([&] {
        const ToolResult found = runTool("xwininfo", {"-name", title});
        // A window can be found by name before it is mapped, so the wait also asks for IsViewable.
        if (found.exitCode != 0 || found.output.find("IsViewable") == std::string::npos)
            return false;
        m_id = idPattern.match(QString::fromStdString(found.output)).captured(1).toStdString();
        return !m_id.empty();
    });
}

std::string XMessageWindow::leftButton() const
{
    const ToolResult tree = runTool("xwininfo", {"-tree", "-id", m_id});
    // In `0x600003 "okay": () 40x20+4+30  +104+160` the first offset pair is relative to the
    // parent and is skipped; the last pair, 104 and 160, is the screen position.
    const QRegularExpression line(R"((0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
    std::string button;
    int bestY = -1, bestX = 0;
    for (auto it = line.globalMatch(QString::fromStdString(tree.output)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int x = m.captured(4).toInt(), y = m.captured(5).toInt();
        // For windows at (150,160) and (104,160) the rows tie and the smaller x wins. If no line
        // matches, the result is empty.
        if (y > bestY || (y == bestY && x < bestX)) {
            bestY = y;
            bestX = x;
            button = m.captured(1).toStdString();
        }
    }
    return button;
}

void XMessageWindow::close()
{
    // The destructor calls this too, so a second call has to do nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // kill only sends the signal; waiting makes sure the process has ended.
    m_process.waitForFinished();
}

} // namespace zelicon::test
