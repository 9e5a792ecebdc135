/*
 * Decides, in free functions without state of their own, how addresses, visit history, poked image
 * lists and file names are treated. The caller owns the history list: loadedHistory sorts it,
 * recordVisit then keeps the latest visit in front, and storedHistory cuts the tail for saving.
 * typedAddress turns script addresses away through isScriptAddress before it parses, and
 * favoriteFileName passes the title, then the host, through cleanFileName.
 */
#include "netpick/BrowserRules.h"

#include "core/config/uLanguage.h"
#include "platform/HandoverWire.h"

#include <algorithm>

namespace zelicon::netpick {

QStringList loadedHistory(QStringList stored)
{
    std::stable_sort(stored.begin(), stored.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return stored;
}

void recordVisit(QStringList &history, const QString &address)
{
    const auto found = std::find_if(history.begin(), history.end(), [&address](const QString &entry) {
        return entry.compare(address, Qt::CaseInsensitive) == 0;
    });
    if (found == history.end()) {
        history.prepend(address);
        return;
    }
    // A revisit moves the entry already there, so its first spelling stays: visiting "C" with a,
    // b, c gives c, a, b.
    history.move(int(found - history.begin()), 0);
}

QStringList storedHistory(const QStringList &history) { return history.mid(0, kMaxStoredAddresses); }

QString browserWindowTitle(const QString &locationName)
{
    const QString caption = TranslateCopyright(QString::fromLatin1(kBrowserCaption)) + QStringLiteral(" 5");
    if (locationName.trimmed().isEmpty())
        return caption;
    return caption + QStringLiteral(" - ") + locationName;
}

bool isScriptAddress(std::string_view address)
{
    constexpr std::string_view kScheme = "javascript:";
    const auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!address.empty() && isBlankOrControl(address.front()))
        address.remove_prefix(1);
    std::size_t matched = 0;
    for (const char c : address) {
        // URL parsers drop tabs and line breaks inside a scheme, so "java", a tab and "script:"
        // must match too.
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != kScheme[matched])
            return false;
        if (++matched == kScheme.size())
            return true;
    }
    return false;
}

std::optional<QUrl> typedAddress(const QString &text)
{
    if (text.trimmed().isEmpty() || isScriptAddress(text.toStdString()))
        return std::nullopt;
    // Completes what a user leaves out: "example.com" becomes an http address.
    const QUrl url = QUrl::fromUserInput(text.trimmed());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QStringList pokedLines(std::string_view text)
{
    QStringList lines;
    for (const std::string &line : handover::splitTextLines(text))
        lines.append(QString::fromStdString(line));
    return lines;
}

std::optional<PokedImages> pokedImages(const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    PokedImages poked;
    poked.title = lines.front();
    // After the title, each image takes two lines; a last line without its partner is dropped, so
    // four lines give one image.
    for (int i = 1; i + 1 < lines.size(); i += 2)
        poked.images.emplace_back(lines[i], lines[i + 1]);
    return poked;
}

QString imageDisplayName(const QUrl &address, int number)
{
    constexpr int kMaxNameLength = 100;
    const QString segment = address.adjusted(QUrl::StripTrailingSlash).fileName(QUrl::FullyDecoded);
    // Only a dot past the first character starts an extension: "a.tar.gz" becomes "a.tar", while
    // ".png" stays whole.
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    QString name;
    for (const QChar c : (dot > 0 ? segment.left(dot) : segment))
        if (c.category() != QChar::Other_Control)
            name += c;
    name.truncate(kMaxNameLength);
    if (name.trimmed().isEmpty())
        return QStringLiteral("image") + QString::number(number);
    return name;
}

namespace {

std::string cleanFileName(const QString &text)
{
    constexpr std::size_t kMaxNameBytes = 200;
    QString kept;
    for (const QChar c : text)
        if (c != QLatin1Char('/') && c.category() != QChar::Other_Control && c != QChar(0x7F))
            kept += c;
    kept = kept.trimmed();
    // A leading dot would hide the file, and a leading dash could be read as an option by
    // command-line tools.
    while (kept.startsWith(QLatin1Char('.')) || kept.startsWith(QLatin1Char('-')) || kept.startsWith(QLatin1Char(' ')))
        kept.remove(0, 1);
    std::string name;
    for (int i = 0; i < kept.size();) {
        // Both halves of a surrogate pair are encoded together, so the byte limit cuts between
        // code points: at 199 bytes a two-byte letter no longer fits and the name ends there.
        const int length = kept[i].isHighSurrogate() && i + 1 < kept.size() ? 2 : 1;
        const std::string piece = kept.mid(i, length).toStdString();
        if (name.size() + piece.size() > kMaxNameBytes)
            break;
        name += piece;
        i += length;
    }
    // Runs after the cut, which can leave a space or dot at the end that the earlier trim did not
    // see.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name;
}

} // namespace

std::string favoriteFileName(const QString &title, const QString &host)
{
    std::string name = cleanFileName(title);
    if (name.empty())
        name = cleanFileName(host);
    return name.empty() ? std::string("Favorite") : name;
}

std::string favoriteAddress(const QUrl &address) { return address.toEncoded(QUrl::FullyEncoded).toStdString(); }

bool mustRefuseRoot(bool isRoot, bool sandboxVariableSet, const QStringList &arguments)
{
    // Either the variable or the exact argument is enough to let root through; other users pass
    // regardless.
    return isRoot && !sandboxVariableSet && !arguments.contains(QStringLiteral("--no-sandbox"));
}

} // namespace zelicon::netpick
