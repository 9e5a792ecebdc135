// The Favorites commands of the main window and the favourites file: the second icon list on the
// navigation side's Favorites page, read at start and written at close (never over a file of which some
// icons could not be read), its popup menu, and copying its icons into the document.

#include "fMain.h"
#include "fMain_Bars.h"

#include "librarian/document/LibraryDocument.h"
#include "librarian/views/uImageListView2.h"

#include "base/AppPaths.h"
#include "core/config/uLanguage.h"
#include "core/library/uICL.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <filesystem>

namespace zelicon::librarian {

namespace {

// The favourites library in the data folder, in the suite's own spelling (found ignoring case).
constexpr const char *kFavoritesFile = "Favorties.icl";

} // namespace

void TfrmMain::buildFavoriteCommands()
{
    connect(atFav_Delete, &QAction::triggered, this, [this] { atIcon_DeleteExecute(true); });
    connect(atFav_SelectAll, &QAction::triggered, this, [this] { atIcon_SelectAllExecute(true); });
    connect(atFav_InvertSelect, &QAction::triggered, this, [this] { atIcon_InvertSelectExecute(true); });
    connect(atFav_Rename, &QAction::triggered, this, [this] { atIcon_RenameExecute(true); });
    connect(atFav_CleanUp, &QAction::triggered, this, [this] { atTool_CleanExecute(true); });
    const std::pair<QAction *, int> saveAs[] = {{atFav_SaveICO, 1}, {atFav_SaveBMP, 2}, {atFav_SaveJPG, 3}, {atFav_SavePNG, 4}};
    for (const auto &[action, tag] : saveAs) {
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag = tag] { atToolSaveAsExecute(tag, true); });
    }
    connect(atFav_Export, &QAction::triggered, this, [this] { atTool_ExportExecute(true); });
    connect(atFav_CopyTo, &QAction::triggered, this, &TfrmMain::atFav_CopyToExecute);
    connect(atFav_DeleteAll, &QAction::triggered, this, &TfrmMain::atFav_DeleteAllExecute);

    connect(FavView, &TQVImageListView2::filesDropped, this, &TfrmMain::FavDropFiles);
    connect(FavView, &TQVImageListView2::mouseDown, this, &TfrmMain::FavMouseDown);
    connect(FavView, &TQVImageListView2::dblClick, this, &TfrmMain::FavDblClick);
    connect(FavView, &TQVImageListView2::generateTempFiles, this, &TfrmMain::FavGenerateTempFiles,
            Qt::DirectConnection);
    connect(FavView, &TQVImageListView2::copyTempFiles, this, &TfrmMain::FavCopyTempFiles, Qt::DirectConnection);
    connect(FavView, &TQVImageListView2::deleteTempFiles, this, &TfrmMain::DeleteTempFiles);
}

void TfrmMain::readFavorites()
{
    m_favoritesUnreadable = false;
    m_favoritesDamaged = false;
    const std::string file = AppPaths::dataFile(kFavoritesFile);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    // Read apart and adopted whole: a file that cannot be read leaves the favourites empty, and is not
    // overwritten with them unless they change. The library reader itself, not its importer, says whether
    // some icons could not be read.
    TQVIconList read;
    int count = 0;
    TQVIcl reader;
    if (!reader.LoadFromFile(file, read, count)) {
        m_favoritesUnreadable = true;
        return;
    }
    if (reader.Damaged) {
        // Written back, the file would lose the icons that could not be read: it is never saved over, and
        // the user is told so once the window shows.
        m_favoritesDamaged = true;
        QTimer::singleShot(0, this, [this, file] {
            showMessage(QString::fromStdString(damagedLibraryText(file)), MessageKind::Warning, this);
        });
    }
    for (std::unique_ptr<TQVIcon> &icon : read.TakeAll())
        m_favorites.Add(std::move(icon));
    if (m_favorites.Count() > 0)
        m_favModel.AddItems(0, m_favorites.Count() - 1);
}

void TfrmMain::writeFavorites()
{
    if (!m_favorites.IsModified() || m_favoritesDamaged)
        return;
    const std::string file = AppPaths::dataFile(kFavoritesFile);
    std::error_code error;
    if (m_favoritesUnreadable)
        std::filesystem::copy_file(file, file + ".bak", std::filesystem::copy_options::overwrite_existing, error);
    TQVIcl writer;
    writer.SaveToFile(file, m_favorites); // a failure leaves the file as it was
}

void TfrmMain::atIcon_AddFavExecute()
{
    if (m_model.SelectedCount() == 0)
        return;
    const int before = m_favorites.Count();
    appendCopies(m_favorites, Library(), m_model.GetSelectedIndices());
    m_favModel.AddItems(before, m_favorites.Count() - 1);
    FavView->Refresh();
    FavView->ScrollToEdge(1);
    idleUpdater().schedule();
}

