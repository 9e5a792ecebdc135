/*
 * Looks up four user folders at construction through one helper that converts each path to
 * QString; the remaining fields start empty.
 */
#include "librarian/model/uRegistry.h"

#include "platform/UserFolders.h"

namespace zelicon::librarian {

namespace {

QString folder(const char *name) { return QString::fromStdString(userFolder(name)); }

} // namespace

TRegSysDir::TRegSysDir()
    : Personal(folder("DOCUMENTS")), Desktop(folder("DESKTOP")), MyPictures(folder("PICTURES")),
      Templates(folder("TEMPLATES"))
{
}

} // namespace zelicon::librarian
