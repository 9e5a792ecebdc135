// Cursor files lie in a folder anyone can write to: every one must give a cursor or none, without reading
// outside its bytes. The bytes reach LoadCursorFile as a file (an anonymous one in memory).
#include "convertor/CursorFile.h"

#include <QGuiApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
int g_file = -1;
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);  // the cursor's pixmap needs one
    g_file = memfd_create("cursor", 0);
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (ftruncate(g_file, 0) != 0 || (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)))
        return 0;
    (void)zelicon::LoadCursorFile(g_path);
    (void)zelicon::readCursorFile(zelicon::asBytes(data, size));
    return 0;
}
