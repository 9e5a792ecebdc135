#pragma once
// Starting another program of the suite (or any program file) detached, with an argument list and never
// through a shell: the started program is not waited for and nothing more is exchanged with it.
//
// The starter behind it is replaceable, so tests see what would be started without starting anything.
// User-interface thread.

#include <string>
#include <vector>

namespace zelicon {

// What finally starts a program; replaced in tests.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts `program` with `arguments`; false with `error` set when it cannot be started.
    virtual bool start(const std::string &program, const std::vector<std::string> &arguments, std::string &error) = 0;
};

// Installs `starter` (null: the real one again) and returns the one it replaces. The caller owns the
// starter and keeps it alive while it is installed.
ProgramStarter *setProgramStarter(ProgramStarter *starter);

// Whether `path` names a regular file this user may run.
bool isRunnableFile(const std::string &path);

// Starts `program` (a full path) detached with `arguments`; false with `error` set when it is no runnable
// file or cannot be started.
bool startProgram(const std::string &program, const std::vector<std::string> &arguments, std::string &error);

} // namespace zelicon
