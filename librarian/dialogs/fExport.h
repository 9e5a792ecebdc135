#pragma once
// TfrmExport: exports all, the selected or the unselected icons of a view to files of one of the format
// registry's formats, every image of each icon or each icon at one size, into a target folder (with a
// history of folders), or all of them into one icon library. The decisions live in ExportRules.h.
//
// A run exports copies of the chosen icons on a worker thread behind a progress dialog that can stop it
// after the current icon; the form never touches the view's selection. The icon list is borrowed and must
// not change while the form is open. The settings (section IconExport) go back to the configuration at
// every close. User-interface thread only.

#include "librarian/model/ExportRules.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace zelicon {
class TConfig;
class TIconExport;
class TIconIO;
class TQVIconList;
} // namespace zelicon

namespace zelicon {
class WorkerJob;
} // namespace zelicon

namespace zelicon::librarian {

class TVNIconList2;

class TfrmExport final : public QDialog {
    Q_OBJECT
public:
    // `view` holds the view's entries in view order (their icons' positions in `icons` and whether each is
    // selected); `baseName` names the exported files. `config` and `io` must outlive the form.
    TfrmExport(const TQVIconList &icons, std::vector<ViewPosition> view, const QString &baseName, TConfig &config,
               TIconIO &io, QWidget *parent = nullptr);
    ~TfrmExport() override;

    // The exporter of the chosen format entry; null when none is chosen.
    TIconExport *ChosenExporter() const;
    int FormatIndex() const;
    bool LibraryMode() const;
    const QStringList &History() const { return m_history; }
    bool Running() const { return m_running; }

    // The enabled states and captions that follow the chosen format and the Custom button.
    void UpdateStates();
    void rgroupFormatsClick();
    void sbtnBrowseFolderClick();
    void listbHistClick(QListWidgetItem *item);
    void atFmtSettingExecute();
    void atOKExecute();
    void atCancelExecute();

    void done(int result) override;
    void reject() override;

    QGroupBox *rgroupFormats;
    QButtonGroup *m_formatButtons;
    QGroupBox *groupbRanges;
    QRadioButton *rbtnAll;
    QRadioButton *rbtnSelect;
    QRadioButton *rbtnUnselect;
    QGroupBox *groupbTargetSize;
    QRadioButton *rbtnOrigin;
    QRadioButton *rbtn16;
    QRadioButton *rbtn24;
    QRadioButton *rbtn32;
    QRadioButton *rbtn48;
    QRadioButton *rbtn64;
    QRadioButton *rbtn80;
    QRadioButton *rbtn96;
    QRadioButton *rbtn128;
    QRadioButton *rbtnCustom;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    QLabel *lbCustom;
    QGroupBox *groupbTarget;
    QLineEdit *editTargetFolder;
    QToolButton *sbtnBrowseFolder;
    QListWidget *listbHist;
    QAction *atFmtSetting;
    QAction *atOK;
    QAction *atCancel;
    QPushButton *btnFmtSetting;
    QPushButton *btnOK;
    QPushButton *btnCancel;

private:
    QWidget *buildFormats();
    QWidget *buildRanges();
    QWidget *buildTargetSize();
    QWidget *buildTarget();
    QPushButton *buttonFor(QAction *action);
    ExportRange checkedRange() const;
    int checkedSize() const;
    void browseLibraryFile();
    void runExport(TIconExport &exporter, bool libraryMode, const ExportDestination &destination);
    void runFinished(bool libraryMode, const QString &folder, bool succeeded, int exported, const QString &error);

    const TQVIconList &m_icons;
    std::vector<ViewPosition> m_view;
    QString m_baseName;
    TConfig &m_config;
    TIconIO &m_io;
    QString m_workingFolder;
    std::vector<TIconExport *> m_exporters;
    std::array<QRadioButton *, 8> m_sizeButtons{};
    ExportTargets m_targets;
    QStringList m_history;
    bool m_running = false;
    std::unique_ptr<WorkerJob> m_worker;  // while a run lasts
};

// Opens the export dialog for the view (when it shows at least one icon); the run reports its own outcome.
// The program's configuration and format registry serve it, or the given ones.
void ShowExport(const TVNIconList2 &model, const QString &baseName, QWidget *parent = nullptr);
void ShowExport(const TVNIconList2 &model, const QString &baseName, TConfig &config, TIconIO &io,
                QWidget *parent = nullptr);

} // namespace zelicon::librarian
