// The add-libraries dialog's texts and sort order, without widgets.

#include "librarian/model/AddLibraries.h"

#include <gtest/gtest.h>

using namespace zelicon;
using namespace zelicon::librarian;

TEST(AddLibrariesTexts, SizesAndTotalsIn64Bits)
{
    EXPECT_EQ(librarySizeText(0), "0 bytes") << "nothing is still a number";
    EXPECT_EQ(librarySizeText(999), "999 bytes");
    EXPECT_EQ(librarySizeText(1234), "1,234 bytes");
    // 5,000,000,000 is above 4,294,967,295, so a size cut to 32 bits on the way would come out as
    // "705,032,704 bytes".
    EXPECT_EQ(librarySizeText(5000000000ull), "5,000,000,000 bytes") << "past 32 bits";
    EXPECT_EQ(librariesTotalText(0, 0), "Total 0 libraries, 0 bytes");
    EXPECT_EQ(librariesTotalText(3, 1234567), "Total 3 libraries, 1,234,567 bytes");
    EXPECT_EQ(librariesTotalText(2, 9000000000000ull), "Total 2 libraries, 9,000,000,000,000 bytes");
}

TEST(AddLibrariesTexts, ColumnsCompareNamesIgnoringCaseAndSizesAsNumbers)
{
    // The expected orders below hold indices into this list. Folders run against the file names,
    // so sorting by whole path would give 0, 1, 2 instead of 1, 2, 0.
    const std::vector<AddLibraryItem> items = {
        {"/x/b.icl", "\\games", 5000000000ull, false},
        {"/y/A.icl", "\\Zoo", 10, false},
        {"/z/a.icl", "\\GAMES", 9, true},
    };
    struct Case {
        int column;
        bool descending;
        std::vector<std::size_t> order;
    };
    // Descending is not ascending reversed: equal names keep their given order both ways. For
    // categories, "\\games" (0) stays before "\\GAMES" (2), giving 1, 0, 2, where a plain reversal
    // would give 1, 2, 0.
    const Case cases[] = {
        {kFileNameColumn, false, {1, 2, 0}},  // "A.icl" and "a.icl" are equal: they keep their order
        {kFileNameColumn, true, {0, 1, 2}},
        {kCategoryColumn, false, {0, 2, 1}},
        {kCategoryColumn, true, {1, 0, 2}},
        {kFileSizeColumn, false, {2, 1, 0}},  // 9 < 10 < 5,000,000,000, not as texts
        {kFileSizeColumn, true, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << (c.descending ? " descending" : " ascending"));
        EXPECT_EQ(sortedItemOrder(items, {0, 1, 2}, c.column, c.descending), c.order);
    }
}
