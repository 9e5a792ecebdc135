#pragma once
// A URL starter for tests: it records what would have been handed to xdg-open instead of starting it.
// Installed for the life of the object.

#include "platform/UrlOpener.h"

#include <string>
#include <vector>

namespace zelicon::test {

class RecordingUrlStarter final : public UrlStarter {
public:
    RecordingUrlStarter() : m_previous(setUrlStarter(this)) {}
    ~RecordingUrlStarter() override { setUrlStarter(m_previous); }
    RecordingUrlStarter(const RecordingUrlStarter &) = delete;
    RecordingUrlStarter &operator=(const RecordingUrlStarter &) = delete;

    std::vector<std::string> started;

    bool start(const std::string &argument, std::string &) override
    {
        started.push_back(argument);
        return true;
    }

private:
    UrlStarter *m_previous;
};

} // namespace zelicon::test
