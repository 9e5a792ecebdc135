/*
 * Checks the program's configuration: a fixed table of keys with defaults, read from an INI file
 * when a TConfig is built and written back by Save() or by its destructor. Inner blocks are
 * therefore used to end a TConfig, so that the file can be examined after the exit save. IniFile
 * serves as the second view, showing what the file really holds where TConfig would convert, limit
 * or unprotect the value. The proxy password takes its own path through a key file, which the
 * fixture keeps inside the scratch folder.
 */
#include "core/config/uConf.h"

#include "ScopedOverrides.h"
#include "TestSupport.h"
#include "core/config/IniFile.h"

#include <sys/stat.h>

using namespace zelicon;
using zelicon::test::dataPath;
using zelicon::test::readFile;
using zelicon::test::ScopedEnv;
using zelicon::test::ScratchFolder;
using zelicon::test::writeFile;

namespace {

// Each test keeps the password key file in its own scratch folder.
class ConfigTest : public ::testing::Test {
protected:
    // The folder has to be declared first: members are initialised in this order, and the two
    // below are built from its path.
    ScratchFolder m_folder;
    ScopedEnv m_configHome{"XDG_CONFIG_HOME", (m_folder.path() + "/xdg").c_str()};
    std::string m_path = m_folder.file("zeliconpro.ini");
};

// The text must occur exactly once, or the expected file could be changed in the wrong place. The
// function returns void because the ASSERT macros need that; a failure leaves only this helper,
// and the calling test goes on.
void replaceOnce(std::string &text, const std::string &from, const std::string &to)
{
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

TEST_F(ConfigTest, WritesTheWholeKeyTableFromNothing)
{
    {
        TConfig config(m_path);
        EXPECT_EQ(config.Items().size(), 182u);
        // A missing file is no error: the table simply starts with its defaults.
        EXPECT_TRUE(config.LastError().empty());
    }  // written when it goes, as at program end
    EXPECT_EQ(readFile(m_path), readFile(dataPath("config/default.ini")));
}

TEST_F(ConfigTest, DefaultFileIsInTheDataFolder)
{
    ScopedEnv home("ZELICON_HOME", m_folder.path().c_str());
    // With no file there yet, the lower-case name is the one to create.
    EXPECT_EQ(TConfig::defaultFileName(), m_path);
    // On a file system that respects case this is a different name. It must be found and returned
    // as it is spelled, or the user's settings would be passed over for a new file.
    writeFile(m_folder.file("ZeliconPro.INI"), "[General]\nLanguage=x.lan\n");
    EXPECT_EQ(TConfig::defaultFileName(), m_folder.file("ZeliconPro.INI"));  // found ignoring case
}

TEST_F(ConfigTest, ReadsAHandWrittenFileAndChangesOnlyTheChangedLines)
{
    const std::string original = readFile(dataPath("config/handwritten.ini"));
    writeFile(m_path, original);
    TConfig config(m_path);
    EXPECT_EQ(config.GetString("General", "Language"), "deutsch.lan");  // [general], blanks, quotes
    EXPECT_EQ(config.GetInt("IconView", "ViewMode"), 3);                // 0x3
    EXPECT_EQ(config.GetInt("IconView", "BackColor"), 0xFF00FF);        // $FF00FF
    EXPECT_EQ(config.GetInt("Editor", "TransparentColor"), -5);
    EXPECT_FALSE(config.GetBool("Librarian_MainForm", "NavigatePane"));
    EXPECT_TRUE(config.GetBool("Librarian_MainForm", "PreviewPane"));  // 2
    EXPECT_EQ(config.GetInt("Librarian_MainForm", "PreviewPane_Height"), 250);
    EXPECT_EQ(config.GetString("Librarian_Recent", "FileName0"), "  /home/u/My Icons.icl  ");  // first one wins
    EXPECT_EQ(config.GetString("Librarian_Recent", "FileName1"), "/home/u/b.icl");
    EXPECT_EQ(config.GetString("Camera", "Format"), "png");
    EXPECT_EQ(config.GetInt("HTMLGen", "Rows"), 5);

    // Started and closed without changes: every key is written back, and the file stays byte for byte.
    ASSERT_TRUE(config.Save()) << config.LastError();
    EXPECT_EQ(readFile(m_path), original);

    // Three changes are made but two lines are expected to differ. The integer loses its hex form
    // because its value changed, while PreviewPane keeps its "2", which already means true.
    config.SetString("General", "Language", "francais.lan");
    config.SetInt("IconView", "ViewMode", 1);
    config.SetBool("Librarian_MainForm", "PreviewPane", true);  // already true as "2"
    ASSERT_TRUE(config.Save()) << config.LastError();
    std::string expected = original;
    replaceOnce(expected, "Language = \"deutsch.lan\"", "Language = \"francais.lan\"");
    replaceOnce(expected, "ViewMode = 0x3", "ViewMode = 1");
    EXPECT_EQ(readFile(m_path), expected);
}

TEST_F(ConfigTest, MissingKeysAndUnreadableValuesTakeTheirDefaults)
{
    // Four kinds of unreadable value: a word for an integer, a word for a flag, nothing at all,
    // and a hex prefix without digits. Keys that are absent, such as Format, take the same way to
    // their defaults.
    writeFile(m_path, "[IconView]\nViewMode=two\n[Librarian_MainForm]\nNavigatePane=yes\nLibListWidth=\n"
                      "[HTMLGen]\nCols=0x\n");
    TConfig config(m_path);
    EXPECT_EQ(config.GetInt("IconView", "ViewMode"), 2);
    EXPECT_TRUE(config.GetBool("Librarian_MainForm", "NavigatePane"));
    EXPECT_EQ(config.GetInt("Librarian_MainForm", "LibListWidth"), 210);
    EXPECT_EQ(config.GetInt("HTMLGen", "Cols"), 4);
    EXPECT_EQ(config.GetString("HTMLGen", "Format"), "jpg");
    // Saving replaces the unreadable text with the default in use, so "two" becomes "2" and "yes"
    // becomes "1".
    ASSERT_TRUE(config.Save());
    const IniFile saved(m_path);
    EXPECT_EQ(saved.readString("IconView", "ViewMode"), "2");
    EXPECT_EQ(saved.readString("Librarian_MainForm", "NavigatePane"), "1");
}

TEST_F(ConfigTest, LookUpsIgnoreCaseAndRespectTheKind)
{
    TConfig config(m_path);
    EXPECT_EQ(config.GetString("GENERAL", "language"), "english.lan");
    EXPECT_EQ(config.GetInt("general", "LANGUAGE"), 0);  // a text key read as an integer
    EXPECT_FALSE(config.GetBool("General", "Language"));
    // Setting a text key through the wrong kind is ignored and not converted, so the language must
    // not turn into "1" or "5".
    config.SetBool("General", "Language", true);
    config.SetInt("General", "Language", 5);
    EXPECT_EQ(config.GetString("General", "Language"), "english.lan");

    EXPECT_EQ(config.GetInt("No", "Such"), 0);
    EXPECT_EQ(config.GetString("No", "Such"), "");
    EXPECT_FALSE(config.GetBool("No", "Such"));
    // The table is fixed: writing an unknown key does not add it, and Find still gives null.
    config.SetString("No", "Such", "x");
    EXPECT_EQ(config.Find("No", "Such"), nullptr);

    config.SetInt("iconview", "VIEWMODE", 0);
    EXPECT_EQ(config.GetInt("IconView", "ViewMode"), 0);
    config.SetBool("SearchICL", "IncludeSub", false);
    EXPECT_FALSE(config.GetBool("SearchICL", "IncludeSub"));
    // SearchFolder has its own IncludeSub.
    EXPECT_TRUE(config.GetBool("SearchFolder", "IncludeSub"));
    // HistURL80 is the last address key, which fits the limit of 81 for HistURLCount when counting
    // starts at 0.
    ASSERT_NE(config.Find("ImportWeb", "HistURL80"), nullptr);
    EXPECT_EQ(config.Find("ImportWeb", "HistURL81"), nullptr);
    EXPECT_EQ(config.Find("HTMLGen", "FolderHist0"), nullptr);
}

TEST_F(ConfigTest, HistoryCountsAreHeldToTheKeysThatExist)
{
    // A count is used to walk numbered keys, so it may not go past them or below zero. 5000 is cut
    // to 81, -3 is raised to 0, and $7FFFFFFF, the largest 32-bit integer, is cut to 10.
    writeFile(m_path, "[ImportWeb]\nHistURLCount=5000\n[IconExport]\nHistPathCount=-3\n"
                      "[ImpNetpick]\nHistPathCount=$7FFFFFFF\n");
    TConfig config(m_path);
    EXPECT_EQ(config.GetInt("ImportWeb", "HistURLCount"), 81);
    EXPECT_EQ(config.GetInt("IconExport", "HistPathCount"), 0);
    EXPECT_EQ(config.GetInt("ImpNetpick", "HistPathCount"), 10);
    // The limit holds for values set by the program as well as for those read from the file: 11
    // becomes 10, while 4 is in range and stays.
    config.SetInt("IconExport", "HistPathCount", 11);
    EXPECT_EQ(config.GetInt("IconExport", "HistPathCount"), 10);
    config.SetInt("IconExport", "HistPathCount", 4);
    EXPECT_EQ(config.GetInt("IconExport", "HistPathCount"), 4);
    // Other integers keep their whole range.
    config.SetInt("IconView", "ViewMode", -100000);
    EXPECT_EQ(config.GetInt("IconView", "ViewMode"), -100000);
}

TEST_F(ConfigTest, ValueWithLineBreakCannotAddKeys)
{
    {
        TConfig config(m_path);
        // Written as it is, this text would open a [Proxy] section with IsUsed on. Each CR LF
        // becomes one blank instead, and the text stays a single value.
        config.SetString("General", "Language", "x.lan\r\n[Proxy]\r\nIsUsed=1");
    }
    TConfig reread(m_path);
    EXPECT_EQ(reread.GetString("General", "Language"), "x.lan [Proxy] IsUsed=1");
    EXPECT_FALSE(reread.GetBool("Proxy", "IsUsed"));
}

TEST_F(ConfigTest, OptionSectionWrittenDuringTheRunSurvivesTheExitSave)
{
    writeFile(m_path, "[General]\nLanguage=english.lan\n");
    {
        TConfig config(m_path);
        // This change waits in memory while another object writes the same file. The exit save
        // must then add it to the new content, although this config has never seen the plug-in
        // section.
        config.SetInt("HTMLGen", "Cols", 6);
        IniFile registry(config.FileName());  // the format registry writes its own sections meanwhile
        registry.writeInt("PlugIn_Jpeg_SavePara", "Quality", 80);
        registry.writeBool("PlugIn_Jpeg_SavePara", "Progressive", true);
        ASSERT_TRUE(registry.save());
    }
    const IniFile saved(m_path);
    EXPECT_EQ(saved.readInt("PlugIn_Jpeg_SavePara", "Quality", 0), 80);
    EXPECT_TRUE(saved.readBool("PlugIn_Jpeg_SavePara", "Progressive", false));
    EXPECT_EQ(saved.readInt("HTMLGen", "Cols", 0), 6);
    // The file began with one key, so the six Proxy keys show that the exit save fills in the
    // whole table.
    EXPECT_EQ(saved.keys("Proxy").size(), 6u);
}

TEST_F(ConfigTest, TheProgramThatEndsLastDecides)
{
    // No file exists when the two are built, so both hold the default 2 for ViewMode. The second
    // save writes its whole table, and its 2 replaces the 4 that the first one stored.
    TConfig first(m_path);
    TConfig second(m_path);
    first.SetInt("IconView", "ViewMode", 4);
    second.SetInt("IconView", "BackColor", 0);
    ASSERT_TRUE(first.Save());
    ASSERT_TRUE(second.Save());
    const IniFile saved(m_path);
    EXPECT_EQ(saved.readInt("IconView", "ViewMode", -1), 2);  // the value the second one read
    EXPECT_EQ(saved.readInt("IconView", "BackColor", -1), 0);
}

TEST_F(ConfigTest, UnwritableFileIsReportedNotFatal)
{
    writeFile(m_folder.file("file"), "x");
    // The path leads through an ordinary file, so neither the folder nor the INI file can be made.
    // The configuration must still work from its defaults.
    TConfig config(m_folder.file("file/zeliconpro.ini"));
    EXPECT_EQ(config.GetString("General", "Language"), "english.lan");
    EXPECT_FALSE(config.Save());
    EXPECT_FALSE(config.LastError().empty());
}  // the destructor's save fails quietly too

TEST_F(ConfigTest, PasswordIsStoredProtectedAndReadBack)
{
    {
        TConfig config(m_path);
        config.SetString("Proxy", "Password", "s3cret pass");
    }
    const std::string text = readFile(m_path);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    // Read through IniFile to get the stored form, since TConfig would hand back the clear text.
    const std::string stored = IniFile(m_path).readString("Proxy", "Password");
    EXPECT_TRUE(stored.starts_with("zpw1:")) << stored;

    struct stat st {};
    const std::string keyFile = m_folder.path() + "/xdg/zelicon/secret.key";
    ASSERT_EQ(stat(keyFile.c_str(), &st), 0);
    // The mask leaves just the permission bits. The key file is readable and writable for its
    // owner alone, and the folder below is closed to others too.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat((m_folder.path() + "/xdg/zelicon").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    TConfig reread(m_path);
    EXPECT_EQ(reread.GetString("Proxy", "Password"), "s3cret pass");
    // This works because the same text and key give the same protected form. With a form that
    // differed each time, every save would rewrite the line.
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(readFile(m_path), text);  // an unchanged password keeps its line
}

TEST_F(ConfigTest, PasswordInClearIsReadAndWrittenBackProtected)
{
    // A password typed into the file by hand has no marker and is taken as it stands. The save at
    // the end of the block then stores it protected.
    writeFile(m_path, "[Proxy]\nPassword=plain\n");
    {
        TConfig config(m_path);
        EXPECT_EQ(config.GetString("Proxy", "Password"), "plain");
    }
    EXPECT_EQ(readFile(m_path).find("plain"), std::string::npos);
    EXPECT_EQ(TConfig(m_path).GetString("Proxy", "Password"), "plain");
}

TEST_F(ConfigTest, EmptyPasswordNeedsNoKeyFile)
{
    // An empty password is stored as an empty value and not as a protected one, so there is
    // nothing to make a key for. The fallback "x" shows that the key is present in the file.
    ASSERT_TRUE(TConfig(m_path).Save());
    EXPECT_EQ(IniFile(m_path).readString("Proxy", "Password", "x"), "");
    struct stat st {};
    EXPECT_NE(stat((m_folder.path() + "/xdg/zelicon/secret.key").c_str(), &st), 0);
}

TEST_F(ConfigTest, PasswordOfAnotherKeyIsLeftAsItIs)
{
    {
        TConfig config(m_path);
        config.SetString("Proxy", "Password", "theirs");
    }
    const std::string stored = IniFile(m_path).readString("Proxy", "Password");
    // Another configuration folder means another key, as if a different user opened the same file.
    ScopedEnv otherUser("XDG_CONFIG_HOME", (m_folder.path() + "/other").c_str());
    {
        TConfig config(m_path);
        EXPECT_EQ(config.GetString("Proxy", "Password"), "");  // not readable with this key
        // Changing the port gives the exit save something to write. The password reads as empty
        // here, but that must not be saved over the stored form, which its owner can still read.
        config.SetInt("Proxy", "Port", 8080);
    }
    EXPECT_EQ(IniFile(m_path).readString("Proxy", "Password"), stored);
    {
        TConfig config(m_path);
        config.SetString("Proxy", "Password", "mine");  // a new password replaces it
    }
    EXPECT_EQ(TConfig(m_path).GetString("Proxy", "Password"), "mine");
}

TEST_F(ConfigTest, PasswordThatCannotBeProtectedIsNotWrittenInClear)
{
    // The key folder cannot be made below an ordinary file, so no key can be had and protecting
    // the password must fail.
    writeFile(m_folder.file("blocked"), "a file where the key folder should be");
    ScopedEnv blocked("XDG_CONFIG_HOME", m_folder.file("blocked").c_str());
    writeFile(m_path, "[Proxy]\nPassword=\n");
    TConfig config(m_path);
    config.SetString("Proxy", "Password", "new secret");
    config.SetInt("Proxy", "Port", 3128);
    // Save reports failure even though it writes the other keys. The password is left out, not
    // stored in clear, and the error names it so the caller can tell what was not kept.
    EXPECT_FALSE(config.Save());
    EXPECT_NE(config.LastError().find("password"), std::string::npos) << config.LastError();
    const std::string text = readFile(m_path);
    EXPECT_EQ(text.find("new secret"), std::string::npos);
    EXPECT_EQ(IniFile(m_path).readInt("Proxy", "Port", 0), 3128);  // the rest is saved
}
