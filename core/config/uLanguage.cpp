/*
 * Looks up interface texts in a language file, using the source text itself as the key. TLanguages
 * lists the files that carry a language name and owns one current TLanguage, which Select() loads.
 * The free Translate functions reach that object through a global pointer that setLanguages() must
 * set first; until then they give texts back untranslated. Every lookup falls back to the text it
 * was given, so a missing file, key or value still shows something readable.
 */
#include "core/config/uLanguage.h"

#include "base/AppPaths.h"
#include "base/FolderWalk.h"
#include "base/TextUtil.h"
#include "core/config/IniFile.h"

#include <atomic>

namespace zelicon {

namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kStrings = "Strings";
constexpr std::string_view kUrls = "URLs";
constexpr std::string_view kCopyright = "Copyright";

// Points to the list without owning it. The atomic covers the pointer alone, so the list must
// outlive any lookup that is using it.
std::atomic<TLanguages *> g_languages{nullptr};

std::string languageFile(const std::string &name)
{
    const std::string folder = TLanguages::languageFolder();
    const std::string found = AppPaths::findIgnoringCase(folder, name);
    // With no match the plain path is returned, not an empty one; IniFile reads a missing file as
    // empty, so lookups still work.
    return found.empty() ? folder + "/" + name : found;
}

} // namespace

TLanguage::TLanguage() = default;
TLanguage::~TLanguage() = default;

bool TLanguage::Load(const std::string &name)
{
    m_fileName = name;
    if (name.empty())
        return false;
    // A missing or unreadable file gives an empty one: every lookup then gives its text back.
    m_file = std::make_unique<IniFile>(languageFile(name));
    m_languageName = m_file->readString(kGeneral, "LanguageName");
    // Cleared before the name check so that a file without a language name does not leave the
    // details of the one loaded before.
    m_langId.clear();
    m_langCode.clear();
    m_author.clear();
    m_authorInformation.clear();
    m_dateModified.clear();
    // False reports a file without a usable name, but m_file stays in place and lookups go on
    // using it.
    if (trimmedView(m_languageName).empty()) {
        m_languageName.clear();
        return false;
    }
    m_dateModified = m_file->readString(kGeneral, "DateModified");
    m_langId = m_file->readString(kGeneral, "LangID");
    m_langCode = m_file->readString(kGeneral, "LangCode");
    m_author = m_file->readString(kGeneral, "Author");
    m_authorInformation = m_file->readString(kGeneral, "Author_information");
    return true;
}

std::string TLanguage::lookup(std::string_view section, std::string_view text) const
{
    if (!m_file)
        return std::string(text);
    // Key names match ignoring ASCII case, so "Open" and "OPEN" share one entry. A line "Open="
    // with nothing after it counts as untranslated and gives "Open" back.
    std::string value = m_file->readString(section, text, text);
    if (trimmedView(value).empty())
        return std::string(text);
    return value;
}

std::string TLanguage::TranslateString(std::string_view text) const
{
    return lookup(kStrings, text);
}

std::string TLanguage::TranslateUrl(std::string_view text) const
{
    return lookup(kUrls, text);
}

std::string TLanguage::TranslateCopyright(std::string_view text) const
{
    return lookup(kCopyright, text);
}

std::string TLanguages::languageFolder()
{
    return AppPaths::programFile("Language");
}

// The extension is given without its dot: "lan" becomes ".lan". The current language starts with
// no file, so texts come back unchanged until Select() is called.
TLanguages::TLanguages(std::string_view extension)
    : m_extension(extension), m_current(std::make_unique<TLanguage>())
{
    const std::string suffix = "." + trimmed(extension);
    for (const FolderEntry &entry : listFolder(languageFolder())) {
        if (!endsWithAscii(entry.name, suffix) || !hasOnlyKnownAttributes(entry.attributes) || entry.isFolder())
            continue;
        const IniFile file(entry.path);
        const std::string languageName = file.readString(kGeneral, "LanguageName");
        // The same test as in TLanguage::Load(), which keeps files that would fail there out of
        // the list.
        if (trimmedView(languageName).empty())
            continue;
        m_items.push_back({Count(), languageName, entry.name, file.readString(kGeneral, "LangCode")});
    }
}

TLanguages::~TLanguages()
{
    // The global pointer is cleared only if it still points to this list; one set later stays. The
    // exchange needs a variable of its own because it writes the value it found there on failure.
    TLanguages *self = this;
    g_languages.compare_exchange_strong(self, nullptr);
}

void TLanguages::Select(const std::string &name)
{
    const std::string wanted = trimmed(name);
    for (const TLanguageItem &item : m_items) {
        if (sameTextAscii(trimmed(item.FileName), wanted)) {
            m_current->Load(name);
            return;
        }
    }
    // An unknown name selects the first listed language. With an empty list the name is loaded
    // anyway.
    m_current->Load(m_items.empty() ? name : m_items.front().FileName);
}

TLanguages *Languages()
{
    return g_languages.load();
}

void setLanguages(TLanguages *languages)
{
    g_languages.store(languages);
}

namespace {

template <typename Lookup>
std::string translated(std::string_view text, Lookup lookup)
{
    if (trimmedView(text).empty())
        return {};
    const TLanguages *languages = Languages();
    return languages ? (languages->Current().*lookup)(text) : std::string(text);
}

template <typename Lookup>
QString translatedQ(const QString &text, Lookup lookup)
{
    return QString::fromStdString(translated(text.toStdString(), lookup));
}

} // namespace

std::string Translate(std::string_view text) { return translated(text, &TLanguage::TranslateString); }
// A null pointer is turned into an empty text first, because a string_view must not be built from
// null.
std::string Translate(const char *text) { return Translate(std::string_view(text ? text : "")); }
QString Translate(const QString &text) { return translatedQ(text, &TLanguage::TranslateString); }

std::string TranslateUrl(std::string_view text) { return translated(text, &TLanguage::TranslateUrl); }
std::string TranslateUrl(const char *text) { return TranslateUrl(std::string_view(text ? text : "")); }
QString TranslateUrl(const QString &text) { return translatedQ(text, &TLanguage::TranslateUrl); }

std::string TranslateCopyright(std::string_view text) { return translated(text, &TLanguage::TranslateCopyright); }
std::string TranslateCopyright(const char *text) { return TranslateCopyright(std::string_view(text ? text : "")); }
QString TranslateCopyright(const QString &text) { return translatedQ(text, &TLanguage::TranslateCopyright); }

std::string TranslateFormat(std::string_view english, std::initializer_list<FormatArg> args)
{
    // The lookup takes the pattern before any argument is put in, so the key in the language file
    // is the pattern itself, not the finished sentence.
    return safeFormat(Translate(english), english, args);
}

QString TranslateFormatQ(std::string_view english, std::initializer_list<FormatArg> args)
{
    return QString::fromStdString(TranslateFormat(english, args));
}

} // namespace zelicon
