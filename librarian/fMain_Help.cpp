// The Help and Download commands of the main window: the help file, the support mail, the home page and
// the download page. Every address passes TranslateUrl, so a language file may name another; what it
// names is opened only as an http, https or mailto address, and the help only as a file of the program
// folder.

#include "fMain.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/ui/Product.h"
#include "platform/UrlOpener.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zelicon {

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace {

// The help topic; the part before "::" names the help file in the program folder.
constexpr const char *kHelpTopic = "brill35.chm::/index.htm";

// Whether `name` is a plain file name, so that the help stays inside the program folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

void TfrmMain::atHelp_HelpExecute()
{
    const QString topic = TranslateUrl(QString::fromLatin1(kHelpTopic));
    const QString name = topic.section(QStringLiteral("::"), 0, 0);
    if (!isPlainFileName(name)) {
        qCWarning(lcMainWindow) << "the help" << topic << "names no file of the program folder";
        return;
    }
    std::string error;
    if (!openLocalFile(AppPaths::programFolder() + "/" + name.toStdString(), error))
        qCWarning(lcMainWindow) << "the help is not opened:" << error.c_str();
}

QString TfrmMain::SupportMailLink() const
{
    QString link = QStringLiteral("mailto:") + TranslateUrl(QString::fromLatin1(kSupportMailAddress)) +
                   QStringLiteral("?subject=") + Translate(QStringLiteral("About")) + QLatin1Char(' ') +
                   TranslateCopyright(QString::fromLatin1(kProductName)) + QStringLiteral(" 5");
    // Every "%" becomes "=" before the link is encoded, so the encoding's own "%" signs stay.
    link.replace(QLatin1Char('%'), QLatin1Char('='));
    return QUrl(link, QUrl::TolerantMode).toString(QUrl::FullyEncoded);
}

void TfrmMain::atHelp_SendEmailExecute()
{
    openLink(SupportMailLink());
}

void TfrmMain::atHelp_HomeExecute()
{
    openLink(TranslateUrl(QString::fromLatin1(kHomePageAddress)));
}

void TfrmMain::atDown_ZelSoftExecute()
{
    openLink(TranslateUrl(QString::fromLatin1(kDownloadPageAddress)));
}

} // namespace zelicon
