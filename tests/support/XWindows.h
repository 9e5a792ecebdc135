#pragma once
// Another program's windows on the X server of an X11 test (tests run whole under run-under-xvfb.sh), and
// where xwininfo, the oracle, says a window is.

#include <QProcess>

#include <optional>
#include <string>

namespace zelicon::test {

// A window's frame on the screen as xwininfo reports it: the outer corner and the size, border included.
struct XFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int border = 0;
};

// The frame of the window `id` ("0x…", or "-root" for the root window); nothing when xwininfo does not
// know the window.
std::optional<XFrame> xwininfoFrame(const std::string &id);

// An xmessage window with the buttons "okay" and "later" at a screen position, shown for the life of the
// object. Needs xmessage and xwininfo.
class XMessageWindow {
public:
    XMessageWindow(int x, int y, const std::string &title);
    ~XMessageWindow() { close(); }
    XMessageWindow(const XMessageWindow &) = delete;
    XMessageWindow &operator=(const XMessageWindow &) = delete;

    // The top-level window's id ("0x…"); empty when the window was not shown within test::kEventWaitMs.
    const std::string &id() const { return m_id; }
    // The "okay" button: the lowest, then leftmost, window of the message's tree.
    std::string leftButton() const;
    // Ends the program, so that its windows are gone.
    void close();

private:
    QProcess m_process;
    std::string m_id;
};

} // namespace zelicon::test
