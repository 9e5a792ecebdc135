#include "SafeFormat.h"

#include "TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zelicon {

namespace {

// Widths and precisions above this come only from broken or hostile patterns.
constexpr std::int64_t kMaxWidth = 1024;

// For width and precision, -1 means "not given", which is not the same as 0: precision 0 cuts a
// text to nothing, -1 leaves it whole.
struct Spec {
    bool leftAlign = false;
    std::int64_t width = -1;
    std::int64_t precision = -1;
    char type = 0;
};

class Formatter {
public:
    Formatter(std::string_view pattern, std::span<const FormatArg> args) : m_pattern(pattern), m_args(args) {}

    bool run(std::string &out);

private:
    bool placeholder(std::string &out);
    bool readNumber(std::int64_t &value);  // digits or "*"
    bool convert(const Spec &spec, const FormatArg &arg, std::string &text) const;
    // Null once the arguments are used up, which callers must test for.
    const FormatArg *nextArg() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

    std::string_view m_pattern;
    std::span<const FormatArg> m_args;
    std::size_t m_pos = 0;
    // Index of the argument taken next, counted from 0. An explicit index moves it for later
    // placeholders too: "%1:s %s" takes arguments 1 and 2.
    std::size_t m_next = 0;
};

bool Formatter::run(std::string &out)
{
    // A failed attempt leaves partial text behind, and safeFormat() passes the same string again
    // for the second pattern.
    out.clear();
    while (m_pos < m_pattern.size()) {
        const char c = m_pattern[m_pos++];
        if (c != '%') {
            out += c;
            continue;
        }
        // A single '%' at the very end is not caught here; placeholder() refuses it because no
        // type follows.
        if (m_pos < m_pattern.size() && m_pattern[m_pos] == '%') {
            ++m_pos;
            out += '%';
            continue;
        }
        if (!placeholder(out))
            return false;
    }
    return true;
}

bool Formatter::readNumber(std::int64_t &value)
{
    if (m_pos < m_pattern.size() && m_pattern[m_pos] == '*') {
        ++m_pos;
        const FormatArg *arg = nextArg();
        // The "*" uses up its argument before the value is taken, so "%*d" with 5 and 42 gives 42
        // after three blanks.
        if (!arg || !arg->integer())
            return false;
        value = *arg->integer();
        return value >= 0 && value <= kMaxWidth;
    }
    value = 0;
    while (m_pos < m_pattern.size() && m_pattern[m_pos] >= '0' && m_pattern[m_pos] <= '9') {
        value = value * 10 + (m_pattern[m_pos++] - '0');
        // Tested after each digit, so the value never passes 1024 * 10 + 9 and a long row of
        // digits cannot overflow it.
        if (value > kMaxWidth)
            return false;
    }
    return true;
}

bool Formatter::placeholder(std::string &out)
{
    Spec spec;
    const std::size_t start = m_pos;
    std::int64_t number = -1;
    const bool hasNumber = m_pos < m_pattern.size() &&
                           (m_pattern[m_pos] == '*' || (m_pattern[m_pos] >= '0' && m_pattern[m_pos] <= '9'));
    // Digits here may be an index or the width, and only the character after them tells: "%5d"
    // reads 5, finds no ':' and goes back to read it again as the width. A "*" is left out because
    // going back would not return the argument it had taken.
    if (hasNumber && m_pattern[m_pos] != '*') {
        if (!readNumber(number))
            return false;
        if (m_pos < m_pattern.size() && m_pattern[m_pos] == ':') {  // argument index
            ++m_pos;
            if (static_cast<std::size_t>(number) >= m_args.size())
                return false;
            m_next = static_cast<std::size_t>(number);
        } else {
            m_pos = start;  // it was the width
        }
    }
    if (m_pos < m_pattern.size() && m_pattern[m_pos] == '-') {
        spec.leftAlign = true;
        ++m_pos;
    }
    if (m_pos < m_pattern.size() && (m_pattern[m_pos] == '*' || (m_pattern[m_pos] >= '0' && m_pattern[m_pos] <= '9'))) {
        if (!readNumber(spec.width))
            return false;
    }
    if (m_pos < m_pattern.size() && m_pattern[m_pos] == '.') {
        ++m_pos;
        // With no digits after the dot readNumber() gives 0, so "%.s" yields an empty text and
        // "%.f" no decimals.
        if (!readNumber(spec.precision))
            return false;
    }
    if (m_pos >= m_pattern.size())
        return false;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'D' (0x44) becomes 'd'
    // (0x64).
    spec.type = static_cast<char>(m_pattern[m_pos++] | 0x20);  // types ignore case
    const FormatArg *arg = nextArg();
    std::string text;
    if (!arg || !convert(spec, *arg, text))
        return false;
    // The width counts bytes, not characters: a two-byte "é" in a width of 3 gets one blank.
    // Longer text is never cut here.
    if (spec.width > 0 && text.size() < static_cast<std::size_t>(spec.width)) {
        const std::string pad(static_cast<std::size_t>(spec.width) - text.size(), ' ');
        text = spec.leftAlign ? text + pad : pad + text;
    }
    out += text;
    return true;
}

// Builds the digits from the last to the first; the loop runs at least once so that 0 gives "0".
// The base must be from 2 to 16, the size of the digit table.
std::string digitsOf(std::uint64_t v, unsigned base)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[v % base]);
        v /= base;
    } while (v > 0);
    return s;
}

