// The Tools commands of the main window that act on icons: removing duplicates, Save as, export, the
// camera and the HTML gallery. Each command that a "Favorites" twin shares acts on the favourites when
// the twin runs it.

#include "fMain.h"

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

#include <QAction>
#include <QFileInfo>
#include <QPixmap>

namespace zelicon {

namespace {

// The Save as filter and extension of each Tag; any other Tag saves icons.
struct SaveAsKind {
    const char *filter;
    const char *extension;
};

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

void TfrmMain::buildToolCommands()
{
    connect(atTool_Clean, &QAction::triggered, this, [this] { atTool_CleanExecute(false); });
    const std::pair<QAction *, int> saveAs[] = {{atTool_SaveICO, 1}, {atTool_SaveBMP, 2}, {atTool_SaveJPG, 3}, {atTool_SavePNG, 4}};
    for (const auto &[action, tag] : saveAs) {
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag = tag] { atToolSaveAsExecute(tag, false); });
    }
    connect(atTool_Export, &QAction::triggered, this, [this] { atTool_ExportExecute(false); });
    connect(atTool_Camera, &QAction::triggered, this, &TfrmMain::atTool_CameraExecute);
    connect(atTool_HTMLGen, &QAction::triggered, this, &TfrmMain::atTool_HTMLGenExecute);
}

void TfrmMain::atTool_CleanExecute(bool Favorites)
{
    TVNIconList2 &model = modelOf(Favorites);
    if (!model.IconList() || model.IconList()->Count() <= 1)
        return;
    int removed = 0;
    if (Favorites) {
        m_favorites.RemoveDuplicates(removed);
        if (removed > 0) {
            m_favModel.Sort(0);
            RefreshView(true, true, FavView);
        }
    } else {
        frmPreview->ShowIcon(nullptr);
        removed = m_document->removeDuplicates();
        ViewSelectedChange();
    }
    showMessage(TranslateFormatQ("%d duplicate icons has deleted", {removed}), MessageKind::Information, this);
    idleUpdater().schedule();
}

void TfrmMain::atToolSaveAsExecute(int Tag, bool Favorites)
{
    TVNIconList2 &model = modelOf(Favorites);
    const std::string baseName = exportBaseName(Favorites).toStdString();
    const std::vector<int> indices = model.GetSelectedIndices();
    if (indices.empty())
        return;
    const SaveAsKind kind = saveAsKind(Tag);
    TIconExport *exporter = IconIO().FindExporter(kind.extension);
    TQVIconList &list = *model.IconList();
    if (indices.size() == 1) {
        FileRequest request;
        request.kind = FileDialogKind::Save;
        request.filter = dialogFilter(Translate(QString::fromLatin1(kind.filter)));
        request.defaultSuffix = QString::fromLatin1(kind.extension);
        const FileAnswer answer = dialogHook().chooseFiles(this, request);
        if (answer.files.isEmpty() || !exporter)
            return;
        std::string error;
        if (!SaveIconAs(*exporter, list, indices.front(), answer.files.front().toStdString(), baseName, error))
            showMessage(QString::fromStdString(error), MessageKind::Error, this);
    } else {
        QString folder;
        if (!BrowseFolder(folder, this) || !exporter)
            return;
        int exported = 0;
        if (!exporter->Export(list, indices, false, 0, 0, folder.toStdString(), baseName, exported))
            showMessage(QString::fromStdString(exporter->LastError), MessageKind::Error, this);
    }
    idleUpdater().schedule();
}

void TfrmMain::atTool_ExportExecute(bool Favorites)
{
    if (modelOf(Favorites).Count() > 0)
        ShowExport(modelOf(Favorites), exportBaseName(Favorites), this);
}

void TfrmMain::atTool_CameraExecute()
{
    // The grid keeps no picture of its own: the camera takes what the view shows on the screen.
    if (!iconCommandStates(iconCommandState()).camera)
        return;
    const TBitmap picture = TBitmap::fromImage(View->grab().toImage(), PixelFormat::Bits24);
    ShowCamera(picture, LibraryPath().trimmed().isEmpty() ? Translate(QStringLiteral("Untitled")) : LibraryPath());
}

void TfrmMain::atTool_HTMLGenExecute()
{
    if (m_model.Count() > 0)
        ShowHTMLGenerator(&m_model, DocumentName());
}

} // namespace zelicon
