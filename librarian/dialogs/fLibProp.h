#pragma once
// TfrmLibProp: the modal properties dialog of the open library: its file and folder, how many icons and
// images it holds, their size in bytes and the distinct image formats (16 lines at most, the group caption
// counting all of them). The totals come from libraryTotals (uImageFormats.h). User-interface thread only.

#include "FormatLabels.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zelicon {
class TQVIconList;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmLibProp final : public QDialog {
    Q_OBJECT
public:
    // `path`: the library's file; empty for an untitled library.
    TfrmLibProp(const TQVIconList &list, const std::string &path, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *tabGeneral;
    QLabel *lbFileName;
    QLineEdit *editPath;
    QLabel *lbSize;
    QGroupBox *groupTotals;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *lbIconCount;
    QLabel *lbImageCount;
    QGroupBox *groupbFormats;
    TFormatLabels lbFormat{};
    QPushButton *btnOK;

private:
    void showPath(const std::string &path);
    void showTotals(const TQVIconList &list);
};

void ShowLibraryProperties(const TQVIconList &list, const std::string &path);

} // namespace zelicon::librarian
