/*
 * Turns the update document into what the update check displays, and supplies the figures and
 * texts of a download. updateAddress and updateSection say where to look, readUpdateOffer reads
 * that section into plain values, and describeUpdate compares them with the built-in version and
 * words the result. The functions keep no state of their own between calls.
 */
#include "core/ui/UpdateRules.h"

#include "core/config/IniFile.h"
#include "core/config/uLanguage.h"
#include "core/ui/Product.h"
#include "platform/UrlOpener.h"

#include "base/TextUtil.h"

#include <algorithm>

namespace zelicon {

std::string updateAddress(const std::string &configFile)
{
    const IniFile config(configFile);
    // Trimmed before the test, so a value of blanks alone also falls back to the built-in address.
    const std::string configured = trimmed(config.readString("Update", "URL"));
    return configured.empty() ? std::string(kUpdateAddress) : configured;
}

std::string updateSection()
{
    const TLanguages *languages = Languages();
    const std::string code = languages ? trimmed(languages->Current().LangCode()) : std::string();
    return code.empty() ? std::string("English") : code;
}

UpdateOffer readUpdateOffer(const IniFile &document, std::string_view section)
{
    UpdateOffer offer;
    offer.major = document.readInt(section, "Version_Major", 0);
    offer.minor = document.readInt(section, "Version_Minor", 0);
    // Brings one-digit and two-digit minors to one scale: 1 becomes 10 and 5 becomes 50, while 10
    // and 25 stay. A missing minor stays 0.
    if (offer.minor < 10)
        offer.minor *= 10;
    offer.libCount = document.readInt(section, "LibCount", 0);
    offer.iconCount = document.readInt(section, "IconCount", 0);
    offer.downUrl = document.readString(section, "DownURL");
    offer.iconDownUrl = trimmed(document.readString(section, "IconDownURL"));
    return offer;
}

bool isNewerVersion(const UpdateOffer &offer)
{
    // The minor counts only when the majors are equal. Against 5.0, an offer of 5 with scaled
    // minor 10 is newer, 5 with 0 is not, and 4 with 90 is not.
    return offer.major > kProductVersionMajor ||
           (offer.major == kProductVersionMajor && offer.minor > kProductVersionMinor);
}

namespace {

// Only web addresses from the downloaded document become live links.
QString liveAddress(const std::string &address)
{
    return isWebAddress(address) ? QString::fromStdString(address) : QString();
}

} // namespace

UpdateDisplay describeUpdate(const UpdateOffer &offer)
{
    UpdateDisplay shown;
    if (isNewerVersion(offer)) {
        shown.software = TranslateFormatQ("ZelIcon Pro %d.%d is now available", {offer.major, offer.minor});
        shown.softwareBold = true;
        shown.softwareLinkShown = true;
        shown.softwareAddress = liveAddress(offer.downUrl);
    } else {
        shown.software = Translate(QStringLiteral("You have the latest version of ZelIcon Pro"));
    }
    shown.downloads = TranslateFormatQ("%d icon libraries, %s icons",
                                       {offer.libCount, formatNumber(offer.iconCount, "###,###,###")});
    // Depends on the text being present, not on its being a web address, so a refused address
    // still leaves a visible caption.
    shown.downloadsLinkShown = !offer.iconDownUrl.empty();
    shown.downloadsAddress = liveAddress(offer.iconDownUrl);
    return shown;
}

int downloadPercent(std::int64_t received, std::int64_t total)
{
    if (total <= 0 || received <= 0)
        return 0;
    // In 128 bits, so that no pair of 64-bit figures (a server may claim any length) can overflow.
    __extension__ using Wide = __int128;
    // Capping first holds the result to 100 when more arrives than was announced: 150 of 100
    // counts as 100 of 100.
    const Wide capped = std::min<std::int64_t>(received, total);
    // Multiplies before dividing, since the division drops the fraction: 2 of 3 gives 200 / 3 =
    // 66, where dividing first would give 0.
    return static_cast<int>(capped * 100 / total);
}

QString downloadTooLargeText(std::int64_t limitBytes)
{
    return TranslateFormatQ("The download is larger than %s bytes.", {formatNumber(limitBytes, "###,###,###0")});
}

} // namespace zelicon
