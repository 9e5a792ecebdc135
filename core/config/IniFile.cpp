/*
 * Keeps an ini text as a list of lines with their original bytes and answers lookups from the
 * names and values parsed out of them. parse fills m_lines, and rebuildIndex maps names to
 * positions in it, so code that moves lines must rebuild before the next lookup. A change is
 * applied to the lines in memory at once and also queued in m_pending. save reads the file again,
 * replays the queue on that fresh copy and writes the result, so edits made to the file in the
 * meantime survive unless a queued change touches them.
 */
#include "core/config/IniFile.h"

#include "base/AtomicFile.h"
#include "base/TextUtil.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelicon {

namespace {

// An ini file larger than this is not a settings file; reading it is refused rather than swallowed.
constexpr std::size_t kMaxIniBytes = std::size_t(16) << 20;

// parseLine and readUntrimmedString skip these bytes; otherwise a "[" right behind them would not
// be the first character, and the first section would be missed.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isQuote(char c) { return c == '"' || c == '\''; }

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
// negative and count as blanks.
bool isBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Names that come from parsed lines hold no line break, so "\n" keeps the two parts apart: "AB"
// with "C" and "A" with "BC" get different index keys.
std::string indexKey(std::string_view section, std::string_view key)
{
    std::string k = upperAscii(section);
    k += '\n';
    k += upperAscii(key);
    return k;
}

// A line break inside a value would start a new line of the file: it becomes one blank.
std::string withoutLineBreaks(std::string_view value)
{
    // A "\r\n" pair counts as one break, so "a\r\nb" becomes "a b" with a single blank.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The text to put after "=" so that reading gives `value` back: reading trims and removes one pair of
// matching quotes, so a value with blanks at an end or with matching quotes of its own is quoted.
std::string storedValue(const std::string &value, char preferredQuote)
{
    // The value "x" with its own quotes is stored as ""x"", and unquoted takes off just the outer
    // pair. An empty value needs no quotes, and neither does a lone quote sign, because unquoted
    // leaves text shorter than two characters alone.
    const bool needsQuotes = !value.empty()
        && (isBlankByte(value.front()) || isBlankByte(value.back())
            || (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back()));
    if (!needsQuotes && preferredQuote == 0)
        return value;
    const char quote = preferredQuote ? preferredQuote : '"';
    return quote + value + quote;
}

bool isValidSectionName(std::string_view name)
{
    // parseLine ends a section name at the first "]", so a name containing one would be read back
    // shorter than it was written.
    return !trimmedView(name).empty() && name.find(']') == std::string_view::npos;
}

bool isValidKeyName(std::string_view name)
{
    // These names would not read back as the same key: parseLine splits at the first "=", and a
    // leading "[", ";" or "#" makes the line something other than a key.
    const std::string_view t = trimmedView(name);
    return !t.empty() && name.find('=') == std::string_view::npos && t.front() != '[' && t.front() != ';'
        && t.front() != '#';
}

} // namespace

IniFile::IniFile(std::string path)
{
    load(path);
}

// A missing file counts as an empty one and succeeds, so a first save can create it. Loading drops
// queued changes. After a failure the object holds no lines, and m_error has the reason.
bool IniFile::load(const std::string &path)
{
    m_path = path;
    m_error.clear();
    m_lines.clear();
    m_pending.clear();
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    // If the existence check itself fails, the file is not taken as missing; the read below
    // decides and supplies the error.
    if (!exists && !ec) {
        // The early returns skip parse, so they rebuild here; otherwise the index would still
        // point into the lines just cleared.
        rebuildIndex();
        return true;
    }
    Bytes bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error, kMaxIniBytes)) {
        m_error = error;
        rebuildIndex();
        return false;
    }
    parse(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    return true;
}

IniFile IniFile::fromText(std::string_view text)
{
    // The result has no path, so save refuses until load has set one.
    IniFile file;
    file.parse(text);
    return file;
}

void IniFile::parse(std::string_view text)
{
    m_lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        std::size_t next = stop;
        // "\r\n", a lone "\r" and a lone "\n" each end a line, and the exact bytes are kept in the
        // line's end. Text that ends in a break gets no extra empty line, and a last line without
        // one has an empty end.
        if (next < text.size()) {
            next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
        }
        m_lines.push_back(parseLine(std::string(text.substr(pos, stop - pos)),
                                    std::string(text.substr(stop, next - stop))));
        pos = next;
    }
    rebuildIndex();
}

