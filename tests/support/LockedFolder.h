#pragma once
// A folder that nobody may write into while the object lives, for tests of failing saves and copies.

#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zelicon::test {

// A folder nobody may write into while the object lives: its mode bits, and for root, who ignores them,
// the immutable attribute. `locked` is false when that could not be set.
class LockedFolder {
public:
    explicit LockedFolder(std::string path) : m_path(std::move(path))
    {
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        if (geteuid() != 0) {
            locked = true;
            return;
        }
        m_immutable = hasTool("chattr") && runTool("chattr", {"+i", m_path}).exitCode == 0;
        locked = m_immutable;
    }
    ~LockedFolder()
    {
        if (m_immutable)
            runTool("chattr", {"-i", m_path});
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    bool locked = false;

private:
    std::string m_path;
    bool m_immutable = false;
};

} // namespace zelicon::test
