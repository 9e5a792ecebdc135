/*
 * Turns a configured editor command and a file into a program with its argument list, and finds
 * the program's executable. Both paths split the command with the same helper, so they agree on
 * which word is the program; an empty split result gives an empty answer.
 */
#include "librarian/model/EditorCommandLine.h"

#include "platform/XdgAssociations.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace zelicon::librarian {

namespace {

QStringList splitCommand(const QString &command)
{
    QStringList out;
    for (const std::string &argument : splitDesktopCommand(command.toStdString()))
        out << QString::fromStdString(argument);
    return out;
}

} // namespace

EditorCommandLine BuildEditorCommandLine(const QString &command, const QString &file)
{
    QStringList arguments = splitCommand(command);
    if (arguments.isEmpty())
        return {};
    EditorCommandLine line;
    // Taken off before the loop, so a "%1" in the program word is not replaced.
    line.program = arguments.takeFirst();
    bool placed = false;
    for (QString &argument : arguments) {
        if (argument.contains(QLatin1String("%1"))) {
            // Replaces each "%1" within the argument: "%1:%1" names the file twice.
            argument.replace(QLatin1String("%1"), file);
            placed = true;
        }
    }
    if (!placed)
        arguments << file;
    line.arguments = arguments;
    return line;
}

QString commandProgram(const QString &command)
{
    const QStringList arguments = splitCommand(command);
    return arguments.isEmpty() ? QString() : arguments.front();
}

QString findCommandProgram(const QString &command)
{
    const QString program = commandProgram(command);
    if (program.isEmpty())
        return {};
    if (!program.contains('/'))
        return QStandardPaths::findExecutable(program);
    // A relative path with a slash resolves against the current directory.
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace zelicon::librarian
