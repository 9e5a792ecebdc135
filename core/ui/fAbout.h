#pragma once
// TfrmAbout: the about box of every program's Help menu: the product line with version and build, the
// copyright notice, a note on the icon sets and the banner picture (a resource of this unit). ShowAbout
// runs it modally. User-interface thread only.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

namespace zelicon {

// The texts of the about box, in English; they are also the translation keys.
inline constexpr char kCopyrightNotice[] = "Copyright (C) 2005 ZelIcon Pro developers";
inline constexpr char kCopyrightSecondLine[] = "All rights reserved.";
inline constexpr char kIconSetNote[] = "The icon sets shown here belong to their authors.";

class TfrmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *lbSoftName;
    QLabel *lbCopyright1;
    QLabel *lbCopyright2;
    QLabel *lbNote;
    QWidget *Panel1;
    QLabel *Image1;
    QPushButton *btnOK;
};

void ShowAbout();

} // namespace zelicon
