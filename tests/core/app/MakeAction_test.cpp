// The shared action maker: the hint is both the status tip and the tooltip, and the owner frees the action.

#include "core/app/MakeAction.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

namespace zelicon {
namespace {

TEST(MakeAction, HintIsStatusTipAndToolTip)
{
    QObject owner;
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
    QPointer<QAction> action;
    {
        QObject owner;
        action = makeAction(&owner, "Exit", "Quits");
    }
    EXPECT_TRUE(action.isNull());
}

} // namespace
} // namespace zelicon
