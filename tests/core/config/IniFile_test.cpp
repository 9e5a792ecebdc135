/*
 * Checks how an INI file is parsed, changed in memory and saved, down to the exact bytes. Most
 * tests write a small file into a scratch folder, change it through IniFile, save, and then
 * compare the raw text or read it with a fresh IniFile, so that a value held only in memory cannot
 * pass. Writes and erases show up in reads at once but reach the disk with save(), which applies
 * them to the file as it is by then. Lines that were not changed must keep their spelling, blanks,
 * encoding and line ends.
 */
#include "core/config/IniFile.h"

#include "TestSupport.h"

#include <algorithm>
#include <climits>

using namespace zelicon;
using zelicon::test::readFile;
using zelicon::test::ScratchFolder;
using zelicon::test::writeFile;

namespace {

// The value is pasted in unescaped, so blanks and quotes in it go through the parser just as they
// would from a file.
IniFile oneValue(const std::string &value)
{
    return IniFile::fromText("[S]\nK=" + value + "\n");
}

} // namespace

// Decimal, "0x" and "$" forms are accepted, with a sign before the prefix. The whole text must be
// a number: "12abc" gives the fallback, not 12.
TEST(IniFile, ReadsIntegersAndTruthByTheProfileRules)
{
    struct Case { const char *value; bool isNumber; std::int32_t number; };
    // Hex may fill all 32 bits and is then taken as a signed word, so $FFFFFFFF is -1, while
    // decimal text must fit the signed range: 2147483648 is refused though 0x80000000 is not.
    const Case cases[] = {
        {"10", true, 10},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"$10", true, 16},
        {"$ff", true, 255},
        {"-$10", true, -16},
        {"+5", true, 5},
        {"-5", true, -5},
        {"  42  ", true, 42},
        {"\"12\"", true, 12},                  // quotes go before the number is read
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"$FFFFFFFF", true, -1},               // eight hex digits are the whole 32-bit word
        {"0x80000000", true, INT_MIN},
        {"2147483648", false, 0},              // past 32 bits
        {"$100000000", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"-", false, 0},
        {"- 5", false, 0},
        {"true", false, 0},
        {"0xG", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const IniFile file = oneValue(c.value);
        // The fallback 7 is the value of no row, so a refused text cannot be mistaken for a number
        // that was read.
        EXPECT_EQ(file.readInt("S", "K", 7), c.isNumber ? c.number : 7);
        // A true/false value is an integer, non-zero true; anything else gives the fallback.
        EXPECT_EQ(file.readBool("S", "K", false), c.isNumber && c.number != 0);
        // Both fallbacks are tried because a single one could hide an unreadable value: "true"
        // must give false with the first and true with the second.
        EXPECT_EQ(file.readBool("S", "K", true), !c.isNumber || c.number != 0);
    }
    EXPECT_EQ(oneValue("1").readInt("S", "missing", -3), -3);
    EXPECT_TRUE(oneValue("1").readBool("S", "missing", true));
}

