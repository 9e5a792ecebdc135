/*
 * Keeps a table of typed settings in memory and moves it to and from an ini file. The constructor
 * fills the table and then loads the file, the getters and setters work on the table alone, and
 * the destructor saves it. Load and Save walk the table item by item, so a key that is not
 * registered is neither read nor written. The proxy password takes a detour through ProtectedText
 * in both directions, with a flag that carries an unreadable stored value over from Load to the
 * next Save.
 */
#include "core/config/uConf.h"

#include "base/AppPaths.h"
#include "base/TextUtil.h"
#include "core/config/IniFile.h"
#include "core/config/ProtectedText.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConfig, "zelicon.config")

namespace zelicon {

namespace {

constexpr std::string_view kConfigFileName = "zeliconpro.ini";
constexpr std::string_view kProxySection = "Proxy";
constexpr std::string_view kPasswordKey = "Password";

// The integer range stays at the full 32 bits here; limitCount() narrows it for the history
// counts.
TConfigItem newItem(std::string_view section, std::string_view key, TConfigKind kind)
{
    TConfigItem item;
    item.section = std::string(section);
    item.key = std::string(key);
    item.kind = kind;
    return item;
}

} // namespace

TConfig::TConfig() : TConfig(defaultFileName())
{
}

TConfig::TConfig(std::string fileName) : m_fileName(std::move(fileName))
{
    // Must come before Load(), which fills only items already in the table and clamps integers to
    // the limits set there.
    registerKeys();
    // The result is not passed on; after a failed read the object holds the defaults and
    // LastError() tells why.
    Load();
}

TConfig::~TConfig()
{
    if (!Save())
        qCWarning(lcConfig, "The settings were not saved to %s: %s", m_fileName.c_str(), m_lastError.c_str());
}

std::string TConfig::defaultFileName()
{
    return AppPaths::dataFile(std::string(kConfigFileName));
}

// Both ends are included: first 0 and last 9 register ten keys, HistPath0 to HistPath9.
void TConfig::addStringRun(std::string_view section, std::string_view prefix, int first, int last)
{
    for (int i = first; i <= last; ++i)
        AddString(section, std::string(prefix) + std::to_string(i), "");
}

// The key must already be registered, as the item found is used without a check. Called before
// Load(), so the first value read from the file is held to the range too.
void TConfig::limitCount(std::string_view section, std::string_view key, std::int32_t keysInRun)
{
    TConfigItem *item = find(section, key);
    item->minValue = 0;
    item->maxValue = keysInRun;
}

// The table of every setting of the suite, in the order the file is written from scratch.
void TConfig::registerKeys()
{
    AddString("General", "Language", "english.lan");
    addStringRun("Librarian_Recent", "FileName", 0, 3);
    addStringRun("Editor_Recent", "FileName", 0, 3);
    AddInt("Editor", "TransparentColor", 0x806040);
    addStringRun("Convertor_Recent", "FileName", 0, 3);
    AddInt("Convertor_Preview", "Color", 0xB97A00);
    AddBool("IconShell", "IsRegICL", false);

    // HistPath without a number is a key of its own, apart from the run HistPath0 to HistPath9
    // below.
    AddString("IconExport", "HistPath", "");
    AddInt("IconExport", "HistPathCount", 0);
    addStringRun("IconExport", "HistPath", 0, 9);
    AddInt("IconExport", "FormatID", 0);

    AddInt("ImpNetpick", "Saveto", 0);
    AddString("ImpNetpick", "HistPath", "");
    AddInt("ImpNetpick", "HistPathCount", 0);
    addStringRun("ImpNetpick", "HistPath", 0, 9);

    AddBool("ImportWeb", "ShowFavorites", false);
    AddInt("ImportWeb", "HistURLCount", 0);
    addStringRun("ImportWeb", "HistURL", 0, 80);

    AddInt("IconView", "ViewMode", 2);
    AddInt("IconView", "BackColor", 0xFFFFFF);

    AddBool("Librarian_MainForm", "NavigatePane", true);
    AddInt("Librarian_MainForm", "LibListWidth", 210);
    AddBool("Librarian_MainForm", "PreviewPane", true);
    AddInt("Librarian_MainForm", "PreviewPane_Height", 190);

    AddInt("Proxy", "SockVersion", 1);
    AddString("Proxy", "Address", "");
    AddString("Proxy", "UserName", "");
    AddString("Proxy", "Password", "");
    AddInt("Proxy", "Port", 80);
    AddBool("Proxy", "IsUsed", false);

    AddString("Camera", "Format", "bmp");
    AddBool("Camera", "Openwhendone", true);

    AddString("HTMLGen", "Format", "jpg");
    AddInt("HTMLGen", "PixelWidth", 128);
    AddInt("HTMLGen", "PixelHeight", 128);
    AddInt("HTMLGen", "Cols", 4);
    AddInt("HTMLGen", "Rows", 5);
    AddBool("HTMLGen", "Viewwhendone", true);
    addStringRun("HTMLGen", "FolderHist", 1, 10);

    AddBool("SearchICL", "IncludeSub", true);
    AddBool("SearchFolder", "IncludeSub", true);
    addStringRun("SearchFolder", "HistFolder", 1, 10);
    AddBool("GraphForm", "IsDialog", false);
    AddString("Shell", "EditWith", "");
    AddString("Shell", "EditWithCaption", "");
    AddInt("FileForm", "Filter", 0);
    addStringRun("FileForm", "HistFolder", 1, 10);
    AddInt("FileForm", "TreeWidth", 153);

    // The readers walk HistPath0.., HistURL0.. up to the count; a count beyond the run would walk off it.
    limitCount("IconExport", "HistPathCount", 10);
    limitCount("ImpNetpick", "HistPathCount", 10);
    // HistURL0 to HistURL80 are 81 keys. When a run above is made longer or shorter, its limit
    // here must change with it.
    limitCount("ImportWeb", "HistURLCount", 81);
}

// The section and key should be new to the table, since Find() stops at the first match. Adding an
// item may move the whole table in memory, so pointers from an earlier Find() must not be used
// afterwards; the same holds for AddBool and AddString.
void TConfig::AddInt(std::string_view section, std::string_view key, std::int32_t defaultValue)
{
    TConfigItem item = newItem(section, key, TConfigKind::Integer);
    item.intValue = item.intDefault = defaultValue;
    m_items.push_back(std::move(item));
}

void TConfig::AddBool(std::string_view section, std::string_view key, bool defaultValue)
{
    TConfigItem item = newItem(section, key, TConfigKind::Bool);
    item.boolValue = item.boolDefault = defaultValue;
    m_items.push_back(std::move(item));
}

void TConfig::AddString(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    TConfigItem item = newItem(section, key, TConfigKind::Text);
    item.stringValue = item.stringDefault = std::string(defaultValue);
    m_items.push_back(std::move(item));
}

bool TConfig::isPassword(const TConfigItem &item) const
{
    return item.kind == TConfigKind::Text && sameTextAscii(item.section, kProxySection)
        && sameTextAscii(item.key, kPasswordKey);
}

// Falls back to each item's default, not its present value, so loading again drops changes that
// were not saved.
bool TConfig::Load()
{
    m_lastError.clear();
    m_keepStoredPassword = false;
    IniFile file;
    const bool readable = file.load(m_fileName);
    if (!readable)
        m_lastError = file.error();
    for (TConfigItem &item : m_items) {
        switch (item.kind) {
        case TConfigKind::Integer:
            // With the limit of 10 on HistPathCount, a 25 in the file becomes 10 and a -3 becomes
            // 0. Items without a limit pass unchanged.
            item.intValue = std::clamp(file.readInt(item.section, item.key, item.intDefault), item.minValue,
                                       item.maxValue);
            break;
        case TConfigKind::Bool:
            item.boolValue = file.readBool(item.section, item.key, item.boolDefault);
            break;
        case TConfigKind::Text:
            item.stringValue = file.readString(item.section, item.key, item.stringDefault);
            if (isPassword(item)) {
                std::string clear;
                // An unreadable password shows as an empty text in the table. The flag lets Save()
                // tell that case from a password that really is empty.
                m_keepStoredPassword =
                    ProtectedText::unprotect(item.stringValue, clear) == ProtectedText::Reading::Unreadable;
                item.stringValue = clear;
            }
            break;
        }
    }
    return readable;
}

// Starts from an IniFile that knows only the path and has read nothing. The writes gather as
// pending changes, and file.save() puts them into the file as it is on disk at that moment, which
// is how sections not in the table survive.
bool TConfig::Save()
{
    m_lastError.clear();
    IniFile file;
    file.setFileName(m_fileName);
    // Kept apart from m_lastError so that a password that cannot be protected does not stop the
    // other settings from being written.
    std::string passwordProblem;
    for (const TConfigItem &item : m_items) {
        switch (item.kind) {
        case TConfigKind::Integer:
            file.writeInt(item.section, item.key, item.intValue);
            break;
        case TConfigKind::Bool:
            file.writeBool(item.section, item.key, item.boolValue);
            break;
        case TConfigKind::Text:
            if (!isPassword(item)) {
                file.writeString(item.section, item.key, item.stringValue);
                break;
            }
            if (m_keepStoredPassword)
                break;  // not ours to read, so not ours to overwrite
            // An empty password gives an empty stored text, so clearing it empties the line in the
            // file. If protecting fails, no write is queued and the old line stays.
            if (std::string stored; ProtectedText::protect(item.stringValue, stored, passwordProblem))
                file.writeString(item.section, item.key, stored);
            break;
        }
    }
    if (!file.save()) {
        m_lastError = file.error();
        return false;
    }
    // By now the other settings are on disk; false here concerns the password alone.
    if (!passwordProblem.empty()) {
        m_lastError = "the proxy password was left as it was: " + passwordProblem;
        return false;
    }
    return true;
}

const TConfigItem *TConfig::Find(std::string_view section, std::string_view key) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const TConfigItem &item) {
        return sameTextAscii(item.section, section) && sameTextAscii(item.key, key);
    });
    return it == m_items.end() ? nullptr : &*it;
}

