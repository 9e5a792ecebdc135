// The OK and Cancel row every dialog of this kind ends with.

#include "core/ui/DialogButtons.h"

#include "ScopedLanguage.h"
#include "WidgetTest.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <QSignalSpy>

namespace zelicon {
namespace {

TEST(DialogButtons, OkIsTheDefaultCancelRejectsAndBothSitRightInOrder)
{
    test::ScopedLanguage language("&OK=&Gut\n&Cancel=&Abbrechen\n");
    QDialog dialog;
    const OkCancelButtons buttons = makeOkCancelButtons(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(buttons.row);
    EXPECT_EQ(buttons.ok->text(), "&Gut");
    EXPECT_EQ(buttons.cancel->text(), "&Abbrechen");
    EXPECT_TRUE(buttons.ok->isDefault());
    EXPECT_FALSE(buttons.cancel->isDefault());
    EXPECT_EQ(buttons.ok->parent(), &dialog);
    ASSERT_EQ(buttons.row->count(), 3);
    EXPECT_NE(buttons.row->itemAt(0)->spacerItem(), nullptr) << "a stretch pushes the buttons right";
    EXPECT_EQ(buttons.row->itemAt(1)->widget(), buttons.ok);
    EXPECT_EQ(buttons.row->itemAt(2)->widget(), buttons.cancel);

    const QSignalSpy rejected(&dialog, &QDialog::rejected);
    const QSignalSpy accepted(&dialog, &QDialog::accepted);
    buttons.ok->click();
    EXPECT_EQ(accepted.count(), 0) << "what OK does is the caller's";
    buttons.cancel->click();
    EXPECT_EQ(rejected.count(), 1);
}

} // namespace
} // namespace zelicon
