#pragma once
// A program starter for tests: it records what would have been started instead of starting it, and answers
// with `refusal` as the system's error when one is set. Installed for the life of the object.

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
    std::string refusal;              // when not empty, every start fails with it

    bool start(const std::string &program, const std::vector<std::string> &arguments, std::string &error) override
    {
        std::string line = std::filesystem::path(program).filename().string();
        for (const std::string &argument : arguments)
            line += " " + argument;
        started.push_back(line);
        if (!refusal.empty())
            error = refusal;
        return refusal.empty();
    }

private:
    ProgramStarter *m_previous;
};

} // namespace zelicon::test
