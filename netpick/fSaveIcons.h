#pragma once
// TfrmSaveIcons: the folder dialog of Create icons, "Create icons && Save to Icon Files". The folder box,
// a browse button that does nothing, and the folder history of the configuration's ImpNetpick section
// (core/config/FolderHistory.h; the rules are in CreateIconsRules.h). Create writes the history and closes
// with OK. Its texts are not translated. Made and freed by one Save command of TfrmImpWebPage; UI thread.

#include <QDialog>

class QAction;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zelicon::netpick {

class TfrmSaveIcons : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaveIcons(QWidget *owner);
    ~TfrmSaveIcons() override;

    QGroupBox *GroupBox1;
    QLineEdit *editPath;
    QToolButton *sbtnBrow;
    QListWidget *listbHist;
    QPushButton *btnCreate;
    QPushButton *btnCancel;
    QAction *atCreate;

    // The folder box's folder (a leading "~" the home folder), and the history entries in list order.
    QString Folder() const;
    QStringList History() const;

    void LoadHistory();
    void SaveHistory();

    void atCreateExecute();
    void atCreateUpdate();
    void listbHistClick();
    void listbHistDblClick();

private:
    void buildWidgets();
};

} // namespace zelicon::netpick
