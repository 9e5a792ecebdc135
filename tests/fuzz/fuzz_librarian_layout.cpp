// Librarian's layout file with any content, restored into the main window: whatever the file holds, the
// window keeps its toolbars with their buttons, each either docked in one of the window's areas or
// floating where a screen shows it at no less than its minimum size, and a file the window does not take
// leaves the layout as it was. Each input starts from the window's designed layout. The first byte
// chooses what the rest is:
//   0: the layout file's text as it is;
//   1: the window state, written into the file in base64 as the window writes it;
//   2: the toolbars arranged as the person can (per toolbar a byte: bit 0 hides it, bits 1-2 choose the
//      area, bit 3 starts a new row before it), their state saved, then patched by (offset, byte) pairs.
#include "FuzzLibrarianWindow.h"

#include "librarian/mainwindow/WindowLayout.h"
#include "librarian/mainwindow/fMain_Bars.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

zelicon::librarian::TfrmMain *g_window = nullptr;
QByteArray g_designed;
std::map<QToolBar *, QList<QAction *>> g_actions;
std::string g_file;

void writeFile(const std::string &text)
{
    std::ofstream(g_file, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
}

QByteArray arrangedState(const std::uint8_t *data, std::size_t size)
{
    constexpr Qt::ToolBarArea kAreas[] = {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::BottomToolBarArea,
                                          Qt::RightToolBarArea};
    std::size_t at = 0;
    for (auto &[toolBar, actions] : g_actions) {
        if (at >= size)
            break;
        const std::uint8_t how = data[at++];
        if (how & 8)
            g_window->addToolBarBreak(kAreas[(how >> 1) & 3]);
        g_window->addToolBar(kAreas[(how >> 1) & 3], toolBar);
        toolBar->setHidden(how & 1);
    }
    QByteArray state = g_window->saveState(zelicon::librarian::kMainLayoutVersion);
    g_window->restoreState(g_designed, zelicon::librarian::kMainLayoutVersion);
    for (; at + 1 < size && !state.isEmpty(); at += 2)
        state[data[at] % state.size()] = char(data[at + 1]);
    return state;
}

bool onSomeScreen(const QRect &frame)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

void checkToolBars()
{
    for (const auto &[toolBar, actions] : g_actions) {
        if (toolBar->parent() != g_window || toolBar->actions() != actions)
            __builtin_trap();  // a toolbar gone from the window, or its buttons changed
        if (!toolBar->isFloating()) {
            if (g_window->toolBarArea(toolBar) == Qt::NoToolBarArea)
                __builtin_trap();
            continue;
        }
        const QRect frame = toolBar->frameGeometry();
        const QSize least = toolBar->minimumSizeHint();
        if (!onSomeScreen(frame) || frame.width() < least.width() || frame.height() < least.height())
            __builtin_trap();  // floating out of reach
    }
}

} // namespace

void fuzzingStarted(zelicon::librarian::TfrmMain &window)
{
    g_window = &window;
    g_file = fuzzing::privateFolder("layout") + "/Librarian.ini";
    g_designed = window.saveState(zelicon::librarian::kMainLayoutVersion);
    for (QToolBar *toolBar : window.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        g_actions[toolBar] = toolBar->actions();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    g_window->restoreState(g_designed, zelicon::librarian::kMainLayoutVersion);
    const char *rest = reinterpret_cast<const char *>(data + 1);
    switch (data[0] % 3) {
    case 0:
        writeFile(std::string(rest, size - 1));
        break;
    case 1:
        writeFile("[frmMain]\nState=" + QByteArray(rest, qsizetype(size - 1)).toBase64().toStdString() + "\n");
        break;
    default:
        writeFile("[frmMain]\nState=" + arrangedState(data + 1, size - 1).toBase64().toStdString() + "\n");
        break;
    }
    const bool taken = zelicon::librarian::restoreWindowLayout(*g_window, g_file, zelicon::librarian::kMainLayoutVersion);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    checkToolBars();
    if (!taken && g_window->saveState(zelicon::librarian::kMainLayoutVersion) != g_designed)
        __builtin_trap();  // a file not taken that changed the layout
    return 0;
}
