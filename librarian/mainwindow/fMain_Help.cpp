// The Help and Download commands of the main window: the help file, the support mail and the home page
// as every program opens them (core/app/HelpLinks.h), and the download page.

#include "fMain.h"

#include "core/config/uLanguage.h"
#include "core/app/HelpLinks.h"
#include "core/ui/Product.h"

namespace zelicon {

void TfrmMain::atHelp_HelpExecute() { openHelp(this); }

void TfrmMain::atHelp_SendEmailExecute() { openSupportMail(); }

void TfrmMain::atHelp_HomeExecute() { openHomePage(); }

void TfrmMain::atDown_ZelSoftExecute() { openLink(TranslateUrl(QString::fromLatin1(kDownloadPageAddress))); }

} // namespace zelicon
