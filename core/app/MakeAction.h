#pragma once
// How the suite's windows, panes and dialogs make their menu actions: one caption, one hint shown both in
// the status bar and as the tooltip, an optional shortcut, an optional picture and an optional object name.
// A window lists its actions as rows of a table (ActionRow) and makes them with makeActions, in table
// order; makeAction is the step behind it. The actions are owned by the QObject given; UI thread only.

#include <QIcon>
#include <QKeySequence>
#include <QList>

#include <functional>
#include <span>
#include <type_traits>

class QAction;
class QObject;

namespace zelicon {

// A new action owned by `owner`, with the UTF-8 `caption`, `hint` (status tip and tooltip) and `shortcut`.
QAction *makeAction(QObject *owner, const char *caption, const char *hint, const QKeySequence &shortcut = {});
// The same with the shortcut in portable text ("Ctrl+O", "" for none) and a picture (a null icon for none).
QAction *makeAction(QObject *owner, const char *caption, const char *hint, const char *shortcut, const QIcon &icon = {});

// A row without a picture.
inline constexpr int kNoPicture = -1;

// One row of a window's action table: the window's member that receives the action, the English caption
// and hint (also the translation keys; a null hint is set later by the window), the shortcut in portable
// text, the number of the window's picture, and the action's object name (none when null).
template <class Window>
struct ActionRow {
    QAction *Window::*action;
    const char *caption;
    const char *hint;
    const char *shortcut = "";
    int picture = kNoPicture;
    const char *name = nullptr;
};

// The icon of one of a window's picture numbers.
using PictureOf = std::function<QIcon(int picture)>;

// Names `action` after a row (nothing when the row gives no name).
void nameAction(QAction *action, const char *name);

// Makes the action of each row, owned by `owner`, stores it in the row's member of `members` (a window
// that keeps its widgets apart, behind ui()) and returns them all, in table order. A row's picture is asked
// of `pictureOf`.
template <class Members>
QList<QAction *> makeActions(QObject &owner, Members &members,
                             std::type_identity_t<std::span<const ActionRow<Members>>> rows,
                             const PictureOf &pictureOf = {})
{
    QList<QAction *> made;
    for (const ActionRow<Members> &row : rows) {
        const QIcon icon = row.picture != kNoPicture && pictureOf ? pictureOf(row.picture) : QIcon();
        QAction *action = makeAction(&owner, row.caption, row.hint, row.shortcut, icon);
        nameAction(action, row.name);
        members.*row.action = action;
        made.append(action);
    }
    return made;
}

// The same for a window that holds its actions itself.
template <class Window>
QList<QAction *> makeActions(Window &window, std::type_identity_t<std::span<const ActionRow<Window>>> rows,
                             const PictureOf &pictureOf = {})
{
    return makeActions<Window>(window, window, rows, pictureOf);
}

} // namespace zelicon
