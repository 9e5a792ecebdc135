#pragma once
// The shared settings of the suite: TConfig holds every setting of every program (182 keys in 20
// sections) with its kind and default, reads them from "zeliconpro.ini" in the data folder when the
// program starts and writes all of them back when it ends. Each program has its own TConfig, Config();
// the programs share only the file, and the program that ends last decides its content. Other sections
// of the file (the format registry's option sections, anything a user added) are left as the file has them.
//
// Look-ups ignore ASCII case. Reading a key that is not registered, or of another kind, gives 0, an empty
// text or false; setting one does nothing. Counts of numbered key runs (the history counts) are held to
// the keys that exist, so an edited file cannot send a reader past them. The proxy password is kept in
// the file in a protected form (ProtectedText.h); a value in clear is read as it stands and written back
// protected.
//
// A TConfig is used on the main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelicon {

enum class TConfigKind : std::uint8_t { Integer = 0, Text = 1, Bool = 2 };

// One setting. Only the two fields of its kind are used.
struct TConfigItem {
    std::string section;
    std::string key;
    TConfigKind kind = TConfigKind::Integer;
    std::int32_t intValue = 0;
    std::int32_t intDefault = 0;
    std::string stringValue;
    std::string stringDefault;
    bool boolValue = false;
    bool boolDefault = false;
    // The values an integer may take; a count of a numbered run goes from 0 to the number of its keys.
    std::int32_t minValue = INT32_MIN;
    std::int32_t maxValue = INT32_MAX;
};

class TConfig {
public:
    // The configuration file in the data folder, registered and loaded.
    TConfig();
    // The same over another file (tests, tools).
    explicit TConfig(std::string fileName);
    // Writes the file (see Save); a failure is logged, never fatal.
    ~TConfig();
    TConfig(const TConfig &) = delete;
    TConfig &operator=(const TConfig &) = delete;

    static std::string defaultFileName();
    const std::string &FileName() const { return m_fileName; }

    // Reads every registered key from the file; a missing file leaves every default.
    // False with LastError() set when the file exists but cannot be read (the defaults stay).
    bool Load();
    // Writes every registered key with its current value into the file, keeping everything else in it.
    // False with LastError() set when the file cannot be written (the file stays as it was) or when the
    // proxy password could not be protected (it is then left in the file as it was).
    bool Save();
    const std::string &LastError() const { return m_lastError; }

    const TConfigItem *Find(std::string_view section, std::string_view key) const;
    const std::vector<TConfigItem> &Items() const { return m_items; }

    std::int32_t GetInt(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key) const;
    bool GetBool(std::string_view section, std::string_view key) const;
    void SetInt(std::string_view section, std::string_view key, std::int32_t value);
    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetBool(std::string_view section, std::string_view key, bool value);

    void AddInt(std::string_view section, std::string_view key, std::int32_t defaultValue);
    void AddBool(std::string_view section, std::string_view key, bool defaultValue);
    void AddString(std::string_view section, std::string_view key, std::string_view defaultValue);

private:
    void registerKeys();
    void addStringRun(std::string_view section, std::string_view prefix, int first, int last);
    void limitCount(std::string_view section, std::string_view key, std::int32_t keysInRun);
    TConfigItem *find(std::string_view section, std::string_view key);
    bool isPassword(const TConfigItem &item) const;

    std::string m_fileName;
    std::vector<TConfigItem> m_items;
    std::string m_lastError;
    // The stored password could not be read with this user's key: it is left in the file until a new
    // password is set.
    bool m_keepStoredPassword = false;
};

// The program's one configuration: made by the first call (each program's main() calls it before any
// window exists) and written back when the program ends.
TConfig &Config();

} // namespace zelicon
