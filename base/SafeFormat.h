#pragma once
// The safe formatter for translated format strings.
//
// Patterns follow the suite's format syntax: "%" [index ":"] ["-"] [width] ["." precision] type, with the
// types d and u (decimal), x (upper-case hexadecimal), s (text), f (fixed point) and "%%" for a percent
// sign; width and precision may be "*" (taken from the next integer argument). A translated pattern comes
// from a file anyone can edit, so every placeholder is checked against its argument: when one does not
// fit (wrong kind, missing argument, unknown type, absurd width), the English pattern is used instead,
// and when that does not fit either, the English pattern is returned as it stands. Never throws.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zelicon {

class FormatArg {
public:
    FormatArg(int v) : m_value(std::int64_t{v}) {}
    FormatArg(unsigned v) : m_value(std::int64_t{v}) {}
    FormatArg(long v) : m_value(std::int64_t{v}) {}
    FormatArg(unsigned long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : m_value(std::int64_t{v}) {}
    FormatArg(unsigned long long v) : m_value(static_cast<std::int64_t>(v)) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(const char *v) : m_value(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : m_value(std::string(v)) {}
    FormatArg(const std::string &v) : m_value(v) {}

    const std::int64_t *integer() const { return std::get_if<std::int64_t>(&m_value); }
    const double *real() const { return std::get_if<double>(&m_value); }
    const std::string *text() const { return std::get_if<std::string>(&m_value); }

private:
    std::variant<std::int64_t, double, std::string> m_value;
};

// Formats `pattern`; false when a placeholder does not fit its argument (`out` is then unspecified).
bool tryFormat(std::string_view pattern, std::span<const FormatArg> args, std::string &out);

// Formats a translated pattern, falling back to the English one as described above.
std::string safeFormat(std::string_view translated, std::string_view english, std::span<const FormatArg> args);
inline std::string safeFormat(std::string_view translated, std::string_view english,
                              std::initializer_list<FormatArg> args)
{
    return safeFormat(translated, english, std::span<const FormatArg>(args.begin(), args.size()));
}

} // namespace zelicon
