#pragma once
// TfrmCamera: saves a picture (the grid as the main view shows it) as an image file of a chosen format and
// size, stretched nearest pixel. UI thread.

#include "core/formats/ISee.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zelicon::librarian {

class TfrmCamera final : public QDialog {
    Q_OBJECT
public:
    // `picture` is borrowed and must outlive the dialog.
    TfrmCamera(const TBitmap &picture, const QString &libraryName, QWidget *parent = nullptr);

    const QString &CurrentFormat() const { return m_format; }

    QLabel *imgPreview;
    QComboBox *combFormat;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    QLineEdit *editTarget;
    QPushButton *btnBrow;
    QCheckBox *ckOpen;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void done(int result) override;

private:
    void formatChosen(int index);
    void browseClicked();
    void okClicked();
    void updateActions();

    const TBitmap &m_picture;
    TISeeBitmap m_bitmap;
    QString m_format;
    QString m_description;
};

// Runs TfrmCamera modally for the picture.
void ShowCamera(const TBitmap &picture, const QString &libraryName);

} // namespace zelicon::librarian