IniFile::Line IniFile::parseLine(std::string raw, std::string end)
{
    Line line;
    line.raw = std::move(raw);
    line.end = std::move(end);
    // A byte order mark stays in the line's bytes but takes no part in its meaning.
    std::string_view bytes = line.raw;
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    // Name and value come from the decoded text, while raw keeps the bytes as they were in the
    // file, which is what text writes out.
    const std::string decoded = textFromFileBytes(bytes);
    const std::string_view t = trimmedView(decoded);
    if (t.empty() || t.front() == ';' || t.front() == '#')
        return line;
    if (t.front() == '[') {
        // Text behind the "]" has no effect on the name but stays in raw. Without a "]" the line
        // is not a section, and the keys below it still belong to the section before.
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = trimmed(t.substr(1, close - 1));
        }
        return line;
    }
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos)
        return line;
    line.name = trimmed(t.substr(0, equals));
    if (line.name.empty())
        return line;
    line.kind = LineKind::Key;
    // Trimming comes before unquoting, so blanks inside the quotes survive: key = " a " gives a
    // value with both its blanks.
    line.value = unquoted(trimmedView(t.substr(equals + 1)));
    return line;
}

std::string IniFile::readUntrimmedString(std::string_view section, std::string_view key,
                                         std::string_view fallback) const
{
    const Line *line = findKey(section, key);
    if (!line)
        return std::string(fallback);
    // line->value is already trimmed and unquoted, so the text is taken from raw again: for key =
    // "a" the result starts with the blank and includes the quotes. findKey returns key lines,
    // which contain a "=".
    std::string_view bytes = line->raw;
    if (bytes.starts_with(kUtf8Bom))
        bytes.remove_prefix(kUtf8Bom.size());
    const std::string decoded = textFromFileBytes(bytes);
    return decoded.substr(decoded.find('=') + 1);
}

std::string IniFile::unquoted(std::string_view trimmedValue)
{
    if (trimmedValue.size() >= 2 && isQuote(trimmedValue.front()) && trimmedValue.front() == trimmedValue.back())
        return std::string(trimmedValue.substr(1, trimmedValue.size() - 2));
    return std::string(trimmedValue);
}

// try_emplace keeps the first position, so the first of several equal keys wins, even across
// repeated blocks of one section. Keys above the first section header are not indexed, and lookups
// do not find them.
void IniFile::rebuildIndex()
{
    m_keyIndex.clear();
    m_sectionIndex.clear();
    const std::string *section = nullptr;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == LineKind::Section) {
            section = &line.name;
            m_sectionIndex.try_emplace(upperAscii(line.name), i);
        } else if (line.kind == LineKind::Key && section) {
            m_keyIndex.try_emplace(indexKey(*section, line.name), i);
        }
    }
}

const IniFile::Line *IniFile::findKey(std::string_view section, std::string_view key) const
{
    // Parsed names are stored trimmed, so the names asked for must be trimmed as well to match.
    const auto it = m_keyIndex.find(indexKey(trimmedView(section), trimmedView(key)));
    return it == m_keyIndex.end() ? nullptr : &m_lines[it->second];
}

