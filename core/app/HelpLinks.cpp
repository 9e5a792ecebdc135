/*
 * Builds the addresses behind the Help commands and passes them to the opener. Mail and home page
 * go through openLink, which only logs a failure; openHelp works on a local file instead and tells
 * the user when it is missing. The help topic is translated before its name is checked, so the
 * check sees what a language file put there.
 */
#include "core/app/HelpLinks.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"
#include "core/ui/Product.h"
#include "platform/UrlOpener.h"

#include <QLoggingCategory>
#include <QUrl>

#include <filesystem>

namespace zelicon {

Q_LOGGING_CATEGORY(lcHelpLinks, "zelicon.ui.help")

namespace {

// The help topic; the part before "::" names the help file in the program folder.
constexpr char kHelpTopic[] = "brill35.chm::/index.htm";

// Whether `name` is a plain file name, so that the help stays inside the program folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

void openLink(const QString &address)
{
    std::string error;
    if (!openAddress(address.toStdString(), error))
        qCWarning(lcHelpLinks) << "not opened:" << error.c_str();
}

QString supportMailLink()
{
    QString link = QStringLiteral("mailto:") + TranslateUrl(QString::fromLatin1(kSupportMailAddress)) +
                   QStringLiteral("?subject=") + Translate(QStringLiteral("About")) + QLatin1Char(' ') +
                   TranslateCopyright(QString::fromLatin1(kProductName)) + QStringLiteral(" 5");
    // Done while the text is still unencoded: a translated "50% off" becomes "50= off", and the
    // encoding then turns its blank into %20.
    link.replace(QLatin1Char('%'), QLatin1Char('='));
    return QUrl(link, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

void openHelp(QWidget *parent)
{
    const QString topic = TranslateUrl(QString::fromLatin1(kHelpTopic));
    // "brill35.chm::/index.htm" gives "brill35.chm"; a topic without "::" is taken whole.
    const QString name = topic.section(QStringLiteral("::"), 0, 0);
    if (!isPlainFileName(name)) {
        qCWarning(lcHelpLinks) << "the help" << topic << "names no file of the program folder";
        return;
    }
    const std::string path = AppPaths::programFolder() + "/" + name.toStdString();
    std::error_code missing;
    // The error_code overload does not throw; a path that cannot be examined counts as missing
    // too.
    if (!std::filesystem::exists(path, missing)) {
        showMessage(TranslateFormatQ("The help file %s is not installed.", {path}), MessageKind::Information, parent);
        return;
    }
    std::string error;
    if (!openLocalFile(path, error))
        qCWarning(lcHelpLinks) << "the help is not opened:" << error.c_str();
}

void openSupportMail() { openLink(supportMailLink()); }

void openHomePage() { openLink(TranslateUrl(QString::fromLatin1(kHomePageAddress))); }

} // namespace zelicon