TEST(IniFile, ReadsNamesAndValuesByTheRules)
{
    // The text holds the awkward cases on purpose: a key before any section, comment lines, a line
    // without "=", a line without a key, a repeated key and a section that appears twice in
    // different case.
    const IniFile file = IniFile::fromText(
        "orphan=before any section\n"
        "; comment=not a key\n"
        "# another=comment\n"
        "[ Alpha ]\n"
        "  Key One  =  spaced value  \n"
        "eq=a=b=c\n"
        "dq=\"quoted\"\n"
        "sq='single'\n"
        "mixed=\"ab'\n"
        "lone=\"\n"
        "inner=a \"b\" c\n"
        "empty=\n"
        "quotedBlank=\"  \"\n"
        "no equals sign here\n"
        "KEY ONE=second occurrence\n"
        "=no key\n"
        "[alpha]\n"
        "key one=second section\n"
        "extra=from the second block\n"
        "[Beta]\n"
        "k=v\n");
    // `untrimmed`: the text after "=" as the line holds it.
    struct Case { const char *section; const char *key; const char *expected; const char *untrimmed; };
    // Reading trims the value first and then removes one matching pair of quotes. That is why "  "
    // in quotes keeps its blanks, and why a lone quote or a mixed pair stays as it is.
    const Case cases[] = {
        {"Alpha", "Key One", "spaced value", "  spaced value  "},
        {"ALPHA", "key one", "spaced value", "  spaced value  "},  // first occurrence wins, names ignore case
        {"alpha", "extra", "from the second block", "from the second block"},  // a repeated section adds its keys
        {"Alpha", "eq", "a=b=c", "a=b=c"},             // the value starts after the first "="
        {"Alpha", "dq", "quoted", "\"quoted\""},
        {"Alpha", "sq", "single", "'single'"},
        {"Alpha", "mixed", "\"ab'", "\"ab'"},          // quotes that do not match stay
        {"Alpha", "lone", "\"", "\""},
        {"Alpha", "inner", "a \"b\" c", "a \"b\" c"},
        {"Alpha", "empty", "", ""},
        {"Alpha", "quotedBlank", "  ", "\"  \""},
        {"Beta", "K", "v", "v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_TRUE(file.hasKey(c.section, c.key));
        EXPECT_EQ(file.readString(c.section, c.key, "fallback"), c.expected);
        EXPECT_EQ(file.readUntrimmedString(c.section, c.key, "fallback"), c.untrimmed);
    }
    EXPECT_EQ(file.readString("", "orphan", "fallback"), "fallback");  // no section, no look-up
    EXPECT_EQ(file.readUntrimmedString("Gamma", "k", "fallback"), "fallback");
    // Comment lines and lines without "=" must not turn into keys, even where a comment contains
    // an equals sign.
    EXPECT_FALSE(file.hasKey("Alpha", "; comment"));
    EXPECT_FALSE(file.hasKey("Alpha", "no equals sign here"));
    EXPECT_FALSE(file.hasKey("Gamma", "k"));
    // The two Alpha blocks are listed as one section under the spelling seen first. The repeated
    // "KEY ONE" and "key one" add no further entry to its keys.
    EXPECT_EQ(file.sections(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(file.keys("alpha"), (std::vector<std::string>{"Key One", "eq", "dq", "sq", "mixed", "lone", "inner",
                                                             "empty", "quotedBlank", "extra"}));
    EXPECT_EQ(file.values("beta"), (std::vector<std::pair<std::string, std::string>>{{"k", "v"}}));
    EXPECT_TRUE(file.hasSection("BETA"));
}

TEST(IniFile, ReadsLineEndsByteOrderMarkAndWindows1252)
{
    // The line ends are mixed on purpose: CR LF, a lone CR and a lone LF each end a line. The byte
    // order mark must be skipped, or the first line would not start with "[" and section S would
    // be lost.
    const IniFile file = IniFile::fromText("\xEF\xBB\xBF[S]\r\na=1\rb=2\nc=caf\xE9\r\nd=caf\xC3\xA9");
    EXPECT_EQ(file.readString("S", "a"), "1");
    EXPECT_EQ(file.readString("S", "b"), "2");
    EXPECT_EQ(file.readString("S", "c"), "caf\xC3\xA9");  // not UTF-8: read as Windows-1252
    // This value is valid UTF-8 in the same text as the Windows-1252 one above, so the encoding
    // cannot be chosen once for the whole file: that would garble one of the two.
    EXPECT_EQ(file.readString("S", "d"), "caf\xC3\xA9");
    EXPECT_EQ(file.readUntrimmedString("S", "c"), "caf\xC3\xA9");
    // The blanks on both sides belong to the untrimmed value, but the CR belongs to the line end
    // and must not show up in it.
    EXPECT_EQ(IniFile::fromText("[S]\r\nu = x \r\n").readUntrimmedString("S", "u"), " x ");
}

// Values are compared by meaning before a line is touched. A write that changes nothing must leave
// the existing spelling, so a program that writes all its settings back does not reformat a file
// edited by hand.
TEST(IniFile, SaveChangesOnlyTheLinesOfTheChangedValues)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    const std::string original =
        "; header comment\r\n"
        "[Main]\r\n"
        "Name = \"Old name\"  \r\n"
        "Count=0x10\r\n"
        "Flag=2\r\n"
        "Same=kept\r\n"
        "\r\n"
        "; closing comment of Main\r\n"
        "[Other]\r\n"
        "x=caf\xE9\r\n";
    writeFile(path, original);
    IniFile file(path);
    // Only the text between the quotes is replaced. The blanks around "=", the two at the end of
    // the line and the CR LF all stay.
    file.writeString("Main", "Name", "New name");  // keeps its blanks and quotes
    file.writeInt("Main", "Count", 16);             // 0x10 already holds 16
    file.writeBool("Main", "Flag", true);           // 2 already holds true
    file.writeString("main", "SAME", "kept");
    ASSERT_TRUE(file.save()) << file.error();
    std::string expected = original;
    // The 10 is the length of "Old name" with its two quotes. The rest of the expected text is the
    // original, including the raw 0xE9 byte in [Other].
    expected.replace(expected.find("\"Old name\""), 10, "\"New name\"");
    EXPECT_EQ(readFile(path), expected);

    // Now the meaning does change, so the old spelling goes: 0x10 becomes the decimal 17, and the
    // flag 2 becomes 0.
    file.writeInt("Main", "Count", 17);
    file.writeBool("Main", "Flag", false);
    ASSERT_TRUE(file.save());
    expected.replace(expected.find("0x10"), 4, "17");
    expected.replace(expected.find("Flag=2"), 6, "Flag=0");
    EXPECT_EQ(readFile(path), expected);
}

TEST(IniFile, RewrittenLineOfAWindows1252FileReadsBackInUtf8)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    writeFile(path, "[S]\nCaf\xE9 = old\nPlain=caf\xE9\n");
    IniFile file(path);
    // The key is looked up in UTF-8 although the file spells it with the single byte 0xE9, so
    // names are converted as well as values.
    ASSERT_EQ(file.readString("S", "Caf\xC3\xA9"), "old");
    // Here the key on the line is not ASCII either. If its old 0xE9 byte stayed beside the new
    // UTF-8 value, the line would be valid UTF-8 no longer and would not read back, so the name
    // has to be converted along with the value.
    file.writeString("S", "Caf\xC3\xA9", "na\xC3\xAFve");
    file.writeString("S", "Plain", "na\xC3\xAFve");
    ASSERT_TRUE(file.save());
    const IniFile reread(path);
    EXPECT_EQ(reread.readString("S", "Caf\xC3\xA9"), "na\xC3\xAFve");
    EXPECT_EQ(reread.readString("S", "Plain"), "na\xC3\xAFve");
}

TEST(IniFile, AddsKeysAtTheEndOfTheirSectionAndNewSectionsAtTheEnd)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    // The last line has no line end, and a comment about the next section stands above its header.
    // Both decide where new lines may go.
    writeFile(path, "[Main]\r\na=1\r\n\r\n; about Other\r\n[Other]\r\nb=2");
    IniFile file(path);
    file.writeString("MAIN", "new", "3");
    file.writeString("Other", "c", "4");
    file.writeString("Third", "d", "5");
    ASSERT_TRUE(file.save());
    // "new" goes right after the last key of Main, above the blank line and the comment, which
    // stay with Other. "b=2" is given its missing line end first, the new section is set off by a
    // blank line, and the added lines use CR LF like the rest.
    EXPECT_EQ(readFile(path), "[Main]\r\na=1\r\nnew=3\r\n\r\n; about Other\r\n[Other]\r\nb=2\r\nc=4\r\n\r\n"
                              "[Third]\r\nd=5\r\n");
}

