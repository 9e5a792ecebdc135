/*
 * Keeps the main window's toolbar layout in an ini file between runs. Saving encodes the window's
 * state as base64 under one key. Restoring decodes that text, checks its structure, applies it and
 * then looks at where the floating toolbars ended up, going back to a snapshot when one is out of
 * reach. Both directions must be given the same version number, as Qt refuses a state saved under
 * another.
 */
#include "librarian/mainwindow/WindowLayout.h"

#include "librarian/mainwindow/WindowStateWalk.h"

#include "core/config/IniFile.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

namespace zelicon::librarian {

Q_LOGGING_CATEGORY(lcWindowLayout, "zelicon.librarian.layout")

namespace {

// The layout file's section, named after the form, and its key.
constexpr const char *kLayoutSection = "frmMain";
constexpr const char *kLayoutKey = "State";

bool onSomeScreen(const QRect &frame)
{
    // One shared pixel is enough: with an available area 1920 wide from x = 0, a toolbar at x =
    // 1919 counts, one at 1920 does not.
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

// Every floating toolbar shows on a screen at no less than its own minimum size.
bool toolBarsInReach(const QMainWindow &window)
{
    for (const QToolBar *toolBar : window.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
        if (!toolBar->isFloating())
            continue;
        const QRect frame = toolBar->frameGeometry();
        const QSize least = toolBar->minimumSizeHint();
        if (!onSomeScreen(frame) || frame.width() < least.width() || frame.height() < least.height())
            return false;
    }
    return true;
}

} // namespace

bool restoreWindowLayout(QMainWindow &window, const std::string &file, int version)
{
    IniFile ini;
    if (!ini.load(file)) {
        qCWarning(lcWindowLayout) << "the layout file cannot be read:" << ini.error().c_str();
        return false;
    }
    const std::string text = ini.readString(kLayoutSection, kLayoutKey);
    // No stored state is an ordinary case, so it gets no warning.
    if (text.empty())
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    // Taken before the stored state is applied, since toolbar positions can only be judged
    // afterwards.
    const QByteArray before = window.saveState(version);
    // The order matters: the decoded bytes exist only if decoding succeeded, and restoreState must
    // not see them before the bounds check.
    if (!decoded || !windowStateInBounds(*decoded) || !window.restoreState(*decoded, version)) {
        qCWarning(lcWindowLayout) << "the layout file holds no layout of this window; the designed one stays";
        return false;
    }
    if (toolBarsInReach(window))
        return true;
    window.restoreState(before, version);
    qCWarning(lcWindowLayout) << "the layout file puts a toolbar out of reach; the layout stays as it was";
    return false;
}

bool saveWindowLayout(const QMainWindow &window, const std::string &file, int version)
{
    IniFile ini;
    ini.load(file);
    ini.setFileName(file);
    ini.writeString(kLayoutSection, kLayoutKey, window.saveState(version).toBase64().toStdString());
    if (ini.save())
        return true;
    qCWarning(lcWindowLayout) << "the layout file cannot be written:" << ini.error().c_str();
    return false;
}

} // namespace zelicon::librarian
