#include "core/ui/fPlugInOpt.h"

#include "ScopedLanguage.h"
#include "WidgetTest.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace zelicon {
namespace {

struct QualityShown {
    int slider;
    int number;
    QString level;
    friend bool operator==(const QualityShown &, const QualityShown &) = default;
    friend std::ostream &operator<<(std::ostream &out, const QualityShown &q)
    {
        return out << q.slider << "/" << q.number << "/" << q.level.toStdString();
    }
};

QualityShown shown(const TfrmPlugInOpt &form)
{
    return {form.sliderQuality->value(), form.editQuality->value(), form.combQuality->currentText()};
}

TEST(ExportOptionRules, QualityBandsAndLevels)
{
    struct Case {
        int stored;
        int quality;
        TQualityLevel level;
    };
    const Case cases[] = {
        {-5, 0, TQualityLevel::Low},       {0, 0, TQualityLevel::Low},       {30, 30, TQualityLevel::Low},
        {31, 31, TQualityLevel::Medium},   {50, 50, TQualityLevel::Medium},  {51, 51, TQualityLevel::High},
        {80, 80, TQualityLevel::High},     {81, 81, TQualityLevel::Maximum}, {100, 100, TQualityLevel::Maximum},
        {120, 100, TQualityLevel::Maximum}, {INT32_MIN, 0, TQualityLevel::Low}, {INT32_MAX, 100, TQualityLevel::Maximum},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(clampQuality(c.stored), c.quality) << c.stored;
        EXPECT_EQ(qualityLevel(clampQuality(c.stored)), c.level) << c.stored;
    }
    const int levels[] = {30, 50, 80, 100};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(levelQuality(i), levels[i]);
    EXPECT_EQ(levelQuality(-1), 50) << "no choice";
}

TEST(PlugInOptions, SetQualityShowsTheBandOnAllThreeControls)
{
    TfrmPlugInOpt form;
    const std::pair<int, QualityShown> cases[] = {
        {120, {100, 100, "Maximum"}}, {-5, {0, 0, "Low"}},   {30, {30, 30, "Low"}},   {31, {31, 31, "Medium"}},
        {50, {50, 50, "Medium"}},     {51, {51, 51, "High"}}, {80, {80, 80, "High"}}, {81, {81, 81, "Maximum"}},
    };
    for (const auto &[value, expected] : cases) {
        form.SetQuality(value);
        EXPECT_EQ(shown(form), expected) << "SetQuality(" << value << ")";
        EXPECT_EQ(form.GetQuality(), expected.slider);
    }
}

TEST(PlugInOptions, EachControlTheUserMovesSetsTheOthers)
{
    TfrmPlugInOpt form;
    form.SetQuality(90);
    form.combQuality->activated(1);  // the user picks "Medium"
    EXPECT_EQ(shown(form), (QualityShown{50, 50, "Medium"}));
    form.combQuality->setCurrentIndex(0);
    form.combQuality->activated(0);
    EXPECT_EQ(shown(form), (QualityShown{30, 30, "Low"}));
    form.combQuality->setCurrentIndex(2);
    form.combQuality->activated(2);
    EXPECT_EQ(shown(form), (QualityShown{80, 80, "High"}));
    form.combQuality->setCurrentIndex(3);
    form.combQuality->activated(3);
    EXPECT_EQ(shown(form), (QualityShown{100, 100, "Maximum"}));

    form.editQuality->setValue(51);  // typed
    EXPECT_EQ(shown(form), (QualityShown{51, 51, "High"})) << "the level shown must not turn 51 into 80";
    form.sliderQuality->setValue(31);  // dragged
    EXPECT_EQ(shown(form), (QualityShown{31, 31, "Medium"}));
    EXPECT_EQ(form.GetQuality(), 31);
}

TEST(PlugInOptions, ModeShowsOnlyItsTabWithItsCaption)
{
    const std::tuple<TPlugInOptMode, int, const char *> cases[] = {
        {TPlugInOptMode::Jpeg, 0, "JPEG Export Options"},
        {TPlugInOptMode::Pnm, 1, "PBM/PGM/PPM Export Options"},
        {TPlugInOptMode::Tiff, 2, "TIF Export Options"},
    };
    for (const auto &[mode, tab, caption] : cases) {
        TfrmPlugInOpt form;
        EXPECT_EQ(form.windowTitle(), "Graphics Options");
        form.SetMode(mode);
        EXPECT_EQ(form.windowTitle(), caption);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.PageControl1->isTabVisible(i), i == tab) << caption << " tab " << i;
        EXPECT_EQ(form.PageControl1->currentIndex(), tab);
    }
}

TEST(PlugInOptions, TextsAndTranslation)
{
    {
        const TfrmPlugInOpt form;
        EXPECT_EQ(form.PageControl1->tabText(0), "JPEG");
        EXPECT_EQ(form.PageControl1->tabText(1), "PBM/PGM/PPM");
        EXPECT_EQ(form.PageControl1->tabText(2), "TIF");
        EXPECT_EQ(form.GroupBox1->title(), "Image quality");
        EXPECT_EQ(form.Label1->text(), "small file");
        EXPECT_EQ(form.Label2->text(), "large file");
        EXPECT_EQ(form.btnOK->text(), "&OK");
        EXPECT_TRUE(form.btnOK->isDefault());
        EXPECT_GE(form.width(), 303);
        EXPECT_GE(form.height(), 216);
    }
    const test::ScopedLanguage language("Store Type=Speicherart\nsmall file=kleine Datei\n"
                                        "TIF Export Options=TIF-Optionen\n&Reset=&Zurücksetzen\n");
    TfrmPlugInOpt form;
    EXPECT_EQ(form.GroupBox2->title(), "Speicherart");
    EXPECT_EQ(form.Label1->text(), "kleine Datei");
    EXPECT_EQ(form.btnReset->text(), QString::fromUtf8("&Zurücksetzen"));
    form.SetMode(TPlugInOptMode::Tiff);
    EXPECT_EQ(form.windowTitle(), "TIF-Optionen");
}

