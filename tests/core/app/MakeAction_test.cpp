// The shared action maker: the hint is both the status tip and the tooltip, and the owner frees the action;
// a table's rows become the window's actions in table order, with pictures only where a row names one.

#include "core/app/MakeAction.h"

#include <QAction>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <vector>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(MakeAction, HintIsStatusTipAndToolTip)
{
    QObject owner;
    // The shortcut is given as a key combination here; the table rows further down give it as
    // text.
    const QAction *action = makeAction(&owner, "&Open...", "Opens a file", Qt::CTRL | Qt::Key_O);
    EXPECT_EQ(action->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(action->statusTip(), QStringLiteral("Opens a file"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Opens a file"));
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(action->parent(), &owner);
}

TEST(MakeAction, WithoutShortcutHasNone)
{
    QObject owner;
    EXPECT_TRUE(makeAction(&owner, "Home", "")->shortcut().isEmpty());
}

TEST(MakeAction, OwnerFreesIt)
{
    // A QPointer becomes null when its object is deleted, so it can be read after the block where
    // a plain pointer would dangle.
    QPointer<QAction> action;
    {
        QObject owner;
        action = makeAction(&owner, "Exit", "Quits");
    }
    EXPECT_TRUE(action.isNull());
}

// A window with three actions to fill.
struct Window : QObject {
    QAction *atOpen = nullptr;
    QAction *atExit = nullptr;
    QAction *atHome = nullptr;
};

// The rows start with the exit action while the struct declares the open action first, so the
// order of the result can come only from the table.
TEST(MakeActions, EachRowFillsItsMemberInTableOrder)
{
    const ActionRow<Window> rows[] = {
        {&Window::atExit, "E&xit", "Closes the application", "Alt+F4"},
        {&Window::atOpen, "&Open...", "Opens a file", "Ctrl+O"},
        {&Window::atHome, "&Home Page", nullptr},
    };
    Window window;
    const QList<QAction *> made = makeActions(window, rows);
    EXPECT_EQ(made, (QList<QAction *>{window.atExit, window.atOpen, window.atHome}));
    // findChildren() lists direct children in the order they were added, so equality shows both
    // that the window owns the actions and that they were created in row order.
    EXPECT_EQ(window.findChildren<QAction *>(), made);
    EXPECT_EQ(window.atExit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(window.atExit->statusTip(), QStringLiteral("Closes the application"));
    EXPECT_EQ(window.atExit->toolTip(), QStringLiteral("Closes the application"));
    EXPECT_EQ(window.atExit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(window.atOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // A null hint is the window's to set later; a row without a shortcut has none.
    EXPECT_TRUE(window.atHome->statusTip().isEmpty());
    EXPECT_TRUE(window.atHome->shortcut().isEmpty());
}

// A window that keeps its actions apart from itself, behind ui().
struct Widgets {
    QAction *atOpen = nullptr;
    QAction *atExit = nullptr;
};

// Widgets is no QObject and cannot own anything, so the owner is passed separately: the pointers
// are stored in one object while the other becomes the parent.
TEST(MakeActions, AWindowOwnsTheActionsItKeepsApartAndEachHasItsRowsName)
{
    const ActionRow<Widgets> rows[] = {
        {&Widgets::atOpen, "&Open...", "Opens a file", "Ctrl+O", kNoPicture, "atOpen"},
        {&Widgets::atExit, "E&xit", "Closes the application"},
    };
    QPointer<QAction> open;
    {
        QObject owner;
        Widgets widgets;
        const QList<QAction *> made = makeActions(owner, widgets, rows);
        EXPECT_EQ(made, (QList<QAction *>{widgets.atOpen, widgets.atExit}));
        EXPECT_EQ(owner.findChildren<QAction *>(), made);
        EXPECT_EQ(widgets.atOpen->objectName(), QStringLiteral("atOpen"));
        EXPECT_TRUE(widgets.atExit->objectName().isEmpty()) << "a row without a name";
        EXPECT_EQ(widgets.atOpen->statusTip(), QStringLiteral("Opens a file"));
        EXPECT_EQ(widgets.atOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        // Copied out because `widgets` ends with the block, together with the owner.
        open = widgets.atOpen;
    }
    EXPECT_TRUE(open.isNull()) << "the owner frees them";
}

// A shortcut written as text must give the same key sequence as the matching Qt key codes, for
// single keys as well as for combinations.
TEST(MakeActions, ShortcutTextsMeanTheirKeys)
{
    const struct {
        const char *text;
        QKeySequence keys;
    } cases[] = {
        {"F2", QKeySequence(Qt::Key_F2)},
        {"Esc", QKeySequence(Qt::Key_Escape)},
        {"Alt+Left", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {"Alt+Home", QKeySequence(Qt::ALT | Qt::Key_Home)},
        {"Shift+E", QKeySequence(Qt::SHIFT | Qt::Key_E)},
        {"Ctrl+I", QKeySequence(Qt::CTRL | Qt::Key_I)},
    };
    QObject owner;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(makeAction(&owner, "Caption", "Hint", c.text)->shortcut(), c.keys);
    }
}

// Picture 0 is a real picture: the third row names it and gets an icon, while the second row,
// which leaves the column out, gets none.
TEST(MakeActions, PicturesOnlyWhereARowNamesOne)
{
    const ActionRow<Window> rows[] = {
        {&Window::atOpen, "&Open...", "Opens a file", "", 2},
        {&Window::atExit, "E&xit", "Closes the application"},
        {&Window::atHome, "&Home Page", "Goes home", "", 0},
    };
    // The pixmap needs a size, since an icon made from an empty one would be null and look like a
    // missing picture.
    QPixmap square(16, 16);
    square.fill(Qt::red);
    std::vector<int> asked;
    Window window;
    // The callback turns a picture number into an icon. It is asked only for rows that name a
    // picture, in table order, hence 2 and then 0.
    makeActions(window, rows, [&](int picture) {
        asked.push_back(picture);
        return QIcon(square);
    });
    EXPECT_EQ(asked, (std::vector<int>{2, 0}));
    EXPECT_FALSE(window.atOpen->icon().isNull());
    EXPECT_TRUE(window.atExit->icon().isNull());
    EXPECT_FALSE(window.atHome->icon().isNull());

    Window withoutPictures;
    // Without a callback a row that names a picture is still accepted; its action simply has no
    // icon.
    makeActions(withoutPictures, rows);
    EXPECT_TRUE(withoutPictures.atOpen->icon().isNull());
}

} // namespace
} // namespace zelicon
