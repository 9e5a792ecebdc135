#pragma once
// The decisions behind the update check and the download dialog, without widgets: where the update
// document is, what it offers and how that is shown, the progress percentage and the download's limits.
// Plain functions over values; any thread, though the texts are translated through the current language.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace zelicon {

class IniFile;

// The most a download takes by default, and the most the update check takes for its small document.
inline constexpr std::int64_t kDefaultDownloadLimitBytes = std::int64_t(64) << 20;
inline constexpr std::int64_t kUpdateDocumentLimitBytes = std::int64_t(64) << 10;
// A transfer that receives nothing for this long fails.
inline constexpr int kDownloadStallTimeoutMs = 30000;

// The address of the update document: [Update] URL in the configuration file `configFile` when it is not
// blank, else the built-in address.
std::string updateAddress(const std::string &configFile);
// The section of the update document for the current language: its LangCode, "English" when that is blank
// or no language is in use.
std::string updateSection();

// What an update document offers. The minor version is held scaled (a value below 10 is multiplied by 10),
// in 64 bits so that no stored number can overflow it.
struct UpdateOffer {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int32_t libCount = 0;
    std::int32_t iconCount = 0;
    std::string downUrl;
    std::string iconDownUrl;  // trimmed
};
// The keys of `section`; a missing section or key, or a number that is no 32-bit integer, gives 0 or
// an empty text.
UpdateOffer readUpdateOffer(const IniFile &document, std::string_view section);
// Newer than the running 5.0.
bool isNewerVersion(const UpdateOffer &offer);

// What the update check shows. An address is empty when the document gave no web address: such a link
// is shown, when it is shown, as an inert caption.
struct UpdateDisplay {
    QString software;
    bool softwareBold = false;
    bool softwareLinkShown = false;
    QString softwareAddress;
    QString downloads;
    bool downloadsLinkShown = false;
    QString downloadsAddress;
};
UpdateDisplay describeUpdate(const UpdateOffer &offer);

// received × 100 / total with the fraction dropped, held to 0..100; 0 while the total is unknown (0 or less).
int downloadPercent(std::int64_t received, std::int64_t total);
// The failure of a download larger than `limitBytes`.
QString downloadTooLargeText(std::int64_t limitBytes);

} // namespace zelicon