void TfrmMain::atFav_CopyToExecute()
{
    const int before = Library().Count();
    m_document->add([this](TQVIconList &icons) { appendCopies(icons, m_favorites, m_favModel.GetSelectedIndices()); });
    if (Library().Count() == before)
        return;
    View->ScrollToEdge(1);
    idleUpdater().schedule();
}

void TfrmMain::FavDblClick()
{
    const TQVIcon *icon = FirstSelectedIcon(&m_favModel);
    if (!icon)
        return;
    auto copy = std::make_unique<TQVIcon>();
    copy->Assign(*icon);
    m_document->add([&copy](TQVIconList &icons) { icons.Add(std::move(copy)); });
    idleUpdater().schedule();
}

void TfrmMain::atFav_DeleteAllExecute()
{
    if (m_favorites.Count() == 0)
        return;
    const DialogButton answer = askQuestion(Translate(QStringLiteral("Are you sure you want to delete all icons in favorites?")),
                                            DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Yes, this);
    if (answer != DialogButton::Yes)
        return;
    m_favModel.SelectAll();
    m_favModel.DeleteSelected(true);
    FavView->Refresh();
    idleUpdater().schedule();
}

void TfrmMain::FavMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Button != Qt::RightButton)
        return;
    if (m_favModel.SelectedCount() <= 1)
        FavView->MouseUp(Shift, QPoint(X, Y));
    pmFav->popup(FavView->mapToGlobal(QPoint(X, Y)));
}

namespace {

using T = ActionTexts;
using B = MainBar;
using W = TfrmMainWidgets;

// The rows of the favourites view's popup menu (fMain_Bars.h tells how they are read).
const MainActionRow kFavoritesActions[] = {
    // Favorites: the favourites view's popup menu only; the twins show their main action's caption
    {&W::atFav_Delete, "atFav_Delete", "&Delete", "", "Remove current selected icon(s) from library", "Favorites", T::Twin,
     nullptr, "atIcon_Delete", {}},
    {&W::atFav_SelectAll, "atFav_SelectAll", "&Select All", "", "selects all items in the window", "Favorites", T::Twin,
     nullptr, "atIcon_SelectAll", {}},
    {&W::atFav_InvertSelect, "atFav_InvertSelect", "&Invert Select", "", "Toggles the selected state of all items in the view",
     "Favorites", T::Twin, nullptr, "atIcon_InvertSelect", {}},
    {&W::atFav_Rename, "atFav_Rename", "&Rename...", "", "Renames the selected icon", "Favorites", T::Twin, nullptr,
     "atIcon_Rename", {}},
    {&W::atFav_CleanUp, "atFav_CleanUp", "&Eliminate Duplicate Icons", "", "Eliminate duplicate icons from current library",
     "Favorites", T::Twin, nullptr, "atTool_Clean", {}},
    {&W::atFav_SaveICO, "atFav_SaveICO", "Save as &ICO...", "", "Save current selected icons to  ICO files", "Favorites",
     T::Twin, nullptr, "atTool_SaveICO", {}},
    {&W::atFav_SaveBMP, "atFav_SaveBMP", "Save as &BMP...", "", "Save current selected icons to BMP files", "Favorites",
     T::Twin, nullptr, "atTool_SaveBMP", {}},
    {&W::atFav_SaveJPG, "atFav_SaveJPG", "Save as &JPG...", "", "Save current selected icons to JPG files", "Favorites",
     T::Twin, nullptr, "atTool_SaveJPG", {}},
    {&W::atFav_SavePNG, "atFav_SavePNG", "Save as &PNG...", "", "Save current selected icons to PNG files", "Favorites",
     T::Twin, nullptr, "atTool_SavePNG", {}},
    {&W::atFav_Export, "atFav_Export", "E&xport Icons to ...", "", "Export currently selected icons to files in 16 formats",
     "Favorites", T::Twin, nullptr, "atTool_Export", {}},
    {&W::atFav_CopyTo, "atFav_CopyTo", "", "", "Copys the selected icons to Untitled", "Favorites", T::Runtime, nullptr,
     nullptr, {}},
    {&W::atFav_DeleteAll, "atFav_DeleteAll", "Delete A&ll", "", "Delete all icons in favorites", "Favorites",
     T::CaptionOnly, nullptr, nullptr, {}},
};

} // namespace

std::span<const MainActionRow> favoriteActionRows() { return kFavoritesActions; }

} // namespace zelicon::librarian
