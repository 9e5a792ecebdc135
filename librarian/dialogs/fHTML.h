#pragma once
// TfrmHTML: the HTML gallery dialog. It collects the range, the image format and size, the page title and
// grid, and the output folder (with its history), then runs the gallery in the modal progress dialog on
// copies of the range's icons and opens the first page when asked. UI thread.

#include "core/formats/ISee.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zelicon::librarian {

class TVNIconList2;

class TfrmHTML final : public QDialog {
    Q_OBJECT
public:
    // `view` is borrowed; `libraryName` names the pages and gives the title.
    TfrmHTML(TVNIconList2 *view, const QString &libraryName, QWidget *parent = nullptr);

    // The format table the list is filled from and the run checks against.
    TISeeBitmap &Formats() { return m_formats; }

    QRadioButton *rbtnAll;
    QRadioButton *rbtnSelect;
    QRadioButton *rbtnUnselect;
    QComboBox *combFormat;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    QLineEdit *editTitle;
    QSpinBox *editCol;
    QSpinBox *editRow;
    QComboBox *combFolder;
    QPushButton *btnBrow;
    QCheckBox *ckView;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void done(int result) override;

private:
    void updateActions();
    void browseClicked();
    void okClicked();
    void writeSettings();

    TVNIconList2 *m_view;
    QString m_libraryName;
    QString m_format;
    TISeeBitmap m_formats;
};

// Runs TfrmHTML modally.
void ShowHTMLGenerator(TVNIconList2 *view, const QString &libraryName);

} // namespace zelicon::librarian
