#pragma once
// TFileAssign: how the desktop opens files of one extension, read from the freedesktop.org associations
// (platform/XdgAssociations.h; the type itself from platform/FileTypes.h) in the shape the editor chooser
// wants: the file type (the extension's MIME type), its description and icon name, the default
// application's command as the open command, and every other associated application as a further verb.
// Commands are the suite's command lines (desktop entry quoting, "%1" for the file). Made, read and freed
// by its user; any thread.

#include <QString>

#include <vector>

namespace zelicon::librarian {

// One further application for the file type.
struct TShellCmdItem {
    QString Verb;     // the desktop file id
    QString Caption;  // the application's Name
    QString Command;
    QString Icon;     // the application's icon name or path, empty when it names none
};

class TFileAssign {
public:
    // The extension with or without its leading dot.
    explicit TFileAssign(QString extension);

    // Reads the association; false with ErrorText "Open key failed" (translated) when no application is
    // associated with the type.
    bool Read();

    int CommandCount() const { return static_cast<int>(m_commands.size()); }
    const TShellCmdItem &Command(int index) const { return m_commands.at(static_cast<std::size_t>(index)); }

    QString Extension;
    QString FileType;
    QString Description;
    QString DefaultIcon;
    QString OpenCommand;
    QString OpenIcon;  // the icon of the default application
    QString ErrorText;

private:
    std::vector<TShellCmdItem> m_commands;
};

} // namespace zelicon::librarian
