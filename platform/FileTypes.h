#pragma once
// What the desktop calls a file and which picture it shows for it, found from the name alone.
//
// extensionType and fileTypeOf read nothing from the file: the MIME type comes from the extension through
// the shared MIME database (matching by extension only, which Qt allows on any thread), and a few
// executable kinds the database names too vaguely get the suite's own names. They return icon names, never
// pictures, so a worker may call them. FileIconCache turns icon names into pictures on the user-interface
// thread: the icon theme's picture for the name, else the one for the type's generic name, else a built-in
// folder or file picture; each name is looked up once.

#include <QHash>
#include <QIcon>
#include <QString>

#include <string_view>

namespace zelicon {

// The MIME database's answer for an extension (with or without its dot). An extension the database does
// not know gives the database's default type (application/octet-stream), `known` false.
struct ExtensionType {
    QString mimeType;
    QString comment;
    QString iconName;
    QString genericIconName;
    bool known = false;
};
ExtensionType extensionType(const QString &extension);

// A type name and the icon names for one entry of a folder listing.
struct FileType {
    QString name;
    QString iconName;
    QString genericIconName;
};

// Translates a user-visible text; the identity when none is given.
using TextTranslator = QString (*)(const QString &);

// The type of `path`: a folder's is the MIME database's folder type; a file's comes from its extension:
// ".dll" "Application extension", ".cpl" "Control panel item", ".ocx" "ActiveX control" and ".icl" "Icon
// library" (these four through `translate`), else the database's comment, and for an extension it does not
// know the extension in upper case without its dot followed by " File" ("PIC File").
FileType fileTypeOf(std::string_view path, bool isFolder, TextTranslator translate = nullptr);

// Pictures for icon names, 16 and 32 pixels. Made on the user-interface thread and used there only. The
// first cache made adds each XDG data folder's "icons" to the theme search path; every cache, when the
// platform names no icon theme (or only "hicolor", as a plain X server without a desktop does), picks
// "Adwaita", the theme the suite installs, and makes it the fallback theme too.
class FileIconCache {
public:
    static constexpr int kSmallSide = 16;
    static constexpr int kLargeSide = 32;

    FileIconCache();

    QIcon icon(const QString &iconName, const QString &genericIconName, bool isFolder);
    // The built-in pictures used when the theme has neither name.
    static QIcon builtInIcon(bool isFolder);

private:
    QHash<QString, QIcon> m_icons;
};

} // namespace zelicon
