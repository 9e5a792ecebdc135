/*
 * Passes the help topic, home page and support address through TranslateUrl and hands each result
 * to the opener functions. The help topic is first cut down to a file name and looked up in the
 * program folder.
 */
#include "core/ui/HelpLinks.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/ui/Product.h"
#include "platform/UrlOpener.h"

#include <algorithm>
#include <filesystem>

namespace zelicon {

void openHelpFile()
{
    const std::string topic = TranslateUrl(kHelpTopic);
    // "brill35.chm::/index.htm" gives "brill35.chm"; without "::", find returns npos and substr
    // keeps the whole text.
    const std::string file = topic.substr(0, topic.find("::"));
    // Only a plain name: a language file must not reach outside the program folder.
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
        return;
    const std::string path = AppPaths::programFile(file);
    std::string error;
    if (std::filesystem::is_regular_file(path))
        openLocalFile(path, error);
}

void openHomePage()
{
    std::string error;
    openAddress(TranslateUrl(kHomePageAddress), error);
}

std::string supportMailLink()
{
    std::string address = "mailto:" + TranslateUrl(kSupportMailAddress) + "?" + "subject=" + Translate("About") + " "
                        + TranslateCopyright(kProductName) + " 5";
    // Works on the finished link, so translated parts change too: "50%" becomes "50=".
    std::replace(address.begin(), address.end(), '%', '=');
    return address;
}

void sendSupportMail()
{
    std::string error;
    openAddress(supportMailLink(), error);
}

} // namespace zelicon
