#pragma once
// TfrmIconPreview: the preview pane under the main window's grid. It lists the images of the icon it is
// shown (at most 16), draws the chosen one at its own size on the pane's background colour, and offers
// four commands on it: delete the image, make a new image from it, make a colour transparent, save it to
// a file.
//
// The pane never owns the icon: the main window shows it no icon before it frees or replaces the one
// shown. The decisions live in uImageFormats.h and uSaveIconAs.h; every question and message goes through
// the dialog hook. User-interface thread only.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QToolBar;

namespace zelicon {
class TQVIcon;
} // namespace zelicon

namespace zelicon::librarian {

class TfrmIconPreview final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIconPreview(QWidget *parent = nullptr);

    // Remembers the icon (null: none) and empties the list; with an icon lists its images and draws the
    // first. With none the picture goes too: the icon it showed may be gone.
    void ShowIcon(TQVIcon *icon);
    TQVIcon *Icon() const { return m_icon; }
    void FillFormats();
    void ApplyLanguage();
    // The colour behind the picture; the main window then calls combFormatsCloseUp to redraw.
    void SetBackColor(const QColor &colour);
    QColor BackColor() const;

    // Draws the selected image, centred in pnlBack.
    void combFormatsCloseUp();
    void paneDeleteResize();
    void atDeleteFormatExecute();
    void sbtnConvertClick();
    void sbtnTransparentClick();
    // A mouse button released at `at`, in the picture's own (the image's) coordinates.
    void imgFormatMouseUp(QPoint at);
    void atToolSaveAsExecute();

    // The picture as last drawn: the image's size, pnlBack's colour behind the image.
    const QImage &Picture() const { return m_picture; }

    QToolBar *tlb1;
    QAction *atDeleteFormat;
    QAction *atNewFormat;
    QAction *atTrasparent;
    QAction *atSave;
    QWidget *paneDelete;
    QComboBox *combFormats;
    QFrame *pnlBack;
    QLabel *imgFormat;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // After an image was deleted or added (also after a failed add).
    void imageListChanged(TfrmIconPreview *sender);
    // The owner's grid wants a repaint: a colour was made transparent.
    void gridRepaintWanted();

private:
    // The image index of the selected entry; -1 without an icon or a selection.
    int selectedImage() const;
    void updateActions();
    void makeTransparent(QPoint at);
    void imagesChanged();

    TQVIcon *m_icon = nullptr;
    QImage m_picture;
};

} // namespace zelicon::librarian
