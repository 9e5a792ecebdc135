// The Help and Download commands of the main window: the help file, the support mail and the home page
// as every program opens them (core/app/HelpLinks.h), and the download page.

#include "fMain.h"
#include "fMain_Bars.h"

#include "core/config/uLanguage.h"
#include "core/app/HelpLinks.h"
#include "core/ui/Product.h"

namespace zelicon::librarian {

void TfrmMain::atHelp_HelpExecute() { openHelp(this); }

void TfrmMain::atHelp_SendEmailExecute() { openSupportMail(); }

void TfrmMain::atHelp_HomeExecute() { openHomePage(); }

void TfrmMain::atDown_ZelSoftExecute() { openLink(TranslateUrl(QString::fromLatin1(kDownloadPageAddress))); }

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the Help menu's actions (fMain_Bars.h tells how they are read).
const MainActionRow kHelpActions[] = {
    {&W::atHelp_Help, "atHelp_Help", "&Help", "F1", "Displays the Help Topics dialog box", "Help", T::Translated, nullptr,
     nullptr, {{B::Help, 0}}},
    {&W::atHelp_CheckNew, "atHelp_CheckNew", "Check for a &New Version...", "", "Check for the newest version", "Help",
     T::Translated, nullptr, nullptr, {{B::Help, 1}}},
    {&W::atHelp_SendEmail, "atHelp_SendEmail", "Send &E-mail to Author...", "", "Send an email to author", "Help",
     T::Translated, nullptr, nullptr, {{B::Help, 1}}},
    {&W::atHelp_Home, "atHelp_Home", "ZelIcon Pro &Home Page", "", "", "Help", T::HomeLink, nullptr, nullptr,
     {{B::Help, 1}}},
    {&W::atHelp_About, "atHelp_About", "&About...", "", "Displays program information, version number and copyright",
     "Help", T::Translated, nullptr, nullptr, {{B::Help, 2}}},
};

} // namespace

std::span<const MainActionRow> helpActionRows() { return kHelpActions; }

} // namespace zelicon::librarian
