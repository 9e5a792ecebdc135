#pragma once
// TRegSysDir: the user's shell folders under the names the suite gives them, read once when the object is
// made. "Desktop", "Personal" (documents), "My Pictures" and "Templates" are the user's XDG folders as
// xdg-user-dir reports them; the desktop has no counterpart of the other seven, which stay empty. Made,
// read and freed by whoever needs a folder; any thread.

#include <QString>

namespace zelicon::librarian {

class TRegSysDir {
public:
    TRegSysDir();

    QString Personal;
    QString Favorites;
    QString History;
    QString Desktop;
    QString MyPictures;
    QString SendTo;
    QString StartMenu;
    QString Startup;
    QString Templates;
    QString Programs;
    QString Fonts;
};

} // namespace zelicon::librarian
