// The icon list: ownership, the modified flags and duplicate removal.
#include "IconBlocks.h"

#include "core/icon/uIconList.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace zelicon;
using qvicon::test::makeIconBlock;

namespace {

// For each colour, in order, the icon gets one solid 16 × 16 image at 24 bits: {1, 2} gives two
// images, {} an icon without images. Colours and name are separate so that a test can vary one
// without the other.
std::unique_ptr<TQVIcon> iconOf(const std::vector<std::uint32_t> &colours, std::string_view name = {})
{
    auto icon = std::make_unique<TQVIcon>();
    icon->SetName(name);
    for (const std::uint32_t colour : colours)
        EXPECT_TRUE(icon->AddImage(makeIconBlock({.width = 16, .height = 16, .bitCount = 24,
                                                  .pixel = [colour](int, int) { return colour; }})));
    return icon;
}

// Flattens the list to its names, so that one comparison checks both which icons are left and
// their order.
std::vector<std::string> names(const TQVIconList &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Icon(i)->Name());
    return out;
}

} // namespace

TEST(IconList, RemoveDuplicatesKeepsTheFirstOfEachGroupInOrder)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::vector<std::uint32_t>, const char *>> icons;
        std::vector<std::string> kept;
        // Icons given less icons kept: the first case has 5, keeps A1 and B1, and so removes 3.
        int removed;
    } const cases[] = {
        {"A, B, A, A, B", {{{1}, "A1"}, {{2}, "B1"}, {{1}, "A2"}, {{1}, "A3"}, {{2}, "B2"}}, {"A1", "B1"}, 3},
        {"names do not count", {{{1, 2}, "x"}, {{1, 2}, "y"}}, {"x"}, 1},
        {"image order counts", {{{1, 2}, "x"}, {{2, 1}, "y"}, {{1}, "z"}, {{1, 2, 1}, "w"}}, {"x", "y", "z", "w"}, 0},
        {"icons without images are equal", {{{}, "e1"}, {{3}, "c"}, {{}, "e2"}}, {"e1", "c"}, 1},
        {"empty list", {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIconList list;
        for (const auto &[colours, name] : c.icons)
            list.Add(iconOf(colours, name));
        // Icon(0) throws on an empty list, hence the null. The address is taken before the removal
        // so that a copy in the same place would be noticed.
        const TQVIcon *first = list.Count() ? list.Icon(0) : nullptr;
        // Add has set the flag; cleared here, it shows below what RemoveDuplicates alone did.
        list.SetModified(false);
        // -1 is no right answer, so the cases that remove nothing also prove that 0 is written.
        int count = -1;
        EXPECT_TRUE(list.RemoveDuplicates(count));
        EXPECT_EQ(count, c.removed);
        EXPECT_EQ(names(list), c.kept);
        EXPECT_EQ(list.Modified(), c.removed > 0);
        if (first) {
            EXPECT_EQ(list.Icon(0), first) << "the kept icons are the same objects";
        }
    }
}

// Modified() reads the list's own flag, while IsModified() also takes the icons' flags into
// account; SetModified(false) has to reach both.
TEST(IconList, ClearingTheFlagClearsEveryIcon)
{
    TQVIconList list;
    list.Add(iconOf({1}));
    list.Add(iconOf({2}));
    EXPECT_TRUE(list.Modified());
    list.SetModified(false);
    EXPECT_FALSE(list.IsModified());
    EXPECT_FALSE(list.Icon(0)->Modified());
    EXPECT_FALSE(list.Icon(1)->Modified());

    // The name is changed on the icon directly, so the list's own flag is not touched and
    // IsModified() must look at the icons.
    list.Icon(1)->SetName("changed");
    EXPECT_TRUE(list.IsModified()) << "a changed icon makes the list modified";
    EXPECT_FALSE(list.Modified()) << "but not the list's own flag";

    // Icon 1 is still flagged from its new name, so the second call has that flag to clear as well
    // as the list's.
    list.SetModified(true);
    list.SetModified(false);
    EXPECT_FALSE(list.IsModified());
}

TEST(IconList, ChangesSetTheListsFlag)
{
    struct Case {
        const char *what;
        std::function<void(TQVIconList &)> change;
        bool modified;
    } const cases[] = {
        {"add", [](TQVIconList &l) { l.Add(iconOf({5})); }, true},
        {"add nothing", [](TQVIconList &l) { l.Add(nullptr); }, false},
        {"delete", [](TQVIconList &l) { l.Delete(0); }, true},
        {"take", [](TQVIconList &l) { l.Take(1); }, true},
        {"take marked", [](TQVIconList &l) { l.TakeMarked({false, true}); }, true},
        {"take none marked", [](TQVIconList &l) { l.TakeMarked({false, false}); }, false},
        {"take all", [](TQVIconList &l) { l.TakeAll(); }, true},
        {"clear", [](TQVIconList &l) { l.Clear(); }, true},
        {"remove no duplicates", [](TQVIconList &l) { int n = 0; l.RemoveDuplicates(n); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQVIconList list;
        list.Add(iconOf({1}));
        // The two icons differ, or the "remove no duplicates" case would remove one; the mark
        // vectors above have two entries to match.
        list.Add(iconOf({2}));
        list.SetModified(false);
        c.change(list);
        EXPECT_EQ(list.Modified(), c.modified);
    }
    TQVIconList empty;
    empty.Clear();
    EXPECT_TRUE(empty.Modified()) << "clearing an empty list sets the flag too";
}

TEST(IconList, AddCopies)
{
    TQVIconList source;
    source.Add(iconOf({1}, "one"));
    source.Add(iconOf({2, 3}, "two"));
    // Cleared so that the copies' set flags cannot have come from the source.
    source.SetModified(false);

    TQVIconList list;
    list.AddCopies(TQVIconList());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.IsModified()) << "copies of an empty list change nothing";

    list.AddCopies(source);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.Modified()) << "the list's own flag stays";
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(list.Icon(i)->SameAs(*source.Icon(i)));
        EXPECT_EQ(list.Icon(i)->Name(), source.Icon(i)->Name());
        EXPECT_NE(list.Icon(i), source.Icon(i));
        EXPECT_TRUE(list.Icon(i)->Modified()) << "every copy is modified";
    }
    EXPECT_FALSE(source.IsModified());

    // Source and target are one list here: copying has to stop at the 2 icons present at the
    // start, giving 4.
    list.AddCopies(list);
    EXPECT_EQ(names(list), (std::vector<std::string> {"one", "two", "one", "two"})) << "a list copied into itself, once";
}

