#pragma once
// A program starter for tests: it records what would have been started instead of starting it. Installed
// for the life of the object.

#include "platform/ProgramStarter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zelicon::test {

class RecordingProgramStarter final : public ProgramStarter {
public:
    RecordingProgramStarter() : m_previous(setProgramStarter(this)) {}
    ~RecordingProgramStarter() override { setProgramStarter(m_previous); }
    RecordingProgramStarter(const RecordingProgramStarter &) = delete;
    RecordingProgramStarter &operator=(const RecordingProgramStarter &) = delete;

    std::vector<std::string> started; // "program arguments…", the program by its file name

    bool start(const std::string &program, const std::vector<std::string> &arguments, std::string &) override
    {
        std::string line = std::filesystem::path(program).filename().string();
        for (const std::string &argument : arguments)
            line += " " + argument;
        started.push_back(line);
        return true;
    }

private:
    ProgramStarter *m_previous;
};

} // namespace zelicon::test
