#pragma once
// The Help menu commands every program shares: the help file, the product home page and the mail to the
// maker. Addresses go through TranslateUrl, so a language file may name others; what they open goes
// through the URL opener, which opens only http, https and mailto links and, for help, a file inside the
// program folder. Nothing is reported when the desktop cannot open the target. User-interface thread.

#include <string>

namespace zelicon {

// The help topic, looked up through TranslateUrl; the part before "::" names the file in the program folder.
inline constexpr char kHelpTopic[] = "brill35.chm::/index.htm";

// Opens the help file when the program folder holds it.
void openHelpFile();
// Opens the product home page.
void openHomePage();
// The mail link: "mailto:", the support address, "?subject=", "About", a blank, the product name and " 5",
// with every "%" of the whole text made "=".
std::string supportMailLink();
// Opens the mail link in the desktop's mail program.
void sendSupportMail();

} // namespace zelicon
