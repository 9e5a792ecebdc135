#pragma once
// The browser window's decisions without widgets: the address history as it is loaded, visited and
// stored, the window title, what a typed address becomes, the pairing of an image hand-over's lines, and
// whether the program may start under root. The window only shows the answers. Pure functions; any thread.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zelicon::netpick {

// The addresses the settings hold at most (HistURL0 to HistURL80).
constexpr int kMaxStoredAddresses = 81;
// The window's caption before the page's title; looked up through TranslateCopyright.
inline constexpr char kBrowserCaption[] = "Zel Web Icon Extractor";

// The history as the address box shows it after loading: the stored entries sorted ignoring case, in a
// stable order among equals; empty entries are kept.
QStringList loadedHistory(QStringList stored);
// A visit of `address`: an entry equal to it ignoring case moves to the top, else it is inserted there.
void recordVisit(QStringList &history, const QString &address);
// The entries the settings keep: the first kMaxStoredAddresses, in the box's order.
QStringList storedHistory(const QStringList &history);

// The window title: the caption and " 5", then " - " and the location name when that, trimmed, is not
// empty.
QString browserWindowTitle(const QString &locationName);

// Whether `address` is a "javascript:" address as the engine reads one: blanks and control characters
// around it ignored, tabs and line breaks anywhere in it dropped, the scheme in any case. Such an address
// runs in the origin of the page on display, so the address box, the favourites and the Links bar never
// navigate to one.
bool isScriptAddress(std::string_view address);

// What typed text navigates to: a web address, a local path or a search-free guess as the toolkit reads
// user input; nothing for blank text or a script address.
std::optional<QUrl> typedAddress(const QString &text);

// The lines of a hand-over's text (HandoverWire's lines: CR LF, LF or CR end a line, the text ends at its
// first NUL), each read as UTF-8.
QStringList pokedLines(std::string_view text);

// An image hand-over's lines: the title (line 0), then address and name pairs; a trailing address without
// a name is left out. Nothing when there are no lines at all.
struct PokedImages {
    QString title;
    std::vector<std::pair<QString, QString>> images; // address, display name
};
std::optional<PokedImages> pokedImages(const QStringList &lines);

// The name an image collected from `address` shows: the address's last path segment, percent-decoded,
// without its extension and control characters, at most 100 characters; "image" and `number` when nothing
// is left.
QString imageDisplayName(const QUrl &address, int number);

// The file name (without ".url") a favourite titled `title` gets: no "/", no control characters, no
// leading "." or "-", at most 200 bytes of UTF-8 cut on a character boundary; `host` made the same way
// when nothing is left, and "Favorite" when that is empty too.
std::string favoriteFileName(const QString &title, const QString &host);
// The address as a favourite stores it: fully percent-encoded, so no line break reaches the file.
std::string favoriteAddress(const QUrl &address);

// Whether the program must refuse to start: it runs as root and the web engine's sandbox is neither
// switched off by the variable QTWEBENGINE_DISABLE_SANDBOX (set, whatever its value, as the engine reads
// it) nor by "--no-sandbox" among `arguments` (the command line and QTWEBENGINE_CHROMIUM_FLAGS). Chromium
// will not start its sandbox as root, and the engine then dies without a word.
bool mustRefuseRoot(bool isRoot, bool sandboxVariableSet, const QStringList &arguments);
// The message shown then (the English text is its translation key).
inline constexpr char kRootRefusal[] =
    "Netpick cannot run as root with the web browser's sandbox. Start it as a normal user, or set "
    "QTWEBENGINE_DISABLE_SANDBOX=1 to run it without the sandbox.";

} // namespace zelicon::netpick
