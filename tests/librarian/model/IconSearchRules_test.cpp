// The search pane's decisions without widgets: the coupling of the check boxes, the masks, the checks
// before a search, the match rule and the folder history.

#include "librarian/model/IconSearchRules.h"

#include "core/icon/uIcon.h"

#include "IconBlocks.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelicon::librarian {
namespace {

using qvicon::test::makeIconBlock;

CheckGroup group(bool all, std::vector<bool> items) { return {all, std::move(items)}; }
// Seven colour boxes and nine size boxes stand beside their "All" box. The vectors must have these
// lengths, since a box's position decides its bit in the mask.
CheckGroup colorsAll() { return group(true, std::vector<bool>(7, true)); }
CheckGroup sizesAll() { return group(true, std::vector<bool>(9, true)); }

TEST(SearchChecks, CouplingOfAllAndItems)
{
    struct Case {
        const char *fault;
        CheckGroup before;
        int item;  // -1: the "All" box
        bool checked;
        CheckGroup after;
    } const cases[] = {
        {"All off clears every item", group(true, {true, true, true}), -1, false, group(false, {false, false, false})},
        {"All on sets every item", group(false, {false, true, false}), -1, true, group(true, {true, true, true})},
        {"an item off clears All", group(true, {true, true, true}), 1, false, group(false, {true, false, true})},
        {"an item on never sets All", group(false, {true, false, true}), 1, true, group(false, {true, true, true})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        CheckGroup g = c.before;
        if (c.item < 0)
            g.allClicked(c.checked);
        else
            g.itemClicked(std::size_t(c.item), c.checked);
        EXPECT_EQ(g.all, c.after.all);
        EXPECT_EQ(g.items, c.after.items);
    }
}

TEST(SearchChecks, GuardIsSetWhileAlive)
{
    bool busy = false;
    {
        const CouplingGuard outer(busy);
        EXPECT_TRUE(busy);
        {
            // The inner guard is made while the flag is already true. On its end it must leave the
            // flag as it found it; simply clearing it would drop the protection while the outer
            // guard is still alive.
            const CouplingGuard inner(busy);
        }
        EXPECT_TRUE(busy) << "an inner guard leaves the outer one's flag set";
    }
    EXPECT_FALSE(busy);
}

TEST(SearchChecks, Masks)
{
    EXPECT_EQ(colorMaskOf(colorsAll()), 0xFF);
    EXPECT_EQ(sizeMaskOf(sizesAll()), 0x3FF);
    // Bit 0 stands for "All" and item i for bit i + 1. Items 0 and 2 give 0x02 + 0x08 = 0x0A here,
    // and size items 2 and 8 below give 0x08 + 0x200 = 0x208. With everything checked, 8 colour
    // bits make 0xFF and 10 size bits 0x3FF.
    EXPECT_EQ(colorMaskOf(group(false, {true, false, true, false, false, false, false})), 0x0A) << "Mono + 256";
    EXPECT_EQ(colorMaskOf(group(false, {false, false, false, false, false, false, true})), 0x80);
    EXPECT_EQ(sizeMaskOf(group(false, {false, false, true, false, false, false, false, false, true})), 0x208)
        << "32 + Other sizes";
    EXPECT_EQ(sizeMaskOf(group(false, std::vector<bool>(9, false))), 0);
}

TEST(SearchChecks, ProblemsInOrder)
{
    const CheckGroup noColors = group(false, std::vector<bool>(7, false));
    const CheckGroup noSizes = group(false, std::vector<bool>(9, false));
    struct Case {
        const char *fault;
        std::string keyword;
        CheckGroup colors, sizes;
        const char *text;
    } const cases[] = {
        {"empty keyword", "", colorsAll(), sizesAll(), "You must input keyword"},
        {"blanks only, before the boxes", "  \t ", noColors, noSizes, "You must input keyword"},
        {"no colour, before the sizes", "disk", noColors, noSizes, "You must select one color at least"},
        {"no size", "disk", colorsAll(), noSizes, "You must select one size at least"},
        {"one item is enough", " d ", group(false, {false, true, false, false, false, false, false}),
         group(false, {false, false, false, false, false, false, false, false, true}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_STREQ(searchProblemText(searchProblem(c.keyword, c.colors, c.sizes)), c.text);
    }
}

struct Shape {
    int side, height, bitCount;
};

// Built with EXPECT because a function that returns a value cannot use ASSERT. A refused image is
// reported, and the icon comes back without it.
std::shared_ptr<TQVIcon> iconOf(const std::string &name, std::initializer_list<Shape> shapes)
{
    auto icon = std::make_shared<TQVIcon>();
    icon->SetName(name);
    for (const Shape &s : shapes)
        EXPECT_TRUE(icon->AddImage(makeIconBlock({.width = s.side, .height = s.height, .bitCount = s.bitCount})));
    return icon;
}

TEST(SearchMatch, Names)
{
    struct Case {
        const char *fault;
        std::string name, keyword;
        // The keyword is searched for as given, blanks included, and only ASCII letters are
        // compared without case. "Ärger" therefore matches "Ärg" byte for byte but not "ärg".
        bool matches;
    } const cases[] = {
        {"at the start, any case", "Disk", "dis", true},
        {"inside a name", "Floppy disk", "dis", true},
        {"another word", "Drive", "dis", false},
        {"the keyword's blanks count", "Floppy disk", "y d", true},
        {"leading blank kept", "Disk", " dis", false},
        {"non-ASCII letters are not folded", "ÄRGER", "ärger", false},
        {"non-ASCII letters match as they stand", "Ärger", "ärg", false},
        {"same bytes match", "Ärger", "Ärg", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(nameMatches(c.name, c.keyword), c.matches);
    }
}

TEST(SearchMatch, ColoursAndSizes)
{
    const std::uint16_t otherOnly = kOtherSizesMask;
    struct Case {
        const char *fault;
        std::shared_ptr<TQVIcon> icon;
        std::uint8_t colors;
        std::uint16_t sizes;
        // One fitting image is enough for the whole icon. With mask 0x0A the first case has 4 and
        // 32 bits and fails, while the second passes on its 8-bit image alone. "Other sizes" looks
        // at both sides: 32 x 16 belongs to it although 32 is a listed side.
        bool matches;
    } const cases[] = {
        {"Mono + 256 reject 4 and 32 bits", iconOf("a", {{32, 32, 4}, {32, 32, 32}}), 0x0A, 0x001, false},
        {"Mono + 256 take an 8-bit image", iconOf("a", {{32, 32, 4}, {16, 16, 8}}), 0x0A, 0x001, true},
        {"All Colors takes anything", iconOf("a", {{32, 32, 4}}), 0x01, 0x001, true},
        {"Other sizes takes 32 + 20", iconOf("a", {{32, 32, 8}, {20, 20, 8}}), 0x01, otherOnly, true},
        {"Other sizes takes 272 x 272", iconOf("a", {{272, 272, 1}}), 0x01, otherOnly, true},
        {"Other sizes takes a wide image", iconOf("a", {{32, 16, 8}}), 0x01, otherOnly, true},
        {"Other sizes rejects 16 + 48", iconOf("a", {{16, 16, 8}, {48, 48, 8}}), 0x01, otherOnly, false},
        {"48 x 48 found", iconOf("a", {{16, 16, 8}, {48, 48, 8}}), 0x01, 0x010, true},
        {"128 x 128 not held", iconOf("a", {{16, 16, 8}, {48, 48, 8}}), 0x01, 0x100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        // The keyword "A" matches the name "a" of each icon, so the masks alone decide the
        // outcome.
        EXPECT_EQ(iconMatches(*c.icon, {"A", c.colors, c.sizes}), c.matches);
    }
}

TEST(FolderHistoryRules, LoadBrowseAndStore)
{
    FolderHistory history;
    history.load({"  /a ", "", "/b", "/a", "   ", "/B"});
    EXPECT_EQ(history.folders(), (std::vector<std::string>{"/a", "/b", "/B"}))
        << "trimmed, blanks and repeats dropped; paths compare exactly";

    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back("/f" + std::to_string(i));
    history.load(ten);
    // Browsing to a listed folder does not move it to the front. A new one goes to the front, and
    // as ten is the limit, the list then runs /new, /f1 to /f9 and /f10 is dropped.
    history.browsed("/f5");
    EXPECT_EQ(history.folders(), ten) << "a listed folder stays where it is";
    history.browsed("/new");
    ASSERT_EQ(history.folders().size(), 10u);
    EXPECT_EQ(history.folders().front(), "/new");
    EXPECT_EQ(history.folders().back(), "/f9") << "the eleventh drops the last";
    EXPECT_EQ(history.toStore(), history.folders());
}

} // namespace
} // namespace zelicon::librarian
