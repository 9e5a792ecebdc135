#pragma once
// The real dialogs behind the format registry's dialog hook (core/formats/FormatDialogHook.h): the screen
// capture dialog for the capture importer and the export options dialog for the JPEG, PBM and TIF
// exporters. Each program calls installFormatDialogs once at start; widget tests call it too.
//
// User-interface thread only.

namespace zelicon {

// Installs the hook that shows the capture and export options dialogs. The hook lives until the program ends.
void installFormatDialogs();

} // namespace zelicon
