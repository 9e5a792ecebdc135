// The Create icons dialog's decisions without widgets: the filter the two combo boxes stand for, and the
// history record after an export.

#include "netpick/harvest/CreateIconsRules.h"

#include "core/config/uConf.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zelicon::netpick {
namespace {

// Checks the first entry by index, not by its text: "Alle Formate" at index 0 sets no format,
// while "GIF" at index 2 does.
TEST(CreateIconsRules, TheComboBoxesMapToTheListsFilter)
{
    struct Case {
        const char *fault;
        int type;
        QString typeText;
        int size;
        ImageFilter filter;
    };
    // The last two numbers of a filter are the largest and the smallest size. The three size
    // entries meet without gap or overlap: up to 128, 129 to 256, 257 to 10000. A row with either
    // box off its first entry has the flag set, even index 4, which adds no limits.
    const Case cases[] = {
        {"both on their first entry: no filter", 0, "All Formats", 0, {false, "", 0, 0}},
        {"the first entry's text is no extension", 0, "Alle Formate", 2, {true, "", 256, 129}},
        {"a format alone", 2, "GIF", 0, {true, "GIF", 0, 0}},
        {"a format's text is trimmed", 4, " PNG ", 0, {true, "PNG", 0, 0}},
        {"Small", 0, "All Formats", 1, {true, "", 128, 0}},
        {"Medium", 1, "JPG", 2, {true, "JPG", 256, 129}},
        {"Large", 2, "GIF", 3, {true, "GIF", 10000, 257}},
        {"an entry past the table has no size test", 0, "All Formats", 4, {true, "", 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(imageFilterFor(c.type, c.typeText, c.size), c.filter);
    }
}

TEST(CreateIconsRules, AnExportFolderIsRecordedOnceAndAnInsertIntoNineteenLeavesNineteen)
{
    test::ScratchFolder dir;
    TConfig config(dir.file("zeliconpro.ini"));
    QStringList history;
    for (int i = 0; i < 19; ++i)
        history += QString("/out/%1").arg(i);

    // The blanks round the folder are dropped before the lookup, so " /out/5 " matches the sixth
    // entry and the list keeps its order.
    EXPECT_FALSE(recordExportFolder(config, history, " /out/5 ")) << "listed already";
    EXPECT_EQ(history.at(5), "/out/5");
    EXPECT_EQ(config.GetString(kImpNetpickSection, "HistPath"), "") << "nothing written for a listed folder";

    // The new folder goes in at the front and pushes out "/out/18", so the list still holds
    // nineteen.
    EXPECT_TRUE(recordExportFolder(config, history, " /new "));
    ASSERT_EQ(history.size(), kMaxImpHistory);
    EXPECT_EQ(history.constFirst(), "/new");
    EXPECT_EQ(history.constLast(), "/out/17");
    EXPECT_EQ(config.GetString(kImpNetpickSection, "HistPath"), "/new");
    EXPECT_EQ(config.GetString(kImpNetpickSection, "HistPath0"), "/new");
    // Only the first ten entries reach the configuration, numbered from 0; "/new" took place 0,
    // which moves "/out/8" to place 9.
    EXPECT_EQ(config.GetString(kImpNetpickSection, "HistPath9"), "/out/8");
    EXPECT_EQ(config.GetInt(kImpNetpickSection, "HistPathCount"), 10);

    ASSERT_TRUE(config.Save());
    const std::string ini = test::readFile(dir.file("zeliconpro.ini"));
    EXPECT_NE(ini.find("HistPathCount=10\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("HistPath10="), std::string::npos) << ini;
}

} // namespace
} // namespace zelicon::netpick
