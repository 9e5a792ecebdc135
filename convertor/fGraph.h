#pragma once
// TfrmGraph: Convertor's main window. Around the image view (GraphView: the image area, the right-hand
// column, the tool actions and the status panels) it holds the menus, the tool bar with the page selector,
// the two command buttons, the loaded image and its pages, the recent-file list, saving the working image
// as an .ico file and appending it to an icon library, the window's settings and its Help commands.
//
// The window is the program's main window and lives for the whole run; it reads the configuration when it
// is made and writes it back when it goes (the program saves the file afterwards). The command line is
// read once, at creation. The window owns the working image (WorkingImage: the picture and its pages, the
// working image, the preview and the load) that the view shows. Files given by the command line, Open and
// Recent load on a worker that gets the file name and the fill colour by value and hands back a picture of
// its own; the window stays live meanwhile. The window itself is UI thread only.

#include "convertor/GraphView.h"
#include "core/formats/ISee.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace zelicon {
class TAddLibEx;
class TLanguages;
} // namespace zelicon

namespace zelicon::convertor {

class TfrmGraph : public QMainWindow {
public:
    // The caption of a fresh window, and the most recent files kept.
    static constexpr int kRecentCount = 4;

    // `arguments` are the program's arguments after Qt took its own; only the first is looked at.
    explicit TfrmGraph(const QStringList &arguments, QWidget *parent = nullptr);
    ~TfrmGraph() override;

    // Components.
    GraphView *view = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QWidget *panePage = nullptr;
    QLabel *lbPage = nullptr;
    QComboBox *combPage = nullptr;
    QToolButton *sbtnAddToLib = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *pmLibs = nullptr;
    QMenu *mFile = nullptr, *mTools = nullptr, *mView = nullptr, *mHelp = nullptr, *mvLanguage = nullptr;

    // Actions.
    QAction *atFile_Open = nullptr;
    QAction *atFile_ScreenCapture = nullptr;
    QAction *atFile_Paste = nullptr;
    std::array<QAction *, kRecentCount> atFile_Recent {};
    QAction *atFile_SaveIconFile = nullptr;
    QAction *atFile_AddToLib = nullptr;
    QAction *atFile_Exit = nullptr;
    QAction *atView_Toolbar = nullptr;
    QAction *atView_StatusBar = nullptr;
    QAction *atHelp_Help = nullptr;
    QAction *atHelp_CheckNew = nullptr;
    QAction *atHelp_SendEmail = nullptr;
    QAction *atHelp_Home = nullptr;
    QAction *atHelp_About = nullptr;

    // Fields.
    std::string ImageFileName;
    int CurrentPage() const { return m_image.currentPage(); }
    std::string LastLoadError;
    // Full paths, oldest first.
    std::vector<std::string> RecentFiles;
    bool StartCapture = false;
    bool StartOpen = false;
    const TISeeBitmap &SourceImage() const { return m_image.picture(); }
    // A file is being loaded on a worker.
    bool IsLoading() const { return m_image.isLoading(); }

    // Operations.
    // Loads a file (`fileName` not empty) or takes a copy of `bitmap`. A failed load keeps its text in
    // LastLoadError, tells the user and leaves the window as it was.
    bool LoadImage(const std::string &fileName, const TBitmap *bitmap = nullptr);
    // Loads a file as LoadImage does, on a worker: the status bar says "Loading…" until it ends, and Esc or
    // the next load cancels it (its picture is then dropped and the window stays as it was).
    void StartLoadImage(const std::string &fileName);
    void CancelLoad();
    const TBitmap &CurrentPageImage() const;
    void AddIconToLibrary(const QString &libraryPath);
    void ApplyLanguage();
    void LoadSettings();
    void SaveSettings();
    // The icon image that Save and Add to library write: the working image stretched to the target size
    // and reduced to the chosen depth, as the preview shows it.
    TBitmap IconImage() const;

    // Handlers.
    void combPageCloseUp(int index);
    void atFile_OpenExecute();
    void atFile_ScreenCaptureExecute();
    void atFile_PasteExecute();
    void atFile_RecentUpdate();
    void atFile_RecentExecute(int tag);
    // Saves to `fileName` (the dialog's answer).
    void SaveIconFile(const std::string &fileName);
    void atFile_SaveIconFileExecute();
    void atFile_AddToLibExecute();
    // The idle update: action states, the caption and the view's texts.
    void atFile_ExitUpdate();
    void atView_ToolbarExecute();
    void atView_StatusBarExecute();
    void atHelpExecute();
    void atHelp_HomeExecute();
    void atSendMailExecute();
    void FormActivate();

    // The caption for a loaded file name (empty: none).
    static QString captionFor(const std::string &imageFileName);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildButtons();
    void fitFirstSize();
    void readCommandLine(const QStringList &arguments);
    void showPageOfSource(int index);
    void refillPages();
    void addRecent(const std::string &path);
    void updatePaste();
    void centreOnScreen();
    // Shows a loaded picture (steps after the read of LoadImage), or tells the user why there is none.
    bool showLoaded(const std::string &fileName, std::shared_ptr<TISeeBitmap> loaded, const std::string &error);

    std::unique_ptr<TLanguages> m_languages;
    WorkingImage m_image;
    bool m_shownOnce = false;
    TAddLibEx *AddLib = nullptr;
};

} // namespace zelicon::convertor