// An added line moves everything below it down, so a position remembered for a later section goes
// stale. The cases write back and forth between sections to make sure that each key still lands
// under its own header.
TEST(IniFile, KeysWrittenIntoNeighbouringSectionsLandInTheirOwn)
{
    struct Write { const char *section, *key, *value; };
    struct Case {
        const char *fault;
        const char *before;
        std::vector<Write> writes;
        const char *after;
        // Each section's keys in file order, as a fresh reader sees them.
        std::vector<std::pair<std::string, std::vector<std::string>>> keys;
    };
    // In the last case N is created at the end, then A and B above it grow by a line each, and
    // only then does N get "m" and a new value for "n". Both must still be found inside N.
    const Case cases[] = {
        {"a section right above another", "[A]\na=1\n[B]\nb=2\n",
         {{"A", "new", "x"}, {"B", "c", "y"}},
         "[A]\na=1\nnew=x\n[B]\nb=2\nc=y\n",
         {{"A", {"a", "new"}}, {"B", {"b", "c"}}}},
        {"first, middle and last of three, twice each", "[A]\na=1\n[B]\nb=1\n[C]\nc=1\n",
         {{"C", "c2", "3"}, {"A", "a2", "1"}, {"B", "b2", "2"}, {"A", "a3", "1"}, {"C", "c3", "3"},
          {"B", "b3", "2"}, {"A", "a2", "changed"}},
         "[A]\na=1\na2=changed\na3=1\n[B]\nb=1\nb2=2\nb3=2\n[C]\nc=1\nc2=3\nc3=3\n",
         {{"A", {"a", "a2", "a3"}}, {"B", {"b", "b2", "b3"}}, {"C", {"c", "c2", "c3"}}}},
        {"an empty section above a full one", "[A]\n[B]\nb=1\n",
         {{"A", "a", "1"}, {"B", "c", "2"}, {"A", "d", "3"}},
         "[A]\na=1\nd=3\n[B]\nb=1\nc=2\n",
         {{"A", {"a", "d"}}, {"B", {"b", "c"}}}},
        {"a last line without a line end", "[A]\na=1\n[B]\nb=2",
         {{"B", "c", "3"}, {"A", "d", "4"}, {"B", "e", "5"}},
         "[A]\na=1\nd=4\n[B]\nb=2\nc=3\ne=5\n",
         {{"A", {"a", "d"}}, {"B", {"b", "c", "e"}}}},
        {"a new section after them, then writes above it", "[A]\na=1\n[B]\nb=2\n",
         {{"N", "n", "1"}, {"A", "x", "2"}, {"B", "y", "3"}, {"N", "m", "4"}, {"N", "n", "5"}},
         "[A]\na=1\nx=2\n[B]\nb=2\ny=3\n\n[N]\nn=5\nm=4\n",
         {{"A", {"a", "x"}}, {"B", {"b", "y"}}, {"N", {"n", "m"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        ScratchFolder folder;
        const std::string path = folder.file("a.ini");
        writeFile(path, c.before);
        IniFile file(path);
        for (const Write &w : c.writes) {
            ASSERT_TRUE(file.writeString(w.section, w.key, w.value));
            // Read back after every single write, so a failure points to the write that went wrong
            // and not just to the final text.
            EXPECT_EQ(file.readString(w.section, w.key), w.value) << w.section << "." << w.key;
        }
        // text() must already show before the save exactly what the file will hold after it.
        EXPECT_EQ(file.text(), c.after);
        ASSERT_TRUE(file.save()) << file.error();
        EXPECT_EQ(readFile(path), c.after);

        const IniFile reread(path);
        for (const auto &[section, keys] : c.keys)
            EXPECT_EQ(reread.keys(section), keys) << section;
        for (const Write &w : c.writes) {
            // A key may be written more than once, so the expected value is that of its last
            // write, found by searching from the back: "a2" is "changed", not "1". The search
            // cannot fail, as w itself is in the list. Comparing as string_view compares the
            // characters; two char pointers would compare addresses.
            const auto &last = *std::find_if(c.writes.rbegin(), c.writes.rend(), [&](const Write &o) {
                return std::string_view(o.section) == w.section && std::string_view(o.key) == w.key;
            });
            EXPECT_EQ(reread.readString(w.section, w.key, "missing"), last.value) << w.section << "." << w.key;
        }
    }
}

// Reading trims blanks and strips a matching pair of quotes, so these values would come back
// changed if they were written bare: "\"quoted\"" would lose its own quotes and "  leading" its
// blanks.
TEST(IniFile, WrittenValuesReadBackAsTheyWere)
{
    const std::string values[] = {"", "plain", "  leading", "trailing  ", "\"quoted\"", "'single'", "a=b",
                                  "\"", "semi;colon", "#hash", "[bracket]", "\tTab", "caf\xC3\xA9"};
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    IniFile file(path);
    for (std::size_t i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(file.writeString("S", "k" + std::to_string(i), values[i]));
    ASSERT_TRUE(file.save());
    const IniFile reread(path);
    // The fallback tells an empty value that was stored from a key that was lost, which matters
    // for the first entry.
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reread.readString("S", "k" + std::to_string(i), "fallback"), values[i]) << i;
}

TEST(IniFile, LineBreakInValueCannotAddKeysOrSections)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    IniFile file(path);
    // Each break becomes one blank, and CR LF counts as a single break: the four pieces are joined
    // with three blanks and stay on one line.
    ASSERT_TRUE(file.writeString("S", "K", "a\r\n[Evil]\nPassword=1\rb"));
    ASSERT_TRUE(file.writeString("S", "K2\n[Evil]", "x"));  // names are cleaned the same way
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(path), "[S]\nK=a [Evil] Password=1 b\nK2 [Evil]=x\n");
    const IniFile reread(path);
    EXPECT_FALSE(reread.hasSection("Evil"));
    EXPECT_EQ(reread.readString("S", "K"), "a [Evil] Password=1 b");
}

TEST(IniFile, RefusesNamesAnIniLineCannotHold)
{
    IniFile file;
    struct Case { const char *section; const char *key; };
    // Each of these would read back as something else: "]" ends the header early, "=" ends the key
    // early, and a leading "[", ";" or "#" turns the line into a header or a comment. Blank names
    // would leave nothing to look up.
    const Case cases[] = {{"", "k"}, {"  ", "k"}, {"a]b", "k"}, {"S", ""}, {"S", "a=b"}, {"S", "[k"},
                          {"S", ";k"}, {"S", "#k"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_FALSE(file.writeString(c.section, c.key, "v"));
    }
    // A refused write must leave no trace, not even a section header made ready for the key.
    EXPECT_FALSE(file.hasPendingChanges());
    EXPECT_EQ(file.text(), "");
}

TEST(IniFile, EraseRemovesKeysAndSectionsOnly)
{
    ScratchFolder folder;
    const std::string path = folder.file("a.ini");
    // x occurs twice in [A], the second time as "X". Both lines must go, because with only the
    // first removed the value "dup" would come to light.
    writeFile(path, "; top\n[A]\nx=1\ny=2\nX=dup\n\n[B]\n; inside B\nz=3\n\n[C]\nw=4\n");
    IniFile file(path);
    file.eraseKey("a", "x");
    file.eraseSection("b");
    EXPECT_FALSE(file.hasKey("A", "x"));  // reads see the change at once
    ASSERT_TRUE(file.save());
    // The comment inside [B] goes with its section, the one at the top of the file stays, and a
    // single blank line is left between the remaining sections.
    EXPECT_EQ(readFile(path), "; top\n[A]\ny=2\n\n[C]\nw=4\n");
}

// Each object loads the file once and may be out of date when it saves. A save must therefore
// carry over just the object's own changes onto the current file, not write out its old copy.
TEST(IniFile, TwoWritersOfOneFileKeepEachOthersKeys)
{
    ScratchFolder folder;
    const std::string path = folder.file("shared.ini");
    writeFile(path, "[Config]\na=1\nb=2\n");
    // Both objects load the same state here, before either one writes.
    IniFile config(path);
    IniFile options(path);
    options.writeInt("PlugIn_Jpeg_SavePara", "Quality", 75);
    ASSERT_TRUE(options.save());
    config.writeInt("Config", "a", 10);
    ASSERT_TRUE(config.save());  // has never seen the option section
    const IniFile both(path);
    EXPECT_EQ(both.readInt("PlugIn_Jpeg_SavePara", "Quality", 0), 75);
    EXPECT_EQ(both.readInt("Config", "a", 0), 10);
    EXPECT_EQ(config.readInt("PlugIn_Jpeg_SavePara", "Quality", 0), 75);  // holds the file as written

    // A writer that erased a key is not undone by one that only read it.
    options.eraseKey("Config", "b");
    ASSERT_TRUE(options.save());
    // config once read "b" and never changed it, so its save has no reason to bring the key back.
    config.writeInt("Config", "a", 11);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(readFile(path), "[Config]\na=11\n\n[PlugIn_Jpeg_SavePara]\nQuality=75\n");
}

TEST(IniFile, FailedSaveLosesNothing)
{
    ScratchFolder folder;
    // An ordinary file stands where the path needs a folder, so the save cannot succeed for any
    // user, root included.
    writeFile(folder.file("not-a-folder"), "x");
    IniFile file(folder.file("not-a-folder/a.ini"));
    file.writeString("S", "K", "v");
    EXPECT_FALSE(file.save());
    EXPECT_FALSE(file.error().empty());
    // The change stays pending, so a later save can still write it.
    EXPECT_TRUE(file.hasPendingChanges());
    EXPECT_EQ(file.readString("S", "K"), "v");

    // A file that is there but cannot be read is not replaced by one made from nothing.
    IniFile unreadable;
    // The path is a folder: it exists but cannot be read as a file. load() reports that as a
    // failure, unlike a missing file, and the object then refuses to save.
    EXPECT_FALSE(unreadable.load(folder.path()));
    unreadable.writeString("S", "K", "v");
    EXPECT_FALSE(unreadable.save());
}

TEST(IniFile, MissingFileReadsEmptyAndIsMadeOnSave)
{
    ScratchFolder folder;
    const std::string path = folder.file("sub/dir/new.ini");
    IniFile file;
    // A missing file counts as an empty one and not as an error. The folders "sub/dir" do not
    // exist either; save() makes them along with the file.
    EXPECT_TRUE(file.load(path));
    EXPECT_TRUE(file.sections().empty());
    file.writeBool("S", "B", true);
    ASSERT_TRUE(file.save()) << file.error();
    EXPECT_EQ(readFile(path), "[S]\nB=1\n");
}
