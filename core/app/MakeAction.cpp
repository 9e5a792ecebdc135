/*
 * Builds a QAction as a child of the caller's object from UTF-8 texts. The overload that takes
 * shortcut text parses it into a key sequence, delegates to the first one and then sets the icon.
 */
#include "core/app/MakeAction.h"

#include <QAction>

namespace zelicon {

QAction *makeAction(QObject *owner, const char *caption, const char *hint, const QKeySequence &shortcut)
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setStatusTip(QString::fromUtf8(hint));
    action->setToolTip(QString::fromUtf8(hint));
    action->setShortcut(shortcut);
    return action;
}

QAction *makeAction(QObject *owner, const char *caption, const char *hint, const char *shortcut, const QIcon &icon)
{
    QAction *action = makeAction(owner, caption, hint, QKeySequence(QString::fromLatin1(shortcut)));
    if (!icon.isNull())
        action->setIcon(icon);
    return action;
}

void nameAction(QAction *action, const char *name)
{
    // On null the action keeps the object name it has.
    if (name)
        action->setObjectName(QString::fromLatin1(name));
}

} // namespace zelicon