TEST(IconList, IndexErrorsAndOwnership)
{
    TQVIconList list;
    list.Add(iconOf({1}, "a"));
    list.Add(iconOf({2}, "b"));
    list.Add(iconOf({3}, "c"));
    // Valid indices run from 0 to Count() - 1, here 0 to 2. A call that throws leaves the list as
    // it was.
    EXPECT_THROW(list.Icon(3), std::out_of_range);
    EXPECT_THROW(list.Icon(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(3), std::out_of_range);
    EXPECT_THROW(list.Take(-1), std::out_of_range);
    EXPECT_EQ(list.Count(), 3);

    // Ownership passes to the caller and the later icons move down: c goes from index 2 to 1.
    std::unique_ptr<TQVIcon> taken = list.Take(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Name(), "b");
    EXPECT_EQ(names(list), (std::vector<std::string> {"a", "c"}));

    list.Delete(0);
    EXPECT_EQ(names(list), (std::vector<std::string> {"c"}));

    for (const char *name : {"d", "e", "f", "g"})
        list.Add(iconOf({4}, name));
    // The marks need one entry per icon, and the list now holds c, d, e, f and g; the mismatch is
    // found before anything is taken.
    EXPECT_THROW(list.TakeMarked({true}), std::invalid_argument);
    EXPECT_EQ(list.Count(), 5);
    const TQVIcon *const e = list.Icon(2);
    // The result has a slot for each former index, null where the mark is false, so marked[i]
    // belongs to the old index i.
    const std::vector<std::unique_ptr<TQVIcon>> marked = list.TakeMarked({true, false, true, false, true});
    EXPECT_EQ(names(list), (std::vector<std::string> {"d", "f"})) << "the rest keep their order";
    ASSERT_EQ(marked.size(), 5u);
    EXPECT_EQ(marked[0]->Name(), "c");
    EXPECT_EQ(marked[1], nullptr);
    EXPECT_EQ(marked[2].get(), e) << "the icons themselves, not copies";
    EXPECT_EQ(marked[4]->Name(), "g");

    const std::vector<std::unique_ptr<TQVIcon>> all = list.TakeAll();
    EXPECT_EQ(list.Count(), 0);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->Name(), "d") << "every icon, in order";
    EXPECT_EQ(all[1]->Name(), "f");
    // TakeAll above has set the flag.
    list.SetModified(false);
    EXPECT_TRUE(list.TakeAll().empty());
    EXPECT_FALSE(list.Modified()) << "taking from an empty list changes nothing";
}
