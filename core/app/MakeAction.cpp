#include "core/app/MakeAction.h"

#include <QAction>

namespace zelicon {

QAction *makeAction(QObject *owner, const char *caption, const char *hint, const QKeySequence &shortcut)
{
    auto *action = new QAction(QString::fromLatin1(caption), owner);
    action->setStatusTip(QString::fromLatin1(hint));
    action->setToolTip(QString::fromLatin1(hint));
    action->setShortcut(shortcut);
    return action;
}

} // namespace zelicon
