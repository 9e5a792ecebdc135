#pragma once
// The command lines of outside editors. A command is a line in desktop entry quoting ("gimp %1",
// "\"/opt/My Editor/ed\" \"%1\""): it is split into arguments first, then the file goes into each "%1"
// of an argument, or after the last argument when none holds one. The program is started from the
// argument list; no shell ever parses a command, so a file name with blanks, quotes, "$" or ";" reaches
// the editor as it is. Pure functions; any thread.

#include <QString>
#include <QStringList>

namespace zelicon::librarian {

struct EditorCommandLine {
    QString program;  // the first argument, as written (looked up on PATH when it has no "/")
    QStringList arguments;
};

// The program and arguments of `command` for `file`; an empty program when the command is empty or its
// quotes do not close.
EditorCommandLine BuildEditorCommandLine(const QString &command, const QString &file);

// The program a command names: its first argument, as written.
QString commandProgram(const QString &command);
// That program's executable file: the argument itself when it has a "/", else found on PATH; empty when
// there is no such executable.
QString findCommandProgram(const QString &command);

} // namespace zelicon::librarian
