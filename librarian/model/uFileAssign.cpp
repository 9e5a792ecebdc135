/*
 * Resolves an extension to its file type, then asks the desktop's associations which applications
 * open that type. The default application fills the open command and icon, the others the command
 * list. Callers construct the object, call Read and then use its fields.
 */
#include "librarian/model/uFileAssign.h"

#include "core/config/uLanguage.h"
#include "platform/FileTypes.h"
#include "platform/XdgAssociations.h"

namespace zelicon::librarian {

TFileAssign::TFileAssign(QString extension) : Extension(std::move(extension))
{
    if (!Extension.startsWith('.'))
        Extension.prepend('.');
}

bool TFileAssign::Read()
{
    // Clearing first lets Read be repeated without piling up commands or keeping an old error.
    m_commands.clear();
    OpenCommand.clear();
    OpenIcon.clear();
    ErrorText.clear();
    const ExtensionType type = extensionType(Extension);
    FileType = type.mimeType;
    Description = type.comment;
    DefaultIcon = type.iconName;

    const MimeAssociations found = mimeAssociations(XdgFolders::fromEnvironment(), FileType.toStdString());
    if (!found.defaultApplication && found.others.empty()) {
        ErrorText = Translate(QStringLiteral("Open key failed"));
        return false;
    }
    // With other applications but no default, Read still succeeds and OpenCommand stays empty.
    if (found.defaultApplication) {
        OpenCommand = QString::fromStdString(commandFromExec(*found.defaultApplication));
        OpenIcon = QString::fromStdString(found.defaultApplication->icon);
    }
    for (const DesktopApplication &application : found.others) {
        m_commands.push_back({QString::fromStdString(application.id), QString::fromStdString(application.name),
                              QString::fromStdString(commandFromExec(application)),
                              QString::fromStdString(application.icon)});
    }
    return true;
}

} // namespace zelicon::librarian
