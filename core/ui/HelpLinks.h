#pragma once
// The Help menu's links, the same in every program: the help file, the support mail and the maker's home
// page. Every address passes TranslateUrl, so a language file may name another; what it names is opened
// only as an http, https or mailto address (through the URL opener), and the help only as a file of the
// program folder. Failures are logged, never shown. User-interface thread.

#include <QString>

namespace zelicon {

// Opens a link from a language file or the product header; anything but http, https or mailto is
// refused and logged.
void openLink(const QString &address);

// The mail link: "mailto:", the support address, "?subject=", "About", a blank, the product name and
// " 5"; every "%" in it becomes "=" before the link is encoded, so the encoding's own "%" signs stay.
QString supportMailLink();

// Opens the help topic's file: the part before "::" of TranslateUrl("brill35.chm::/index.htm"), a plain
// file name inside the program folder.
void openHelp();
void openSupportMail();
void openHomePage();

} // namespace zelicon
