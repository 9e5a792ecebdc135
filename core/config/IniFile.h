#pragma once
// The suite's one reader and writer of ini files: the configuration, the language files, the export-option
// sections, the legacy lists, the update document, .url files and the programs' own ini files.
//
// Reading rules (the Windows profile-file rules the suite's files were written under):
// - a section starts at a line "[name]"; section and key names match ignoring ASCII case;
// - a key line is "key=value": the key is the trimmed text before the first "=", the value the trimmed text
//   after it, with one pair of matching quotes ('"' or '\'') around it removed; there are no escapes;
// - lines starting with ";" or "#", blank lines and lines without "=" are comments; key lines before the
//   first section belong to no section and cannot be looked up;
// - when a section or a key appears twice, the first occurrence wins;
// - text is UTF-8; a line that is not valid UTF-8 is read as Windows-1252.
// Integers are decimal with an optional sign, or hexadecimal after "$" or "0x"; anything else, and a
// number outside 32 bits, gives the caller's fallback. A true/false value is an integer, non-zero = true.
//
// Writing: each write changes the object at once (reads see it) and is also kept as a pending change.
// save() re-reads the file as it is now on disk, applies only the pending changes in the order they were
// made, and replaces the file atomically. Everything else in the file (comments, order, other keys and
// sections, line ends, the exact bytes of every untouched line) stays as the file has it, so several
// objects (a program's configuration and its format registry, say) can each write their own keys into one
// file. Writing a value equal to the one the line holds (for integers and true/false: one that reads as the
// same number or truth) leaves that line byte for byte. A line break in a
// value is written as a blank, never raw, so a value cannot add keys or sections.
//
// An IniFile is a plain value owned by its user. Reading from several threads at once is safe as long as
// no thread writes to the same object.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelicon {

class IniFile {
public:
    IniFile() = default;
    // Reads `path` at once (see load()); the object keeps the path for save().
    explicit IniFile(std::string path);

    // Reads the file, dropping any pending change; a missing file reads as an empty one and is no failure. False with error() set when
    // the file exists but cannot be read; the object is then empty.
    bool load(const std::string &path);
    // An object over a text with no file behind it (save() then fails).
    static IniFile fromText(std::string_view text);

    const std::string &fileName() const { return m_path; }
    void setFileName(std::string path) { m_path = std::move(path); }
    const std::string &error() const { return m_error; }

    // Reading.
    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    std::int32_t readInt(std::string_view section, std::string_view key, std::int32_t fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;
    // The key's text after its "=" exactly as the line holds it: blanks and quotes kept (a .url file's
    // address is taken so).
    std::string readUntrimmedString(std::string_view section, std::string_view key,
                                    std::string_view fallback = {}) const;
    // Section names in file order, each once (first spelling); keys of a section in file order, each once.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    // The key/value pairs of a section in file order, first occurrence of each key.
    std::vector<std::pair<std::string, std::string>> values(std::string_view section) const;

    // Writing. False when the name cannot be stored in an ini line (an empty or blank name, a section
    // name holding "]", a key holding "=" or starting with "[" or a comment sign); nothing changes then.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInt(std::string_view section, std::string_view key, std::int32_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);
    // Removes every line of the key (all duplicates) / the whole section with its lines.
    void eraseKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

    bool hasPendingChanges() const { return !m_pending.empty(); }
    void discardPendingChanges() { m_pending.clear(); }
    // Re-reads the file, applies the pending changes and replaces the file atomically; this object then
    // holds the file as written. False with error() set when the file cannot be read or written: the file
    // on disk is unchanged and the changes stay pending.
    bool save();

    // The whole text as this object holds it.
    std::string text() const;

    // The parsing rules on their own, for readers of other line formats that share them.
    static bool parseInt(std::string_view text, std::int32_t &value);
    static std::string unquoted(std::string_view trimmedValue);

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        std::string raw;   // the bytes of the line without its end
        std::string end;   // "\r\n", "\n", "\r" or "" for a last line without an end
        LineKind kind = LineKind::Other;
        std::string name;  // section name or key name, decoded and trimmed
        std::string value; // key value, decoded, trimmed, unquoted
    };
    enum class ChangeKind { Write, EraseKey, EraseSection };
    // How a written value compares with the line's: as text, or as the integer or true/false it reads as
    // (so "0x10" already holds 16 and "2" already holds true).
    enum class ValueKind { Text, Integer, Bool };
    struct Change {
        ChangeKind kind;
        std::string section;
        std::string key;
        std::string value;
        ValueKind valueKind = ValueKind::Text;
    };

    void parse(std::string_view text);
    static Line parseLine(std::string raw, std::string end);
    void rebuildIndex();
    const Line *findKey(std::string_view section, std::string_view key) const;
    void apply(const Change &change);
    void applyWrite(const Change &change);
    static bool holds(const Line &line, const Change &change);
    bool write(std::string_view section, std::string_view key, std::string_view value, ValueKind kind);
    void insertLine(std::size_t at, Line line);
    void applyEraseKey(std::string_view section, std::string_view key);
    void applyEraseSection(std::string_view section);
    std::string lineEnd() const;
    bool addChange(Change change);

    std::string m_path;
    std::string m_error;
    std::vector<Line> m_lines;
    std::vector<Change> m_pending;
    // Upper-cased "section\nkey" → the first line holding it; upper-cased section → its first header.
    std::unordered_map<std::string, std::size_t> m_keyIndex;
    std::unordered_map<std::string, std::size_t> m_sectionIndex;
};

} // namespace zelicon
