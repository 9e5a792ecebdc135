#pragma once
// Scratch XDG folders for one test, with the environment pointed at them: three applications for
// image/vnd.microsoft.icon in the system data folder and their mimeinfo.cache, and a user mimeapps.list
// that names a default (before an entry that is not installed), adds one association and removes another.
//
//   zel-painter.desktop  "Zel Painter", icon "zel-painter", Exec=true --paint %U     the default
//   zel-viewer.desktop   "Zel Viewer", no icon, Exec="cat" --view=%f                 added (also cached)
//   zel-sketch.desktop   "Zel Sketch", Exec=env sketch %F                            removed (only cached)
//
// Each Exec names a program on every system's PATH, as xdg-mime wants before it answers with an entry.

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>

namespace zelicon::test {

class XdgFixture {
public:
    static constexpr const char *kIconType = "image/vnd.microsoft.icon";

    explicit XdgFixture(bool withAssociations = true)
    {
        std::filesystem::create_directories(applications());
        std::filesystem::create_directories(m_root.file("config"));
        std::filesystem::create_directories(m_root.file("data/applications"));
        // The system's MIME database, without the system's applications.
        if (std::filesystem::is_directory("/usr/share/mime"))
            std::filesystem::create_directory_symlink("/usr/share/mime", m_root.file("sys/mime"));
        if (!withAssociations)
            return;
        writeEntry("zel-painter.desktop", "Zel Painter", "zel-painter", "true --paint %U");
        writeEntry("zel-viewer.desktop", "Zel Viewer", "", "\"cat\" --view=%f");
        writeEntry("zel-sketch.desktop", "Zel Sketch", "", "env sketch %F");
        writeFile(applications() + "/mimeinfo.cache",
                  "[MIME Cache]\n"
                  "image/png=zel-sketch.desktop;\n"
                  "image/vnd.microsoft.icon=zel-sketch.desktop;zel-viewer.desktop;zel-painter.desktop;\n");
        writeFile(m_root.file("config/mimeapps.list"),
                  "[Default Applications]\n"
                  "image/vnd.microsoft.icon=zel-painter.desktop;not-installed.desktop;\n"
                  "[Added Associations]\n"
                  "image/vnd.microsoft.icon=zel-viewer.desktop;\n"
                  "[Removed Associations]\n"
                  "image/vnd.microsoft.icon=zel-sketch.desktop;\n");
    }

    // The system data folder's applications/, where the entries are.
    std::string applications() const { return m_root.file("sys/applications"); }
    std::string root() const { return m_root.path(); }

    void writeEntry(const std::string &id, const std::string &name, const std::string &icon, const std::string &exec) const
    {
        std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\n";
        if (!icon.empty())
            text += "Icon=" + icon + "\n";
        writeFile(applications() + "/" + id, text + "Exec=" + exec + "\nMimeType=image/vnd.microsoft.icon;\n");
    }

private:
    ScratchFolder m_root;
    ScopedEnv m_configHome{"XDG_CONFIG_HOME", m_root.file("config").c_str()};
    ScopedEnv m_configDirs{"XDG_CONFIG_DIRS", m_root.file("etc").c_str()};
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_root.file("data").c_str()};
    ScopedEnv m_dataDirs{"XDG_DATA_DIRS", m_root.file("sys").c_str()};
    ScopedEnv m_desktop{"XDG_CURRENT_DESKTOP", nullptr};
    ScopedEnv m_session{"DESKTOP_SESSION", nullptr};
    ScopedEnv m_kde{"KDE_FULL_SESSION", nullptr};
    ScopedEnv m_gnome{"GNOME_DESKTOP_SESSION_ID", nullptr};
};

} // namespace zelicon::test