// Casting const away is allowed because this overload runs on a non-const object, whose items can
// be changed.
TConfigItem *TConfig::find(std::string_view section, std::string_view key)
{
    return const_cast<TConfigItem *>(std::as_const(*this).Find(section, key));
}

// A 0 may be the real value, an unknown key or a key of another kind; Find() tells them apart.
std::int32_t TConfig::GetInt(std::string_view section, std::string_view key) const
{
    const TConfigItem *item = Find(section, key);
    return item && item->kind == TConfigKind::Integer ? item->intValue : 0;
}

std::string TConfig::GetString(std::string_view section, std::string_view key) const
{
    const TConfigItem *item = Find(section, key);
    return item && item->kind == TConfigKind::Text ? item->stringValue : std::string();
}

bool TConfig::GetBool(std::string_view section, std::string_view key) const
{
    const TConfigItem *item = Find(section, key);
    return item && item->kind == TConfigKind::Bool && item->boolValue;
}

// Changes the table only; the file follows at the next Save(). Limits apply as in Load(), so
// setting HistPathCount to 12 stores 10.
void TConfig::SetInt(std::string_view section, std::string_view key, std::int32_t value)
{
    if (TConfigItem *item = find(section, key); item && item->kind == TConfigKind::Integer)
        item->intValue = std::clamp(value, item->minValue, item->maxValue);
}

void TConfig::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    if (TConfigItem *item = find(section, key); item && item->kind == TConfigKind::Text) {
        item->stringValue = std::string(value);
        // Any password set here, an empty one included, ends the protection of the unreadable
        // stored value, and the next Save() may replace it.
        if (isPassword(*item))
            m_keepStoredPassword = false;
    }
}

void TConfig::SetBool(std::string_view section, std::string_view key, bool value)
{
    if (TConfigItem *item = find(section, key); item && item->kind == TConfigKind::Bool)
        item->boolValue = value;
}

TConfig &Config()
{
    // Built on the first call and destroyed at normal program exit, which is when the destructor
    // saves. An exit that skips static destructors, such as abort(), skips that save as well.
    static TConfig config;
    return config;
}

} // namespace zelicon
