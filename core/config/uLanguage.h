#pragma once
// Localisation: the language files of the Language folder beside the executable, the one in use, and the
// lookups through which the programs pass their English texts (Translate), links (TranslateUrl) and
// product texts (TranslateCopyright) before showing them.
//
// A language file is an ini file (IniFile.h) with the sections "General" (LanguageName, DateModified,
// LangID, LangCode, Author, Author_information), "Strings", "URLs" and "Copyright"; the keys of the last
// three are the English texts byte for byte. The chosen file is parsed once into a lookup table.
//
// Threads: TLanguages is made and selected on the main thread while the main window is built; from then
// on the language never changes, and the lookups only read, so worker threads may call them without a lock.

#include "base/SafeFormat.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

class IniFile;

// One language file, open for lookups once loaded.
class TLanguage {
public:
    TLanguage();
    ~TLanguage();
    TLanguage(const TLanguage &) = delete;
    TLanguage &operator=(const TLanguage &) = delete;

    // Opens `name` in the Language folder (found ignoring case) and reads its "General" values. False when
    // the name is empty (nothing changes then) or the file names no language; a missing file opens as an
    // empty one, and a file without a language name still serves lookups.
    bool Load(const std::string &name);

    // The translation of `text` in "Strings", "URLs" or "Copyright": `text` itself when no file is open
    // or the file has no value, or only a blank one, for it.
    std::string TranslateString(std::string_view text) const;
    std::string TranslateUrl(std::string_view text) const;
    std::string TranslateCopyright(std::string_view text) const;

    bool isOpen() const { return m_file != nullptr; }
    const std::string &FileName() const { return m_fileName; }
    const std::string &LanguageName() const { return m_languageName; }
    const std::string &LangID() const { return m_langId; }
    const std::string &LangCode() const { return m_langCode; }
    const std::string &Author() const { return m_author; }
    const std::string &Author_information() const { return m_authorInformation; }
    const std::string &DateModified() const { return m_dateModified; }

private:
    std::string lookup(std::string_view section, std::string_view text) const;

    std::string m_fileName;
    std::unique_ptr<IniFile> m_file;
    std::string m_languageName;
    std::string m_langId;
    std::string m_langCode;
    std::string m_author;
    std::string m_authorInformation;
    std::string m_dateModified;
};

// One listed language file.
struct TLanguageItem {
    int Index = 0;             // position among the listed files, from 0
    std::string LanguageName;  // as the file gives it
    std::string FileName;      // without folder
    std::string LangCode;
};

// The language files of the Language folder (sorted by name; a file whose LanguageName is blank is not
// listed) and the one in use. Owned by the program's main window.
class TLanguages {
public:
    explicit TLanguages(std::string_view extension);
    ~TLanguages();
    TLanguages(const TLanguages &) = delete;
    TLanguages &operator=(const TLanguages &) = delete;

    static std::string languageFolder();

    const std::string &Extension() const { return m_extension; }
    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<TLanguageItem> &Items() const { return m_items; }
    const TLanguage &Current() const { return *m_current; }

    // Loads `name` into Current when it is listed (trimmed, ignoring case; loaded as written) or when
    // nothing is listed; otherwise the first listed file. The configuration is not changed.
    void Select(const std::string &name);

private:
    std::string m_extension;
    std::vector<TLanguageItem> m_items;
    std::unique_ptr<TLanguage> m_current;
};

// The main window's languages, which the lookups use; null before the window sets it and after it goes.
// Set it on the main thread before any worker that translates starts.
TLanguages *Languages();
void setLanguages(TLanguages *languages);

// The lookups in the current language: an empty text for a blank one, the text itself when nothing
// translates it. The QString forms serve the user interface.
std::string Translate(std::string_view text);
std::string Translate(const char *text);
QString Translate(const QString &text);
std::string TranslateUrl(std::string_view text);
std::string TranslateUrl(const char *text);
QString TranslateUrl(const QString &text);
std::string TranslateCopyright(std::string_view text);
std::string TranslateCopyright(const char *text);
QString TranslateCopyright(const QString &text);

// Translates a format pattern and fills it in through the safe formatter: a translated pattern whose
// placeholders do not fit the arguments falls back to the English one.
std::string TranslateFormat(std::string_view english, std::initializer_list<FormatArg> args);
QString TranslateFormatQ(std::string_view english, std::initializer_list<FormatArg> args);

} // namespace zelicon
