// The OK and Cancel row every dialog of this kind ends with.

#include "core/ui/DialogButtons.h"

#include "ScopedLanguage.h"
#include "WidgetTest.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace zelicon {
namespace {

TEST(DialogButtons, PartsAboveOkTheDefaultAndCancelThatRejects)
{
    // Each line maps a source text to its translation, with the ampersand of the shortcut key as
    // part of both. It is set before the buttons are made, which take their texts from it.
    test::ScopedLanguage language("&OK=&Gut\n&Cancel=&Abbrechen\n");
    QDialog dialog;
    auto *top = new QLabel(&dialog);
    auto *middle = new QLabel(&dialog);
    int okClicks = 0;
    // The callback holds okClicks by reference, so the counter is declared first and outlives the
    // clicks.
    const OkCancelButtons buttons = layOutWithOkCancel(&dialog, {top, middle}, [&] { ++okClicks; });
    EXPECT_EQ(buttons.ok->text(), "&Gut");
    EXPECT_EQ(buttons.cancel->text(), "&Abbrechen");
    EXPECT_TRUE(buttons.ok->isDefault());
    EXPECT_FALSE(buttons.cancel->isDefault());

    auto *column = qobject_cast<QVBoxLayout *>(dialog.layout());
    ASSERT_NE(column, nullptr);
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), top);
    EXPECT_EQ(column->itemAt(1)->widget(), middle);
    // The third entry is a nested layout, not a widget, so it is asked for through layout().
    auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(2)->layout());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count(), 3);
    EXPECT_NE(row->itemAt(0)->spacerItem(), nullptr) << "a stretch pushes the buttons right";
    EXPECT_EQ(row->itemAt(1)->widget(), buttons.ok);
    EXPECT_EQ(row->itemAt(2)->widget(), buttons.cancel);

    // The spies have to be connected before the clicks, since they record just the signals sent
    // from then on.
    const QSignalSpy rejected(&dialog, &QDialog::rejected);
    const QSignalSpy accepted(&dialog, &QDialog::accepted);
    buttons.ok->click();
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(accepted.count(), 0) << "what OK does is the caller's";
    buttons.cancel->click();
    EXPECT_EQ(rejected.count(), 1);
}

} // namespace
} // namespace zelicon
