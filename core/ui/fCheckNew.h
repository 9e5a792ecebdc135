#pragma once
// TfrmCheckNew: the update check. When first activated it downloads the update document through the
// download dialog (which stands in front of it), reads what the document offers for the current language
// and shows it: whether a newer version is out, with a link to it, and the icon libraries of the downloads
// area, with a link there. The decisions live in UpdateRules.h. ShowCheckNew runs it modally.
// User-interface thread only.

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zelicon {

class TUrlLabel;

class TfrmCheckNew final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckNew(QWidget *parent = nullptr);

    // Whether the check has run to the end (shown its result, or closed the dialog).
    bool isChecked() const { return m_checked; }

    QGroupBox *GroupBox1;
    QLabel *lbSoftware;
    TUrlLabel *urlSoftware;
    QGroupBox *GroupBox2;
    QLabel *lbDown;
    TUrlLabel *urlDown;
    QPushButton *btnOk;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void check();

    bool m_once = false;
    bool m_checked = false;
};

void ShowCheckNew();

} // namespace zelicon
