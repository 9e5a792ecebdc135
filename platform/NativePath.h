#pragma once
// Native paths in the user interface's text. A Linux file name is bytes and need not be UTF-8; the text
// form keeps every byte that is not valid UTF-8 as an escape (see nativePathToUtf16), so a path read from
// a folder, an argument or a hand-over opens again once turned back. Every QString that holds a path
// reaches the file system through pathToNative, never through toStdString or toLocal8Bit. Any thread.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

QString pathFromNative(std::string_view native);
std::string pathToNative(const QString &path);
// pathToNative of each path, in order.
std::vector<std::string> pathsToNative(const QStringList &paths);

// A folder typed into one of the suite's folder boxes, blanks around it dropped and a leading "~" or "~/"
// meaning the home folder (expandHomeFolder).
QString typedFolder(const QString &typed);

} // namespace zelicon
