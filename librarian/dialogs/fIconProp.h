#pragma once
// TfrmIconProp: the modal properties dialog of one icon: its picture at 32 × 32, its name, its image
// formats (16 lines at most, named by ColorDepthName) and its size in bytes. User-interface thread only.

#include "FormatLabels.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace zelicon {
class TQVIcon;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmIconProp final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmIconProp(const TQVIcon &icon, QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *tabGeneral;
    QLabel *imgIcon;
    QLabel *lbName;
    QLabel *lbSize;
    QGroupBox *groupbFormats;
    TFormatLabels lbFormat{};
    QPushButton *btnOK;
};

void ShowIconProperties(const TQVIcon &icon);

} // namespace zelicon::librarian
