#pragma once
// The Help menu's links, the same in every program: the help file, the support mail and the maker's home
// page. Every address passes TranslateUrl, so a language file may name another; what it names is opened
// only as an http, https or mailto address (through the URL opener), and the help only as a file of the
// program folder. A help file that is not there is told to the user through the dialog hook; other
// failures are logged. User-interface thread.

#include <QString>

class QWidget;

namespace zelicon {

// Opens a link from a language file or the product header; anything but http, https or mailto is
// refused and logged.
void openLink(const QString &address);

// The mail link: "mailto:", the support address, "?subject=", "About", a blank, the product name and
// " 5"; every "%" in it becomes "=" before the link is encoded, so the encoding's own "%" signs stay.
QString supportMailLink();

// Opens the help topic's file: the part before "::" of TranslateUrl("brill35.chm::/index.htm"), a plain
// file name inside the program folder. When that file is missing (it is not shipped), a message over
// `parent` says that the help file is not installed.
void openHelp(QWidget *parent);
void openSupportMail();
void openHomePage();

} // namespace zelicon
