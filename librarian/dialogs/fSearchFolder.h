#pragma once
// TfrmSearchFolder: the folder choice before a folder extraction, with its history of the last ten
// folders chosen by browsing (FolderHistory) kept in the configuration. User-interface thread.

#include "librarian/model/IconSearchRules.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace zelicon::librarian {

class TfrmSearchFolder final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearchFolder(QWidget *parent = nullptr);
    // Stores the check box and the history, after OK and after Cancel.
    ~TfrmSearchFolder() override;

    void sbtnBrowClick();
    void atSearchUpdate();

    QGroupBox *groupBox;
    QLabel *lbFolder;
    QComboBox *combFolder;
    QToolButton *sbtnBrow;
    QCheckBox *ckSub;
    QAction *atSearch;
    QPushButton *btnSearch;
    QPushButton *btnCancel;

private:
    void showHistory();

    FolderHistory m_history;
};

// Asks for the folder to extract from. True with the folder (trimmed) and the check box when the user
// chose "&Search"; false with both unchanged on Cancel.
bool PickExtractFolder(QString &Folder, bool &IncludeSub);

} // namespace zelicon::librarian