bool IniFile::hasSection(std::string_view section) const
{
    return m_sectionIndex.contains(upperAscii(trimmedView(section)));
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const
{
    return findKey(section, key) != nullptr;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const Line *line = findKey(section, key);
    return line ? line->value : std::string(fallback);
}

// The fallback covers both a missing key and a value that parseInt rejects.
std::int32_t IniFile::readInt(std::string_view section, std::string_view key, std::int32_t fallback) const
{
    const Line *line = findKey(section, key);
    std::int32_t value = 0;
    return line && parseInt(line->value, value) ? value : fallback;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const
{
    const Line *line = findKey(section, key);
    std::int32_t value = 0;
    return line && parseInt(line->value, value) ? value != 0 : fallback;
}

// Accepts an optional sign, then decimal digits or hex digits behind "$" or "0x". The whole text
// must be a number: "12 px" and a lone "-" fail. On failure `value` is left untouched.
bool IniFile::parseInt(std::string_view text, std::int32_t &value)
{
    std::string_view t = trimmedView(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.starts_with('$')) {
        base = 16;
        t.remove_prefix(1);
    } else if (t.starts_with("0x") || t.starts_with("0X")) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return false;
    std::uint64_t magnitude = 0;
    for (const char c : t) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checking after each digit keeps the product far below the 64-bit limit, however long the
        // text is.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    std::int64_t result = 0;
    if (base == 16)  // eight hex digits give the whole 32-bit word, so "$FFFFFFFF" is -1
        result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    else
        result = static_cast<std::int64_t>(magnitude);
    // The sign applies after the 32-bit reading of hex, so "-$FFFFFFFF" is 1. "-$80000000" becomes
    // 2147483648, which the range check rejects, while decimal "-2147483648" passes.
    if (negative)
        result = -result;
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

std::vector<std::string> IniFile::sections() const
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // A section split over several blocks is listed once, with the spelling of its first
        // header.
        if (line.kind == LineKind::Section && m_sectionIndex.at(upperAscii(line.name)) == i)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniFile::keys(std::string_view section) const
{
    std::vector<std::string> names;
    for (auto &[key, value] : values(section))
        names.push_back(key);
    return names;
}

// Gathers the keys from each block of the section in file order. Where a key repeats, the index
// comparison keeps just the line that readString would use.
std::vector<std::pair<std::string, std::string>> IniFile::values(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> result;
    const std::string wanted = upperAscii(trimmedView(section));
    bool inside = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        // The at() lookup cannot miss: `inside` is set by a header, and rebuildIndex enters key
        // lines below a header.
        if (line.kind == LineKind::Section)
            inside = upperAscii(line.name) == wanted;
        else if (line.kind == LineKind::Key && inside && m_keyIndex.at(indexKey(wanted, line.name)) == i)
            result.emplace_back(line.name, line.value);
    }
    return result;
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value, ValueKind kind)
{
    // Names are cleaned before they are checked, because a break inside one would split the line
    // in two. False means the names were refused and nothing was queued.
    const std::string s = withoutLineBreaks(section);
    const std::string k = withoutLineBreaks(key);
    if (!isValidSectionName(s) || !isValidKeyName(k))
        return false;
    return addChange({ChangeKind::Write, trimmed(s), trimmed(k), withoutLineBreaks(value), kind});
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    return write(section, key, value, ValueKind::Text);
}

bool IniFile::writeInt(std::string_view section, std::string_view key, std::int32_t value)
{
    return write(section, key, std::to_string(value), ValueKind::Integer);
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    return write(section, key, value ? "1" : "0", ValueKind::Bool);
}

// Numbers are compared by meaning, so an equal value in another notation stays as it is: "$10"
// already holds 16, and "5" already holds true. A held value that does not parse is replaced.
bool IniFile::holds(const Line &line, const Change &change)
{
    if (change.valueKind == ValueKind::Text)
        return line.value == change.value;
    std::int32_t held = 0;
    std::int32_t wanted = 0;
    if (!parseInt(line.value, held) || !parseInt(change.value, wanted))
        return false;
    return change.valueKind == ValueKind::Integer ? held == wanted : (held != 0) == (wanted != 0);
}

void IniFile::eraseKey(std::string_view section, std::string_view key)
{
    // Queued even if no line matches now, since the file may contain the key by the time save
    // replays the change.
    addChange({ChangeKind::EraseKey, trimmed(section), trimmed(key), {}});
}

void IniFile::eraseSection(std::string_view section)
{
    addChange({ChangeKind::EraseSection, trimmed(section), {}, {}});
}

bool IniFile::addChange(Change change)
{
    // Must come before the move below, which empties the change's strings. A write that alters
    // nothing here is queued too, because the file on disk may hold another value at save time.
    apply(change);
    m_pending.push_back(std::move(change));
    return true;
}

void IniFile::apply(const Change &change)
{
    switch (change.kind) {
    case ChangeKind::Write:
        applyWrite(change);  // keeps the index itself
        return;
    case ChangeKind::EraseKey:
        applyEraseKey(change.section, change.key);
        break;
    case ChangeKind::EraseSection:
        applyEraseSection(change.section);
        break;
    }
    rebuildIndex();
}

void IniFile::insertLine(std::size_t at, Line line)
{
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    // Every index behind the insert moves: rebuilding keeps one rule for where a name lives. An insert
    // moves the lines behind it anyway, so this costs no more than the insert itself.
    rebuildIndex();
}

// Replaces the value in the existing line, else adds a line to the section, else adds the section
// at the end.
void IniFile::applyWrite(const Change &change)
{
    const std::string wantedKey = indexKey(change.section, change.key);
    if (const auto it = m_keyIndex.find(wantedKey); it != m_keyIndex.end()) {
        Line &line = m_lines[it->second];
        if (holds(line, change))
            return;  // the line already says this: keep its bytes
        // Keep everything up to the value and after it (key spelling, blanks around "=", the quote sign).
        const std::size_t equals = line.raw.find('=');
        // For the line Name = 'old' and the new value x, the prefix ends just before the opening
        // quote, the quote sign is kept, and the result is Name = 'x'. With an empty old value,
        // start and stop meet at the end of the line.
        std::size_t start = equals + 1;
        while (start < line.raw.size() && isBlankByte(line.raw[start]))
            ++start;
        std::size_t stop = line.raw.size();
        while (stop > start && isBlankByte(line.raw[stop - 1]))
            --stop;
        const std::string_view old(line.raw.data() + start, stop - start);
        const char quote = old.size() >= 2 && isQuote(old.front()) && old.front() == old.back() ? old.front() : 0;
        std::string prefix = line.raw.substr(0, start);
        if (!isValidUtf8(prefix))  // a Windows-1252 key would turn the UTF-8 value into mojibake
            prefix = line.name + "=";
        std::string raw = prefix + storedValue(change.value, quote) + line.raw.substr(stop);
        // Parsing the new bytes keeps name and value in step with raw. Name and position stay the
        // same, so the index remains valid without a rebuild.
        line = parseLine(std::move(raw), std::move(line.end));
        return;
    }
    // lineEnd is taken from the existing lines, so a file with "\r\n" breaks gets the same for the
    // new line.
    Line newLine = parseLine(change.key + "=" + storedValue(change.value, 0), lineEnd());
    if (const auto it = m_sectionIndex.find(upperAscii(change.section)); it != m_sectionIndex.end()) {
        // After the last key line of the section's first block, before the blank lines that close it.
        std::size_t after = it->second;
        for (std::size_t i = it->second + 1; i < m_lines.size() && m_lines[i].kind != LineKind::Section; ++i) {
            if (m_lines[i].kind == LineKind::Key)
                after = i;
        }
        // A last line without a break would otherwise run together with the new one: "x=1" and
        // "y=2" would become "x=1y=2".
        if (m_lines[after].end.empty())
            m_lines[after].end = lineEnd();
        insertLine(after + 1, std::move(newLine));
        return;
    }
    if (!m_lines.empty()) {
        if (m_lines.back().end.empty())
            m_lines.back().end = lineEnd();
        // One blank line separates the new section from the text above, unless the last line is
        // blank already: "[A]", "x=1" is followed by "", "[B]", "y=2".
        if (!trimmedView(m_lines.back().raw).empty())
            insertLine(m_lines.size(), parseLine({}, lineEnd()));
    }
    insertLine(m_lines.size(), parseLine("[" + change.section + "]", lineEnd()));
    insertLine(m_lines.size(), std::move(newLine));
}

// Removes each matching line in each block of the section. Taking out just the first would let a
// later duplicate become the value that is read.
void IniFile::applyEraseKey(std::string_view section, std::string_view key)
{
    const std::string wanted = upperAscii(section);
    const std::string wantedKey = upperAscii(key);
    bool inside = false;
    std::erase_if(m_lines, [&](const Line &line) {
        if (line.kind == LineKind::Section)
            inside = upperAscii(line.name) == wanted;
        return inside && line.kind == LineKind::Key && upperAscii(line.name) == wantedKey;
    });
}

// Removes each block with this name from its header up to the next header, including comments and
// blank lines in between.
void IniFile::applyEraseSection(std::string_view section)
{
    const std::string wanted = upperAscii(section);
    bool inside = false;
    std::erase_if(m_lines, [&](const Line &line) {
        if (line.kind == LineKind::Section)
            inside = upperAscii(line.name) == wanted;
        return inside;
    });
}

// The first break found sets the style for added lines; text without a break gets "\n".
std::string IniFile::lineEnd() const
{
    for (const Line &line : m_lines) {
        if (!line.end.empty())
            return line.end;
    }
    return "\n";
}

std::string IniFile::text() const
{
    std::string out;
    for (const Line &line : m_lines) {
        out += line.raw;
        out += line.end;
    }
    return out;
}

bool IniFile::save()
{
    if (m_path.empty()) {
        m_error = "no file name to save to";
        return false;
    }
    IniFile current;
    // Stopping here matters: going on with an empty copy would replace an unreadable file with
    // just the queued changes.
    if (!current.load(m_path)) {
        m_error = current.error();
        return false;
    }
    // Replayed in the order they were made, so a write after an erase of the same key still takes
    // effect.
    for (const Change &change : m_pending)
        current.apply(change);
    const std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
    std::error_code ec;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    const std::string content = current.text();
    std::string error;
    if (!writeFileAtomically(m_path, asBytes(content), error)) {
        m_error = error;
        return false;
    }
    // Until this point m_lines and m_pending are unchanged, so a failed save can be tried again.
    // The lines taken over may include edits from the file, so the index has to be rebuilt for
    // them.
    m_lines = std::move(current.m_lines);
    m_pending.clear();
    m_error.clear();
    rebuildIndex();
    return true;
}

} // namespace zelicon