TEST(PlugInOptions, ResetChangesOnlyTheOptionOfTheMode)
{
    struct State {
        int quality;
        int storeType;
        int compression;
        bool operator==(const State &) const = default;
    };
    const std::pair<TPlugInOptMode, State> cases[] = {
        {TPlugInOptMode::Jpeg, {75, 1, 1}},
        {TPlugInOptMode::Pnm, {20, 0, 1}},
        {TPlugInOptMode::Tiff, {20, 1, 0}},
    };
    for (const auto &[mode, expected] : cases) {
        TfrmPlugInOpt form;
        form.SetMode(mode);
        form.SetQuality(20);
        form.SetStoreType(1);
        form.SetTifCompression(1);
        form.btnReset->click();
        const State after{form.GetQuality(), form.GetStoreType(), form.GetTifCompression()};
        EXPECT_TRUE(after == expected) << "mode " << int(mode) << ": " << after.quality << " " << after.storeType
                                       << " " << after.compression;
        if (mode == TPlugInOptMode::Jpeg) {
            EXPECT_EQ(shown(form), (QualityShown{75, 75, "High"}));
        }
    }
}

TEST(PlugInOptions, StoreTypeAndCompressionMapOnlyOneToTheSecondEntry)
{
    TfrmPlugInOpt form;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 0}, {7, 0}, {255, 0}, {-1, 0}};
    for (const auto &[stored, index] : cases) {
        form.SetStoreType(stored);
        form.SetTifCompression(stored);
        EXPECT_EQ(form.combCompress->currentIndex(), index) << stored;
        EXPECT_EQ(form.combTifComp->currentIndex(), index) << stored;
        EXPECT_EQ(form.GetStoreType(), index);
        EXPECT_EQ(form.GetTifCompression(), index);
    }
    EXPECT_EQ(form.combCompress->itemText(0), "Text");
    EXPECT_EQ(form.combCompress->itemText(1), "Binary");
    EXPECT_EQ(form.combTifComp->itemText(0), "NONE");
    EXPECT_EQ(form.combTifComp->itemText(1), "JPEG");
}

TfrmPlugInOpt *optionsDialog(QWidget *modal)
{
    auto *form = qobject_cast<TfrmPlugInOpt *>(modal);
    EXPECT_NE(form, nullptr);
    return form;
}

TEST(PlugInOptionEntries, OkHandsBackTheValueShown)
{
    std::int32_t quality = 120;
    int openedAt = -1;
    test::onNextModal([&](QWidget *modal) {
        TfrmPlugInOpt *form = optionsDialog(modal);
        openedAt = form->GetQuality();
        EXPECT_EQ(form->mode(), TPlugInOptMode::Jpeg);
        form->editQuality->setValue(51);
        form->btnOK->click();
    });
    EXPECT_TRUE(EditJpegQuality(quality));
    EXPECT_EQ(openedAt, 100);
    EXPECT_EQ(quality, 51);

    std::uint8_t storeType = 7;
    test::onNextModal([&](QWidget *modal) {
        TfrmPlugInOpt *form = optionsDialog(modal);
        EXPECT_EQ(form->mode(), TPlugInOptMode::Pnm);
        EXPECT_EQ(form->combCompress->currentText(), "Text");
        form->btnOK->click();
    });
    EXPECT_TRUE(EditPnmStoreType(storeType));
    EXPECT_EQ(storeType, 0);

    std::uint8_t compression = 0;
    test::onNextModal([&](QWidget *modal) {
        TfrmPlugInOpt *form = optionsDialog(modal);
        EXPECT_EQ(form->mode(), TPlugInOptMode::Tiff);
        form->combTifComp->setCurrentIndex(1);
        form->btnOK->click();
    });
    EXPECT_TRUE(EditTiffCompression(compression));
    EXPECT_EQ(compression, 1);
}

TEST(PlugInOptionEntries, CancelEscapeOrCloseLeaveTheValue)
{
    const std::pair<const char *, std::function<void(TfrmPlugInOpt *)>> ways[] = {
        {"Cancel", [](TfrmPlugInOpt *form) { form->btnCancel->click(); }},
        {"Escape", [](TfrmPlugInOpt *form) { test::sendKey(form, Qt::Key_Escape); }},
        {"close box", [](TfrmPlugInOpt *form) { form->close(); }},
    };
    for (const auto &[what, leave] : ways) {
        SCOPED_TRACE(what);
        std::int32_t quality = 120;
        test::onNextModal([&, leave = leave](QWidget *modal) {
            TfrmPlugInOpt *form = optionsDialog(modal);
            form->combQuality->activated(0);
            leave(form);
        });
        EXPECT_FALSE(EditJpegQuality(quality));
        EXPECT_EQ(quality, 120);

        std::uint8_t storeType = 7;
        test::onNextModal([&, leave = leave](QWidget *modal) {
            TfrmPlugInOpt *form = optionsDialog(modal);
            form->combCompress->setCurrentIndex(1);
            leave(form);
        });
        EXPECT_FALSE(EditPnmStoreType(storeType));
        EXPECT_EQ(storeType, 7);

        std::uint8_t compression = 1;
        test::onNextModal([&, leave = leave](QWidget *modal) {
            TfrmPlugInOpt *form = optionsDialog(modal);
            form->btnReset->click();
            leave(form);
        });
        EXPECT_FALSE(EditTiffCompression(compression));
        EXPECT_EQ(compression, 1);
    }
}

} // namespace
} // namespace zelicon
