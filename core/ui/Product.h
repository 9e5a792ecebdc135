#pragma once
// Facts about the product that more than one window uses (the Help menus, the about box, the update
// check, the Libraries pane's release mail, the launchers of the companion programs). Texts here are
// English; windows pass them through the translation lookups before use.

namespace zelicon {

// The product name, looked up through TranslateCopyright wherever it is shown.
inline constexpr char kProductName[] = "ZelIcon Pro";
// The running version (major 5, minor 0) and its build date, the same in every program.
inline constexpr int kProductVersionMajor = 5;
inline constexpr int kProductVersionMinor = 0;
inline constexpr char kProductBuild[] = "2005.10.18";

// Where users write to the maker; links go through TranslateUrl, so a language file may name another.
inline constexpr char kSupportMailAddress[] = "support@zelicon.example";
// The maker's home page, and the update document the update check reads unless the configuration file
// names another in [Update] URL. Both stay on the reserved example host until a real one is set.
inline constexpr char kHomePageAddress[] = "https://www.zelicon.example/";
inline constexpr char kUpdateAddress[] = "https://www.zelicon.example/update/zeliconpro.ini";
// The icon-library download page on the same host, and the caption of the command that opens it.
inline constexpr char kDownloadPageAddress[] = "https://www.zelicon.example/libraries/";
inline constexpr char kDownloadPageCaption[] = "&ZelSoft Web Site";

// The programs of the suite, as their files are named in the program folder.
inline constexpr char kLibrarianProgram[] = "Librarian";
inline constexpr char kExplorerProgram[] = "Explorer";
inline constexpr char kConvertorProgram[] = "Convertor";
inline constexpr char kNetpickProgram[] = "Netpick";
inline constexpr char kEditorProgram[] = "Editor";

} // namespace zelicon
