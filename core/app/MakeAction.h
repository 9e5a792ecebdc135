#pragma once
// How the suite's windows make a menu action: one caption, one hint shown both in the status bar and as the
// tooltip, and an optional shortcut. The action is owned by the QObject given; UI thread only.

#include <QKeySequence>

class QAction;
class QObject;

namespace zelicon {

// A new action owned by `owner`, with the Latin-1 `caption`, `hint` (status tip and tooltip) and `shortcut`.
QAction *makeAction(QObject *owner, const char *caption, const char *hint, const QKeySequence &shortcut = {});

} // namespace zelicon
