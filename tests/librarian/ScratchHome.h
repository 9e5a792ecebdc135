#pragma once
// A scratch home folder for one test: HOME points at it, and its ~/.config/user-dirs.dirs names the
// desktop and documents folders (made unless asked not to) as the desktop's own tools would write it.

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <filesystem>

namespace zelicon::test {

class ScratchHome {
public:
    explicit ScratchHome(bool makeFolders = true)
    {
        std::filesystem::create_directories(m_home.file(".config"));
        writeFile(m_home.file(".config/user-dirs.dirs"),
                  "# This file is written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Work Desk\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                  "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n"
                  "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
        if (makeFolders) {
            std::filesystem::create_directories(desktop());
            std::filesystem::create_directories(documents());
        }
    }

    std::string path() const { return m_home.path(); }
    std::string desktop() const { return m_home.file("Work Desk"); }
    std::string documents() const { return m_home.file("Dokumente"); }

private:
    ScratchFolder m_home;
    ScopedEnv m_setHome{"HOME", m_home.path().c_str()};
    ScopedEnv m_noConfigHome{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv m_noDesktop{"XDG_DESKTOP_DIR", nullptr};
    ScopedEnv m_noDocuments{"XDG_DOCUMENTS_DIR", nullptr};
};

} // namespace zelicon::test
