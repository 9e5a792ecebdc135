/*
 * Sends each open request to one replaceable function, or to xdg-open while that function is
 * empty.
 */
#include "librarian/OutputOpener.h"

#include <QProcess>
#include <QStringList>

#include <sys/stat.h>

namespace zelicon {

namespace {

bool openWithDesktop(const std::string &path, std::string &error)
{
    struct stat st {};
    // stat follows links, so a link to a regular file passes; a directory fails.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "File not found: " + path;
        return false;
    }
    // Success means xdg-open started, not that it opened the file.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(path)})) {
        error = "Cannot start xdg-open";
        return false;
    }
    return true;
}

OutputOpener &current()
{
    static OutputOpener opener;
    return opener;
}

} // namespace

OutputOpener setOutputOpener(OutputOpener opener)
{
    // Passing the returned opener back in later restores the earlier state, even an empty one.
    return std::exchange(current(), std::move(opener));
}

bool openOutputFile(const std::string &path, std::string &error)
{
    return current() ? current()(path, error) : openWithDesktop(path, error);
}

} // namespace zelicon
