/*
 * Checks how language files are listed, chosen and loaded from the program folder, and how texts
 * are looked up in the chosen one. Each test sets up a ScopedProgramFolder first, because the
 * lists and loads that follow depend on it. The Languages tests work on local objects. The
 * Translate tests call free functions that take no language, so they go through the global pointer
 * that InstalledLanguages sets for the length of a scope.
 */
#include "core/config/uLanguage.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"

#include <future>

using namespace zelicon;
using zelicon::test::dataPath;
using zelicon::test::ScopedProgramFolder;

namespace {

const std::string kFull = "config/programs/full";
const std::string kNamelessOnly = "config/programs/nameless-only";

// The main window's languages for one test.
class InstalledLanguages {
public:
    // Select runs before the global pointer is set, so Translate finds a list whose file is
    // already chosen. The pointer leads to a member of this object, which must therefore stay in
    // place for as long as it is installed.
    explicit InstalledLanguages(const std::string &select) : m_languages("lan")
    {
        m_languages.Select(select);
        setLanguages(&m_languages);
    }
    // The destructor body runs before members are destroyed, so the pointer is cleared while
    // m_languages still exists. It is set to null and not to an earlier list, so two of these
    // objects must not be nested.
    ~InstalledLanguages() { setLanguages(nullptr); }
    const TLanguages &languages() const { return m_languages; }

private:
    TLanguages m_languages;
};

} // namespace

TEST(Languages, ListsFilesWithALanguageNameInSortedOrder)
{
    ScopedProgramFolder program(dataPath(kFull));
    const TLanguages languages("lan");
    ASSERT_EQ(languages.Count(), 2);  // nameless.lan and readme.txt are not listed
    EXPECT_EQ(languages.Items()[0].FileName, "deutsch.lan");
    EXPECT_EQ(languages.Items()[0].LanguageName, "Deutsch");
    EXPECT_EQ(languages.Items()[0].LangCode, "de");
    EXPECT_EQ(languages.Items()[0].Index, 0);
    EXPECT_EQ(languages.Items()[1].FileName, "English.lan");
    EXPECT_EQ(languages.Items()[1].Index, 1);
    EXPECT_EQ(languages.Extension(), "lan");
    EXPECT_FALSE(languages.Current().isOpen());  // until Select
    EXPECT_EQ(languages.Current().TranslateString("Open"), "Open");

    EXPECT_EQ(TLanguages(" LAN ").Count(), 2);  // the extension is trimmed and compared ignoring case
}

