#pragma once
// GraphView: the working half of Convertor's main window, one widget the window holds. On the left the
// image area (paneImage with imageMain); on the right the column of the target pixel format, the target
// icon size, the transparent colour box, the preview title and the preview panel, with room at its foot
// for the window's two command buttons. It owns the four tool actions for the window's menu and tool bar,
// the working image, the preview bitmap and the status panels 1 to 3 (the window installs the status bar).
//
// Decisions live in plain code: GraphRules (sizes, depths, texts) and ImageViewEngine (tools, zoom,
// marquees, the display model). The handlers keep the window's own names (the form's event names). The page
// shown is a copy; every widget is owned through Qt's parent chain. UI thread only.

#include "convertor/ImageView.h"
#include "convertor/WorkingImage.h"
#include "core/bitmap/uBitmap.h"

#include <QWidget>

#include <array>
#include <optional>

class QAction;
class QActionGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStatusBar;
class QVBoxLayout;

namespace zelicon::convertor {

class GraphView : public QWidget {
public:
    // The preview panel's colour until the settings give another: RGB(0, 122, 185).
    static constexpr QRgb kDefaultPreviewColour = 0xFF007AB9;

    explicit GraphView(WorkingImage &image, QWidget *parent = nullptr);

    WorkingImage &image() { return m_image; }
    const WorkingImage &image() const { return m_image; }

    // Components.
    QFrame *paneImage = nullptr;
    ImageView *imageMain = nullptr;
    QWidget *paneClientLeft = nullptr;
    QGroupBox *rgroupBitCount = nullptr;
    std::array<QRadioButton *, 6> bitCountButtons {};
    QGroupBox *rgroupIconSize = nullptr;
    QRadioButton *rbtn16 = nullptr, *rbtn24 = nullptr, *rbtn32 = nullptr, *rbtn48 = nullptr, *rbtn64 = nullptr,
                 *rbtn80 = nullptr, *rbtn96 = nullptr, *rbtn128 = nullptr, *rbtnCustom = nullptr;
    QLabel *lbCustomSize = nullptr;
    QLabel *lbTrap = nullptr;
    QLineEdit *editTrap = nullptr;
    QLabel *lbPreviewTitle = nullptr;
    QFrame *panePreview = nullptr;
    QWidget *imagePreview = nullptr;
    QMenu *pmPreview = nullptr;
    QAction *ChangeBackgroundColor1 = nullptr;
    // Where the window puts its command buttons, at the foot of the right-hand column.
    QVBoxLayout *commandButtons = nullptr;

    // The tool actions, tags 0 to 3, one checked at a time.
    QAction *atTool_ZoomIn = nullptr;
    QAction *atTool_ZoomOut = nullptr;
    QAction *atTool_MarqueeRandom = nullptr;
    QAction *atTool_MarqueeFixed = nullptr;
    QActionGroup *toolActions = nullptr;

    // The window's status bar: the view adds its four panels (0 hints, 1 image size, 2 scaling, 3 selected
    // size) and follows its width.
    void InstallStatusBar(QStatusBar *bar);
    QLabel *StatusPanel(int index) const { return m_statusPanels[std::size_t(index)]; }

    // Fields.
    int ToolMode() const { return imageMain->engine().toolMode(); }
    QPoint MarqueeStart() const { return imageMain->engine().marqueeStart(); }
    QPoint MarqueeEnd() const { return imageMain->engine().marqueeEnd(); }
    bool Dragging() const { return imageMain->engine().dragging(); }
    int CustomWidth = 32;
    int CustomHeight = 32;
    int TargetWidth() const { return m_image.target().width(); }
    int TargetHeight() const { return m_image.target().height(); }
    const TBitmap &WorkImage() const { return m_image.work(); }
    bool UseTransparent() const { return m_image.usesTransparent(); }
    int PickX() const { return m_image.pickedAt().x(); }
    int PickY() const { return m_image.pickedAt().y(); }
    bool SizeRadioEnabled = true;
    // The preview bitmap: the working image at the target size and the chosen depth.
    const TBitmap &PreviewBitmap() const { return m_image.preview(); }
    // The checked pixel format entry (0 to 5), -1 for none; setting it checks that radio.
    int BitCountIndex() const;
    void SetBitCountIndex(int entry);
    QColor PreviewColour() const;
    void SetPreviewColour(const QColor &colour);

    // The colour a page's transparent pixels show: the window colour of the image area.
    QColor FillColour() const;

    // Operations.
    // Shows a copy of the page at 100 %, a page with alpha composed over FillColour().
    void ShowPage(const TBitmap &page);
    const TBitmap &Page() const { return m_image.page(); }
    void InitWorkingImage();
    void HideFixedMarquee();
    void UpdateStatus();
    void CenterPreview();
    Rgb PreviewPixelColor(int x, int y) const;
    void ApplyLanguage();
    // The view's share of the window's idle update: the preview title and the custom size label.
    void UpdateIdleTexts();

    // Handlers.
    void rgroupIconSizeClick(int tag);
    void rgroupBitCountClick();
    void tbtnToolClick(int tag);
    void imageMainMouseDown(QPoint at);
    void imageMainMouseMove(QPoint at);
    void imageMainMouseUp(QPoint at);
    // A release at (x, y) of the preview's picture; outside the picture it picks nothing.
    void imagePreviewMouseUp(int x, int y);
    void StatusBar1Resize();
    void ChangeBackgroundColor1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildImageArea();
    void buildRightColumn();
    QGroupBox *buildBitCountGroup();
    QGroupBox *buildIconSizeGroup();
    void buildPreview();
    void buildToolActions();
    void fitColumnWidth();
    void loadZoomCursors();
    void setToolCursor(int mode);
    void showTarget();
    void showPreview();
    void refreshPreviewPicture();

    WorkingImage &m_image;
    // Set while the radios are moved to what the working image says: their handlers then do nothing.
    bool m_showingTarget = false;
    std::array<QRadioButton *, 9> m_sizeButtons {};
    std::array<QLabel *, 4> m_statusPanels {};
    QStatusBar *m_statusBar = nullptr;
    QWidget *m_hookedWindow = nullptr;
    std::optional<QCursor> m_zoomInCursor;
    std::optional<QCursor> m_zoomOutCursor;
};

} // namespace zelicon::convertor
