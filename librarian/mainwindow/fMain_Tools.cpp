// The Tools commands of the main window that act on icons: removing duplicates, Save as, export, the
// camera and the HTML gallery. Each command that a "Favorites" twin shares acts on the favourites when
// the twin runs it.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/dialogs/fCamera.h"
#include "librarian/dialogs/fDirectoryPas.h"
#include "librarian/dialogs/fExport.h"
#include "librarian/dialogs/fHTML.h"
#include "librarian/panes/fIconPreview.h"
#include "librarian/model/uSaveIconAs.h"
#include "librarian/document/LibraryDocument.h"
#include "librarian/views/uImageListView2.h"

#include "core/bitmap/uBitmap.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"
#include "core/ui/Product.h"

#include <QAction>
#include <QFileInfo>
#include <QPixmap>

namespace zelicon::librarian {

namespace {

// The Save as filter and extension of each Tag; any other Tag saves icons.
struct SaveAsKind {
    // Caption and pattern separated by a bar. The whole text is the key for the translation, so
    // changing any character of it loses the translated form.
    const char *filter;
    // Used twice: to find the exporter, and as the suffix the save dialog is given. It has to be
    // an extension that an exporter answers to.
    const char *extension;
};

// Tag 1 has no case of its own and reaches the default together with unknown numbers, so a result
// is always returned.
SaveAsKind saveAsKind(int tag)
{
    switch (tag) {
    case 2:
        return {"Bitmap (*.BMP)|*.bmp", "bmp"};
    case 3:
        return {"JPEG (*.JPG)|*.jpg", "jpg"};
    case 4:
        return {"Portable Network Graphics (*.PNG)|*.png", "png"};
    default:
        return {"Icon (*.ICO)|*.ico", "ico"};
    }
}

} // namespace

// Connects the commands for the main grid, which is why false is passed for Favorites throughout.
// The camera and the HTML gallery have no such parameter.
void TfrmMain::buildToolCommands()
{
    connect(atTool_Clean, &QAction::triggered, this, [this] { atTool_CleanExecute(false); });
    // The numbers must agree with the cases of saveAsKind: 2 paired with the BMP action leads to
    // the "bmp" extension there.
    const std::pair<QAction *, int> saveAs[] = {{atTool_SaveICO, 1}, {atTool_SaveBMP, 2}, {atTool_SaveJPG, 3}, {atTool_SavePNG, 4}};
    for (const auto &[action, tag] : saveAs) {
        action->setData(tag);
        // The number is copied into the lambda, because the array is gone by the time the command
        // is chosen.
        connect(action, &QAction::triggered, this, [this, tag = tag] { atToolSaveAsExecute(tag, false); });
    }
    connect(atTool_Export, &QAction::triggered, this, [this] { atTool_ExportExecute(false); });
    connect(atTool_Camera, &QAction::triggered, this, &TfrmMain::atTool_CameraExecute);
    connect(atTool_HTMLGen, &QAction::triggered, this, &TfrmMain::atTool_HTMLGenExecute);
}

// Removes duplicates from the favourites or from the open library. The two branches differ because
// the favourites are changed directly, while the library is changed through its document.
void TfrmMain::atTool_CleanExecute(bool Favorites)
{
    TVNIconList2 &model = modelOf(Favorites);
    // A list of one icon or none can't hold duplicates, so the command ends without a message.
    if (!model.IconList() || model.IconList()->Count() <= 1)
        return;
    int removed = 0;
    if (Favorites) {
        // The count comes back through the parameter. Sorting and refreshing are skipped when it
        // stays 0, so the view keeps its order and position.
        m_favorites.RemoveDuplicates(removed);
        if (removed > 0) {
            m_favModel.Sort(0);
            RefreshView(true, true, FavView);
        }
    } else {
        // The preview is emptied before the removal, so that it doesn't go on showing an icon that
        // is about to go.
        frmPreview->ShowIcon(nullptr);
        removed = m_document->removeDuplicates();
        // The grid has followed the document; removing duplicates also shows the list in its own order.
        if (removed > 0) {
            // The model is sorted before the view is refreshed, since the view draws what the
            // model holds, and the scroll position is set last.
            m_model.Sort(0);
            View->Refresh();
            View->ScrollToEdge(0);
        }
        // Runs even when nothing was removed, because the preview was emptied above in that case
        // too.
        ViewSelectedChange();
    }
    // Appears for both lists and also reports 0, which tells the user that the search took place.
    showMessage(TranslateFormatQ("%d duplicate icons has deleted", {removed}), MessageKind::Information, this);
    idleUpdater().schedule();
}

// Saves the selected icons of one list in the format of the Tag. One icon goes to a file the user
// names; with several, say three, the user picks a folder and the exporter gets the base name for
// the files.
void TfrmMain::atToolSaveAsExecute(int Tag, bool Favorites)
{
    TVNIconList2 &model = modelOf(Favorites);
    const std::string baseName = exportBaseName(Favorites).toStdString();
    // The selection is taken before a dialog opens, and an empty one ends the command, so the code
    // below can rely on at least one index.
    const std::vector<int> indices = model.GetSelectedIndices();
    if (indices.empty())
        return;
    const SaveAsKind kind = saveAsKind(Tag);
    // May be null when no exporter answers to the extension. Both branches test it before they use
    // it.
    TIconExport *exporter = IconIO().FindExporter(kind.extension);
    TQVIconList &list = *model.IconList();
    if (indices.size() == 1) {
        FileRequest request;
        request.kind = FileDialogKind::Save;
        request.filter = dialogFilter(Translate(QString::fromLatin1(kind.filter)));
        request.defaultSuffix = QString::fromLatin1(kind.extension);
        const FileAnswer answer = dialogHook().chooseFiles(this, request);
        // An empty answer means that the dialog was cancelled, which ends the command without a
        // message.
        if (answer.files.isEmpty() || !exporter)
            return;
        std::string error;
        // The text of the error is filled in by the call and shown only when it returns false. In
        // the other branch the text is read from the exporter instead.
        if (!SaveIconAs(*exporter, list, indices.front(), answer.files.front().toStdString(), baseName, error))
            showMessage(QString::fromStdString(error), MessageKind::Error, this);
    } else {
        QString folder;
        if (!BrowseFolder(folder, this) || !exporter)
            return;
        int exported = 0;
        // All selected indices go to the exporter in one call, so a failure gives one message and
        // not one for each icon.
        if (!exporter->Export(list, indices, false, 0, 0, folder.toStdString(), baseName, exported))
            showMessage(QString::fromStdString(exporter->LastError), MessageKind::Error, this);
    }
    // Reached after a failed save as well as a successful one, but not after a cancelled dialog.
    idleUpdater().schedule();
}

void TfrmMain::atTool_ExportExecute(bool Favorites)
{
    // Tests the number of icons in the list and not the selection, so the dialog opens even with
    // nothing selected. Model and base name must come from the same flag, or the files would be
    // named after the other list.
    if (modelOf(Favorites).Count() > 0)
        ShowExport(modelOf(Favorites), exportBaseName(Favorites), this);
}

void TfrmMain::atTool_CameraExecute()
{
    // The grid keeps no picture of its own: the camera takes what the view shows on the screen.
    if (!iconCommandStates(iconCommandState()).camera)
        return;
    // grab() draws the widget as it is now, so icons scrolled out of sight aren't in the picture.
    // The picture is taken before the camera dialog opens.
    const TBitmap picture = TBitmap::fromImage(View->grab().toImage(), PixelFormat::Bits24);
    // A library without a path, or with a path of blanks only, gets the translated word in its
    // place.
    ShowCamera(picture, LibraryPath().trimmed().isEmpty() ? Translate(QStringLiteral("Untitled")) : LibraryPath());
}

void TfrmMain::atTool_HTMLGenExecute()
{
    // Works on the main grid only, and does nothing while that is empty.
    if (m_model.Count() > 0)
        ShowHTMLGenerator(&m_model, DocumentName());
}

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the actions of the Extract & Export, Download and Tools menus and of the popup menus' Save as
// commands (fMain_Bars.h tells how they are read).
const MainActionRow kToolsActions[] = {
    // Extract & Export
    {&W::atTool_Files, "atTool_Files", "Extract Icons From &Files...", "F3",
     "Extract icons from ICO, CUR, ICL, EXE, DLL, CPL, OCX files and add them into current library", "Tool",
     T::Translated, nullptr, nullptr, {{B::ExtractExport, 0}}},
    {&W::atTool_FromImage, "atTool_FromImage", "Create Icon From &Images...", "F4",
     "Create icon from image files and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 0}}},
    {&W::atTool_Folders, "atTool_Folders", "Extract Icons From &Folders...", "F5",
     "Search icons in folder and add them into current library", "Tool", T::Translated, nullptr, nullptr,
     {{B::ExtractExport, 0}}},
    {&W::atTool_FromScnCap, "atTool_FromScnCap", "Create Icon From &Screen Capture...", "F6",
     "Create icon from screen capture and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 1}}},
    {&W::atTool_FromWebPages, "atTool_FromWebPages", "Extract Icons From &Web Pages...", "F7",
     "Extract icons from web pages and add them into current icon library", "Tool", T::Fixed, nullptr, nullptr,
     {{B::ExtractExport, 1}}},

    // Download
    {&W::atDown_ZelSoft, "atDown_ZelSoft", kDownloadPageCaption, "Ctrl+D", "", "Download", T::Fixed, nullptr, nullptr,
     {{B::Download, 0}}},
    {&W::atDown_Import, "atDown_Import", "&Add Icon Libraries...", "", "Add icon libraries into library folder",
     "Download", T::Fixed, nullptr, nullptr, {{B::Download, 1}}},

    // Tools (atTool_Clean sits in the File menu and on the toolbar "Stand"; the Save as commands in the popup
    // menus only)
    {&W::atTool_Clean, "atTool_Clean", "&Eliminate Duplicate Icons", "Ctrl+L", "Eliminate duplicate icons from current library",
     "Tools", T::Translated, nullptr, nullptr, {{B::File, 3}, {B::StandardBar, 0}}},
    {&W::atTool_SaveICO, "atTool_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SaveBMP, "atTool_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SaveJPG, "atTool_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_SavePNG, "atTool_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Tools",
     T::Translated, nullptr, nullptr, {}},
    {&W::atTool_Export, "atTool_Export", "E&xport Icons to ...", "F8", "Export currently selected icons to files in 16 formats",
     "Tools", T::Translated, nullptr, nullptr, {{B::ExtractExport, 2}, {B::ExtractExportBar, 0}}},
    {&W::atTool_Camera, "atTool_Camera", "&Camera", "Ctrl+Shift+C", "Capture currently icon view to a bitmap...", "Tools",
     T::Translated, nullptr, nullptr, {{B::Tools, 0}}},
    {&W::atTool_HTMLGen, "atTool_HTMLGen", "&HTML Generator", "Ctrl+Shift+H", "Generate html file for currently selected icons",
     "Tools", T::Translated, nullptr, nullptr, {{B::Tools, 0}}},

    // Tools: the launchers the menu carries (ActionListProducts: no category, never translated)
    {&W::atProduct_Librarian, "atProduct_Librarian", "Icon &Library Manager", "", "Launch Zel Icon Library Manager", "",
     T::Fixed, nullptr, nullptr, {}},
    {&W::atProduct_Explorer, "atProduct_Explorer", "&Glyphscout", "", "Launch Zel Glyphscout", "", T::Fixed, nullptr,
     nullptr, {{B::Tools, 1}}},
    {&W::atProduct_Editor, "atProduct_Editor", "Icon E&ditor", "", "Launch Zel Icon Editor", "", T::Fixed, nullptr,
     nullptr, {}},
    {&W::atProduct_Convertor, "atProduct_Convertor", "Image Icon &Convertor", "", "Launch Zel Image Icon Convertor", "",
     T::Fixed, nullptr, nullptr, {{B::Tools, 1}}},
    {&W::atProduct_Netpick, "atProduct_Netpick", "&Web Icon Extractor", "", "Launch Zel Web Icon Extractor", "", T::Fixed,
     nullptr, nullptr, {{B::Tools, 1}}},
};

} // namespace

// The span points to the constant table and copies nothing. The table lasts as long as the
// program, so callers may keep pointers to its rows, and the length follows from the array when a
// row is added.
std::span<const MainActionRow> toolActionRows() { return kToolsActions; }

} // namespace zelicon::librarian
