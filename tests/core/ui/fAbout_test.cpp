// The about box's texts, in English and through a language file.

#include "core/ui/fAbout.h"

#include "ScopedLanguage.h"
#include "WidgetTest.h"

#include <QLabel>
#include <QPushButton>

namespace zelicon {
namespace {

// Holds the six visible strings of the box so that one comparison checks them together. The
// defaulted equality compares them in declaration order, and the stream operator prints them when
// a check fails.
struct AboutTexts {
    QString caption, softName, copyright1, copyright2, note, ok;
    friend bool operator==(const AboutTexts &, const AboutTexts &) = default;
    friend std::ostream &operator<<(std::ostream &out, const AboutTexts &t)
    {
        return out << (QStringList{t.caption, t.softName, t.copyright1, t.copyright2, t.note, t.ok}.join(" | ")).toStdString();
    }
};

// The braces fill AboutTexts by position, so this order has to match the order of its members.
AboutTexts texts(const TfrmAbout &form)
{
    return {form.windowTitle(),      form.lbSoftName->text(), form.lbCopyright1->text(),
            form.lbCopyright2->text(), form.lbNote->text(),   form.btnOK->text()};
}

TEST(fAbout, EnglishTextsAndBanner)
{
    TfrmAbout form;
    EXPECT_EQ(texts(form), (AboutTexts{"About ZelIcon Pro", "ZelIcon Pro 5 (Build: 2005.10.18)",
                                       "Copyright (C) 2005 ZelIcon Pro developers", "All rights reserved.",
                                       "The icon sets shown here belong to their authors.", "&OK"}));
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(400, 90));
}

TEST(fAbout, ProductTextsThroughTheCopyrightSection)
{
    test::ScopedLanguage language("About=Über\nAll rights reserved.=Alle Rechte vorbehalten.\n&OK=&Gut\n"
                                  "ZelIcon Pro=Strings is the wrong section\n",
                                  "[Copyright]\nZelIcon Pro=ZelIkon Profi\n"
                                  "Copyright (C) 2005 ZelIcon Pro developers=(C) 2005 die Entwickler\n");
    TfrmAbout form;
    EXPECT_EQ(texts(form), (AboutTexts{"Über ZelIkon Profi", "ZelIkon Profi 5 (Build: 2005.10.18)",
                                       "(C) 2005 die Entwickler", "Alle Rechte vorbehalten.",
                                       "The icon sets shown here belong to their authors.", "&Gut"}));
}

TEST(fAbout, ShowAboutClosesWithOk)
{
    bool shown = false;
    // Registered before ShowAbout, because that call returns only after the box has closed, and
    // the click in this handler is what closes it.
    test::onNextModal([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmAbout *>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        form->btnOK->click();
    });
    ShowAbout();
    EXPECT_TRUE(shown);
    EXPECT_EQ(test::findTopLevel<TfrmAbout>(), nullptr);
}

} // namespace
} // namespace zelicon
