#pragma once
// TfrmFile: Explorer's file pane. A strip with the folder history above the list of the current folder's
// sub-folders and of the files whose extension passes the filter, each file with its icon count. The list
// is one table model shown by a report view or an icon view (setViewStyle), sharing one selection. Opening
// the selection and extracting a folder go through routes the owner gives; adding the selection's icons to
// a library runs on a worker behind a progress box.
//
// Scans run on TGetIconFilesThread; only the newest scan's rows reach the list, and nothing here waits for
// a worker except closing, which waits at most a second. The owner (Explorer's main window) creates the
// pane, sets its routes and filter, navigates it and frees it. User-interface thread only.

#include "core/jobs/WorkerJob.h"
#include "explorer/FileRules.h"
#include "explorer/GetIconFilesThread.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QItemSelectionModel;
class QListView;
class QMenu;
class QStackedWidget;
class QTreeView;

namespace zelicon {
class TAddLibEx;
} // namespace zelicon

namespace zelicon::explorer {

class TFileListModel;

// Where the pane sends what it opens. Paths are absolute.
class TFileRoutes {
public:
    virtual ~TFileRoutes() = default;
    // Starts the program with one file.
    virtual void startProgram(TargetProgram program, const QString &path) = 0;
    // Hands lines (several files, or one folder) to Librarian.
    virtual void sendToLibrarian(const QStringList &lines) = 0;
};

// The main window's four list styles.
enum class TFileViewStyle { Icon, SmallIcon, List, Report };

class TfrmFile final : public QWidget, private IconFileReceiver {
    Q_OBJECT
public:
    explicit TfrmFile(QWidget *parent = nullptr);  // FormCreate
    ~TfrmFile() override;                          // FormDestroy

    // Components.
    QWidget *paneFolder = nullptr;
    QComboBox *combFolder = nullptr;
    QStackedWidget *listvFile = nullptr;  // the report view and the icon view over one model
    QTreeView *listvFileReport = nullptr;
    QListView *listvFileIcons = nullptr;
    QAction *atOpen = nullptr;
    QAction *atExtractFolder = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QMenu *mAdd = nullptr;

    // Fields.
    QString Folder;
    QString Filter;
    int SortColumn = kColumnNone;
    bool SortDescending = false;
    std::unique_ptr<TGetIconFilesThread> ScanThread;  // retired by the next scan
    TAddLibEx *AddLib = nullptr;                // a child

    void setRoutes(TFileRoutes *routes) { m_routes = routes; }
    // The counter the next scans use (tests and benchmarks block or time it).
    void setIconCounter(IconCounter counter) { m_counter = std::move(counter); }
    void setViewStyle(TFileViewStyle style);
    TFileViewStyle viewStyle() const { return m_style; }

    TFileListModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const { return m_selection; }
    // The selected rows' indexes in list order.
    std::vector<int> selectedRows() const;
    // The paths of the selected file rows, in list order.
    QStringList selectedFilePaths() const;

    void SetFolder(const QString &path);
    void SetFilter(const QString &patterns);
    void Rescan();
    void Sort(int column);
    void LoadHistory();
    void SaveHistory();
    void ApplyLanguage();
    void AddToLibrary(const QString &libraryPath);
    bool isAddingToLibrary() const { return m_adding; }

    // Handlers.
    int listvFileCompare(int first, int second) const;
    void listvFileColumnClick(int column);
    void listvFileResize();
    void combFolderCloseUp(int index);
    void combFolderKeyUp();
    // Opens the folder the box names (its text, or a history entry), as typedFolderToOpen reads it: a
    // leading "~" is the home folder and a relative one is taken from the working folder. A path naming a
    // file, or nothing, changes nothing: the user is told why.
    void enterTypedFolder(const QString &typed);
    void paneFolderResize();
    void atOpenExecute();
    void atOpenUpdate();
    void PopupMenu2Popup();
    void atExtractFolderExecute();
    void atExtractFolderUpdate();
    // Open and Extract Icons from Folder, as the selection leaves them.
    void updateActions();

signals:
    void folderChanged(const QString &folder);
    void selectionChanged();
    // Rows of the current scan arrived.
    void rowsAdded(int count);
    // The current scan listed its folder and sorted the rows.
    void scanFinished();
    void addToLibraryFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliverRows(std::uint64_t generation, std::vector<TIconFileRow> rows) override;
    void deliverEnd(std::uint64_t generation, int listError) override;
    void buildWidgets();
    void buildActions();
    void showContextMenu(QWidget *view, const QPoint &at);
    std::vector<const TIconFileRow *> selection() const;
    // `notice`: what the imports said of images they left out of their files.
    void finishAddToLibrary(const QString &libraryPath, bool ok, const QString &error, int added,
                            const QString &notice);
    void endScan();

    TFileListModel *m_model = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    TFileRoutes *m_routes = nullptr;
    IconCounter m_counter = countFileIcons;
    TFileViewStyle m_style = TFileViewStyle::Report;
    std::uint64_t m_generation = 0;
    bool m_adding = false;
    // The Add to library at work. A pane that goes meanwhile waits for it, so the library is written whole.
    std::unique_ptr<WorkerJob> m_addJob;
};

} // namespace zelicon::explorer
