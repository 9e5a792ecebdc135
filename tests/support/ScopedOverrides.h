#pragma once
// Environment and program-folder overrides for one test, put back when the object goes.

#include "base/AppPaths.h"
#include "base/UserHome.h"

#include <cstdlib>
#include <string>

namespace zelicon::test {

class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        const char *old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::string m_old;
    bool m_had = false;
};

class ScopedProgramFolder {
public:
    explicit ScopedProgramFolder(const std::string &folder) { AppPaths::setProgramFolderForTesting(folder); }
    ~ScopedProgramFolder() { AppPaths::setProgramFolderForTesting({}); }
    ScopedProgramFolder(const ScopedProgramFolder &) = delete;
    ScopedProgramFolder &operator=(const ScopedProgramFolder &) = delete;
};

// The account's home folder as the home lookup sees it, for one test ("": an account without one).
class ScopedAccountHome {
public:
    explicit ScopedAccountHome(const std::string &home) { setAccountHomeForTesting(&home); }
    ~ScopedAccountHome() { setAccountHomeForTesting(nullptr); }
    ScopedAccountHome(const ScopedAccountHome &) = delete;
    ScopedAccountHome &operator=(const ScopedAccountHome &) = delete;
};

} // namespace zelicon::test
