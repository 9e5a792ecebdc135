#pragma once
// Facts about the product that more than one window uses (the Help menus, the Libraries pane's release
// mail). Texts here are English; windows pass them through the translation lookups before use.

namespace zelicon {

// Where users write to the maker; links go through TranslateUrl, so a language file may name another.
inline constexpr char kSupportMailAddress[] = "support@zelicon.example";

} // namespace zelicon
