#include "platform/ProgramStarter.h"

#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace zelicon {

namespace {

class DetachedStarter final : public ProgramStarter {
public:
    bool start(const std::string &program, const std::vector<std::string> &arguments, std::string &error) override
    {
        QStringList list;
        for (const std::string &argument : arguments)
            list.append(QString::fromStdString(argument));
        if (!QProcess::startDetached(QString::fromStdString(program), list)) {
            error = "\"" + program + "\" could not be started";
            return false;
        }
        return true;
    }
};

DetachedStarter g_detached;
ProgramStarter *g_starter = &g_detached;

} // namespace

ProgramStarter *setProgramStarter(ProgramStarter *starter)
{
    ProgramStarter *previous = g_starter == &g_detached ? nullptr : g_starter;
    g_starter = starter ? starter : &g_detached;
    return previous;
}

bool isRunnableFile(const std::string &path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool startProgram(const std::string &program, const std::vector<std::string> &arguments, std::string &error)
{
    if (!isRunnableFile(program)) {
        error = "\"" + program + "\" is not a program file";
        return false;
    }
    return g_starter->start(program, arguments, error);
}

} // namespace zelicon