bool Formatter::convert(const Spec &spec, const FormatArg &arg, std::string &text) const
{
    switch (spec.type) {
    case 'd':
    case 'u':
    case 'x': {
        if (!arg.integer())
            return false;
        const std::int64_t v = *arg.integer();
        const bool negative = v < 0 && spec.type != 'x';
        // Negated as unsigned, because the most negative 64-bit value has no positive counterpart
        // in the signed type.
        std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        // So -1 gives FFFFFFFF, while -2147483649 lies below the 32-bit range and keeps all its
        // bits: FFFFFFFF7FFFFFFF.
        if (spec.type == 'x' && v < 0 && v >= INT32_MIN)
            magnitude &= 0xFFFFFFFFu;  // a negative 32-bit value shows as its 32-bit pattern
        std::string digits = digitsOf(magnitude, spec.type == 'x' ? 16 : 10);
        // For integers the precision is a minimum number of digits. The zeros go in before the
        // sign is added, so -5 with precision 3 gives "-005".
        if (spec.precision > 0 && digits.size() < static_cast<std::size_t>(spec.precision))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
        text = negative ? "-" + digits : digits;
        return true;
    }
    case 's':
        if (!arg.text())
            return false;
        text = spec.precision >= 0 ? truncatedUtf8(*arg.text(), static_cast<std::size_t>(spec.precision))
                                   : *arg.text();
        return true;
    case 'f': {
        double v = 0;
        if (arg.real())
            v = *arg.real();
        else if (arg.integer())
            v = static_cast<double>(*arg.integer());
        else
            return false;
        char buffer[64];
        const int digits = spec.precision >= 0 ? static_cast<int>(std::min<std::int64_t>(spec.precision, 18)) : 2;
        const int n = std::snprintf(buffer, sizeof buffer, "%.*f", digits, v);
        // A large value may need more than the buffer holds, such as 1e60 with two decimals; it is
        // refused rather than shown cut short.
        if (n < 0 || n >= static_cast<int>(sizeof buffer))
            return false;
        text = buffer;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool tryFormat(std::string_view pattern, std::span<const FormatArg> args, std::string &out)
{
    return Formatter(pattern, args).run(out);
}

std::string safeFormat(std::string_view translated, std::string_view english, std::span<const FormatArg> args)
{
    std::string out;
    if (tryFormat(translated, args, out))
        return out;
    if (tryFormat(english, args, out))
        return out;
    return std::string(english);
}

} // namespace zelicon