TEST(Languages, SelectFindsTheConfiguredFileOrTheFirstListed)
{
    ScopedProgramFolder program(dataPath(kFull));
    struct Case { const char *configured; const char *loaded; const char *languageName; };
    const Case cases[] = {
        {"deutsch.lan", "deutsch.lan", "Deutsch"},
        {"english.lan", "english.lan", "English"},   // other case: found, loaded under the configured name
        {"klingon.lan", "deutsch.lan", "Deutsch"},   // not listed: the first listed file
        {"nameless.lan", "deutsch.lan", "Deutsch"},  // not listed either
        {"", "deutsch.lan", "Deutsch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configured);
        TLanguages languages("lan");
        languages.Select(c.configured);
        // FileName gives back the configured spelling when the file is listed: the list holds
        // "English.lan", but selecting "english.lan" reports "english.lan". After a fallback it
        // gives the listed name.
        EXPECT_EQ(languages.Current().FileName(), c.loaded);
        EXPECT_EQ(languages.Current().LanguageName(), c.languageName);
    }
}

TEST(Languages, WithNothingListedTheConfiguredFileStillTranslates)
{
    ScopedProgramFolder program(dataPath(kNamelessOnly));
    TLanguages languages("lan");
    EXPECT_EQ(languages.Count(), 0);
    languages.Select("nameless.lan");
    EXPECT_EQ(languages.Current().FileName(), "nameless.lan");
    EXPECT_EQ(languages.Current().LanguageName(), "");
    EXPECT_EQ(languages.Current().LangCode(), "");  // not read for a file without a name
    EXPECT_EQ(languages.Current().TranslateString("Open"), "Open (nameless)");

    // The result of Load tells whether a language name was found, not whether the file was opened.
    // Here it is false although the file is open and can translate, so isOpen has to be asked
    // separately.
    TLanguage language;
    EXPECT_FALSE(language.Load("nameless.lan"));
    EXPECT_TRUE(language.isOpen());
}

TEST(Languages, LoadReadsTheGeneralSection)
{
    ScopedProgramFolder program(dataPath(kFull));
    TLanguage language;
    EXPECT_FALSE(language.Load(""));
    EXPECT_FALSE(language.isOpen());
    // The listing test shows this fixture as "deutsch.lan", so the file must be found ignoring
    // case even where the file system tells cases apart.
    ASSERT_TRUE(language.Load("DEUTSCH.LAN"));
    EXPECT_EQ(language.LanguageName(), "Deutsch");
    EXPECT_EQ(language.LangID(), "1031");
    EXPECT_EQ(language.LangCode(), "de");
    EXPECT_EQ(language.Author(), "A. Autor");
    EXPECT_EQ(language.Author_information(), "autor@example.org");
    EXPECT_EQ(language.DateModified(), "2026-12-01");
    EXPECT_FALSE(language.Load(""));  // an empty name keeps the open file
    // The literal is split because a hex escape takes in every hex digit that follows it. Without
    // the split, the two f's of "ffnen" would become part of \x96.
    EXPECT_EQ(language.TranslateString("Open"), "\xC3\x96" "ffnen");
    // A missing file, unlike an empty name, replaces the table that was open, so the German text
    // for "Open" is gone afterwards.
    EXPECT_FALSE(language.Load("missing.lan"));  // opens as an empty file
    EXPECT_TRUE(language.isOpen());
    EXPECT_EQ(language.TranslateString("Open"), "Open");
}

TEST(Translate, CasesOfTheLookup)
{
    ScopedProgramFolder program(dataPath(kFull));
    const InstalledLanguages installed("deutsch.lan");
    struct Case { const char *text; const char *expected; };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"Open", "\xC3\x96" "ffnen"},
        {"OPEN", "\xC3\x96" "ffnen"},      // keys ignore case
        {"Missing key", "Missing key"},
        {"Blank value", "Blank value"},
        {"Only blanks", "Only blanks"},    // a quoted blank value counts as blank
        {"Quoted", "  Zitat  "},           // quotes removed, the blanks inside kept
        {"http://www.example.com/", "http://www.example.com/"},  // that key is in URLs, not Strings
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Translate(c.text), c.expected);
        EXPECT_EQ(Translate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(TranslateUrl("http://www.example.com/"), "http://www.example.de/");
    EXPECT_EQ(TranslateUrl("Open"), "Open");
    EXPECT_EQ(TranslateUrl(" "), "");
    EXPECT_EQ(TranslateCopyright("ZelIcon Pro"), "ZelIcon Pro (Deutsch)");
    EXPECT_EQ(TranslateCopyright(QString("Open")), QString("Open"));
}

TEST(Translate, WithoutLanguagesOrFileTheTextComesBack)
{
    ScopedProgramFolder program(dataPath(kFull));
    // Nothing is installed in this test yet, so a null pointer here also shows that earlier tests
    // cleared theirs.
    EXPECT_EQ(Languages(), nullptr);
    EXPECT_EQ(Translate("Open"), "Open");
    EXPECT_EQ(Translate(" "), "");
    {
        ScopedProgramFolder empty(dataPath("config"));  // no Language folder here
        const InstalledLanguages installed("english.lan");
        EXPECT_EQ(installed.languages().Count(), 0);
        EXPECT_EQ(Translate("Open"), "Open");
    }
    EXPECT_EQ(Languages(), nullptr);
}

TEST(Translate, FormatFallsBackToEnglishWhenTheTranslationDoesNotFit)
{
    ScopedProgramFolder program(dataPath(kFull));
    const InstalledLanguages installed("deutsch.lan");
    EXPECT_EQ(TranslateFormat("Cannot open %s", {"a.icl"}), "Kann a.icl nicht \xC3\xB6" "ffnen");
    EXPECT_EQ(TranslateFormat("Bad pattern %s", {"a.icl"}), "Bad pattern a.icl");  // "%d" for a text
    EXPECT_EQ(TranslateFormatQ("Not translated %d", {3}), QString("Not translated 3"));
}

TEST(Translate, WorkersReadTheSameTable)
{
    ScopedProgramFolder program(dataPath(kFull));
    const InstalledLanguages installed("deutsch.lan");
    // The workers only read: the file is selected before they start, and both get calls wait for
    // them before installed is destroyed. Each call counts in its own local variable, which leaves
    // the language table as the one thing shared.
    auto work = [] {
        int good = 0;
        for (int i = 0; i < 2000; ++i)
            good += Translate("Open") == "\xC3\x96" "ffnen" && Translate("Missing") == "Missing";
        return good;
    };
    // The launch policy is given because the default one may put the work off until get, and then
    // the lookups would run one after another instead of at the same time.
    auto a = std::async(std::launch::async, work);
    auto b = std::async(std::launch::async, work);
    EXPECT_EQ(work(), 2000);
    EXPECT_EQ(a.get(), 2000);
    EXPECT_EQ(b.get(), 2000);
}
