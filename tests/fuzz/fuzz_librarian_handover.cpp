// Librarian's hand-over handlers with any text: an execute (each line a file to open in turn) or a poke
// (the lines' files, or one folder, taken into a new document), on the window's item or another. The text
// is split into paths as the window does, and every line must come back byte for byte from its path.
// Then the window acts on it while a private folder is the current one, holding an icon and a folder with
// an icon and a file named as a library that is none; a text naming anything that exists outside that folder is not handed to the window,
// so the runs never read the machine's own files. The first byte chooses the request; the rest is its text.
#include "FuzzLibrarianWindow.h"

#include "librarian/document/DocumentRules.h"

#include "core/app/HandoverGate.h"
#include "core/app/fDDEClient.h"
#include "platform/HandoverWire.h"
#include "platform/NativePath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace {

zelicon::librarian::TfrmMain *g_window = nullptr;
zelicon::HandoverGate *g_gate = nullptr;
QString g_sandbox;

// A 1x1 icon of 32 bits.
constexpr unsigned char kIcon[] = {
    0, 0, 1, 0, 1, 0,                                                    // icon directory, one entry
    1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 22, 0, 0, 0,                   // 1x1, 32 bits, 48 bytes at 22
    40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, // bitmap header
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20, 0x40, 0xC0, 0xFF, 0, 0, 0, 0,                                  // the pixel, the mask row
};

void writeIcon(const std::string &path)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(kIcon), sizeof kIcon);
}

// Whether the window may act on `paths`: none names something that exists outside the sandbox.
bool staysInSandbox(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        const QString real = info.canonicalFilePath();
        if (real != g_sandbox && !real.startsWith(g_sandbox + QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace

void fuzzingStarted(zelicon::librarian::TfrmMain &window)
{
    const std::string sandbox = fuzzing::privateFolder("sandbox");
    fuzzing::privateFolder("sandbox/folder");
    writeIcon(sandbox + "/a.ico");
    writeIcon(sandbox + "/folder/b.ico");
    writeIcon(sandbox + "/folder/not a library.icl");
    g_sandbox = QFileInfo(QString::fromStdString(sandbox)).canonicalFilePath();
    QDir::setCurrent(g_sandbox);
    g_window = &window;
    g_gate = new zelicon::HandoverGate(&window);
    window.serveHandovers(*g_gate);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace zelicon;
    using namespace zelicon::librarian;
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    const QStringList paths = handedOverPaths(text);
    const std::vector<std::string> lines = handover::splitTextLines(text);
    if (std::size_t(paths.size()) != lines.size())
        __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (pathToNative(paths[qsizetype(i)]) != lines[i])
            __builtin_trap();  // a line that does not name the file it was

    // A poke of a folder or of several files runs its job in a modal dialog that waits for the job: those
    // stop at the parsing.
    const bool poke = data[0] % 3 != 0;
    if (!staysInSandbox(paths) || (poke && (paths.size() > 1 || (paths.size() == 1 && QFileInfo(paths[0]).isDir()))))
        return 0;
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    switch (data[0] % 3) {
    case 0:
        g_gate->submitExecute(QStringLiteral("ddeServer"), 1, bytes);
        break;
    case 1:
        g_gate->submitPoke(QStringLiteral("ddeServer"), QString::fromLatin1(kHandoverItem), 1, bytes);
        break;
    default:
        g_gate->submitPoke(QStringLiteral("ddeServer"), QStringLiteral("DDESERVERITEM2"), 1, bytes);
        break;
    }
    const QDeadlineTimer ceiling(60000);
    while ((g_window->IsLoading() || g_gate->heldCount() > 0) && !ceiling.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (g_window->IsLoading() || g_gate->heldCount() > 0)
        __builtin_trap();  // a read or a request that never ended
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!g_window->CloseDocument())
        __builtin_trap();
    return 0;
}
