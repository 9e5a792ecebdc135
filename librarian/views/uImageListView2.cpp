#include "uImageListView2.h"

#include "base/ExceptionText.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace zelicon::librarian {

Q_LOGGING_CATEGORY(lcImageGrid, "zelicon.librarian.grid")

namespace {

// Runs one event handler's work; what the slots of the grid's signals or the source throw ends there,
// logged with the handler's name, and the grid goes on.
template <typename Work> void guarded(const char *handler, Work &&work)
{
    try {
        work();
    } catch (...) {
        qCWarning(lcImageGrid) << handler << "failed:" << currentExceptionText().c_str();
    }
}

} // namespace

TQVImageListView2::TQVImageListView2(QWidget *parent)
    : GridWidget(parent, *this),
      m_renameEdit(new QLineEdit(this))
{
    setAcceptDrops(true);
    setMouseTracking(true);

    m_renameEdit->setFrame(false);
    m_renameEdit->hide();
    m_renameEdit->installEventFilter(this);
}

TQVImageListView2::~TQVImageListView2() = default;

void TQVImageListView2::SetSource(TQVImageList2 *source)
{
    // Through the connection's handle: the old source may already be gone.
    disconnect(m_sourceChanged);
    m_engine.setSource(source);
    if (source)
        m_sourceChanged = connect(source, &TQVImageList2::changed, this, &TQVImageListView2::Refresh);
    Refresh();
}

void TQVImageListView2::Refresh()
{
    m_engine.refresh();
    emit refreshed();
}

void TQVImageListView2::ScrollToEdge(std::uint8_t Edge) { m_engine.scrollToEdge(Edge); }

int TQVImageListView2::HitTest(int X, int Y, std::uint8_t &Part) const
{
    HitPart part = HitPart::Elsewhere;
    const int index = m_engine.hitTest(QPoint(X, Y), &part);
    if (index >= 0)
        Part = std::uint8_t(part);
    return index;
}

void TQVImageListView2::MouseUp(Qt::KeyboardModifiers Shift, QPoint point)
{
    m_engine.mouseRelease(point, clickModifiers(Shift));
}

void TQVImageListView2::StartDrag()
{
    guarded("StartDrag", [&] {
        auto *data = new TKyDataObject(this);
        // Forwarded directly: the owner's slots fill the names in before the data reads them.
        connect(data, &TKyDataObject::generateTemplateFileNames, this, &TQVImageListView2::generateTempFiles,
                Qt::DirectConnection);
        connect(data, &TKyDataObject::copyTemplateFiles, this, &TQVImageListView2::copyTempFiles,
                Qt::DirectConnection);
        // The removal runs on this grid a grace period after the data is gone, and not once the grid is.
        data->OnDeleteTemplateFiles = [this](const QStringList &files) { emit deleteTempFiles(files); };
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    });
}

// ---- layout and painting -----------------------------------------------------------------------------

void TQVImageListView2::resizeEvent(QResizeEvent *)
{
    guarded("resizeEvent", [&] {
        placeScrollBar();
        m_engine.calcLayout();
        m_engine.invalidate();
    });
}

void TQVImageListView2::paintEvent(QPaintEvent *event)
{
    guarded("paintEvent", [&] {
        QPainter painter(this);
        TEditPlacement placement;
        m_engine.paint(painter, placement, event->rect());
        if (m_engine.disablePaint() || !Source())
            return;
        if (m_engine.bandActive()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Source()->TextColor, 1, Qt::DotLine));
            painter.drawRect(m_engine.bandRect().adjusted(0, 0, -1, -1));
        }
        if (placement.isPlaced()) {
            // Moving a child while this widget paints is unsafe: the box moves once painting is over.
            const int index = m_engine.editIndex();
            const QRect rect = placement.rect();
            QMetaObject::invokeMethod(this, [this, index, rect] {
                if (index >= 0 && m_engine.editIndex() == index)
                    placeEditBox(rect);
            }, Qt::QueuedConnection);
        }
    });
}

// ---- handlers and mouse ---------------------------------------------------------------------------

void TQVImageListView2::runHandler(const char *handler, const std::function<void()> &work)
{
    guarded(handler, work);
}

void TQVImageListView2::pressMouse(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
    m_engine.mousePress(event->button() == Qt::LeftButton, at);
}

void TQVImageListView2::mousePressEvent(QMouseEvent *event)
{
    guarded("mousePressEvent", [&] { pressMouse(event); });
}

// The main window reads PrepareDrag of the first press in its double-click event, so the event comes first.
void TQVImageListView2::mouseDoubleClickEvent(QMouseEvent *event)
{
    guarded("mouseDoubleClickEvent", [&] {
        emit dblClick();
        pressMouse(event);
    });
}

void TQVImageListView2::mouseMoveEvent(QMouseEvent *event)
{
    guarded("mouseMoveEvent", [&] {
        const QPoint at = event->position().toPoint();
        emit mouseMove(event->modifiers(), at.x(), at.y());
        m_engine.mouseMove(at, event->buttons().testFlag(Qt::LeftButton));
    });
}

void TQVImageListView2::mouseReleaseEvent(QMouseEvent *event)
{
    guarded("mouseReleaseEvent", [&] {
        const QPoint at = event->position().toPoint();
        emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
        m_engine.mouseRelease(at, clickModifiers(event->modifiers()));
    });
}

void TQVImageListView2::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    guarded("focusOutEvent", [&] { emit exited(); });
}

void TQVImageListView2::selectedChanged() { emit selectedChange(); }

// ---- rename box --------------------------------------------------------------------------------------

void TQVImageListView2::showEditBox(const QString &text)
{
    m_renameEdit->setText(text);
    m_renameEdit->selectAll();
    m_renameEdit->show();
    m_editShown = true;
}

void TQVImageListView2::placeEditBox(const QRect &rect)
{
    m_renameEdit->setGeometry(rect);
    m_renameEdit->show();
    m_renameEdit->setFocus(Qt::OtherFocusReason);
    m_editShown = true;
}

void TQVImageListView2::hideEditBox()
{
    const bool hadFocus = m_renameEdit->hasFocus();
    m_renameEdit->hide();
    m_editShown = false;
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

QString TQVImageListView2::editBoxText() const { return m_renameEdit->text(); }

// Enter and Esc act when the key goes up; their presses stop at the box, so no dialog around the grid
// takes them for its own buttons.
bool TQVImageListView2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_renameEdit || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape)
        return false;
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        guarded("eventFilter", [&] {
            if (enter)
                m_engine.editEnter();
            else
                m_engine.editEscape();
        });
    }
    return true;
}

// ---- drops -------------------------------------------------------------------------------------------

// Entry looks only at the offered formats: reading the URL list of the grid's own drag would make its data
// write its files.
void TQVImageListView2::dragEnterEvent(QDragEnterEvent *event)
{
    bool accepted = false;
    guarded("dragEnterEvent", [&] {
        accepted = m_engine.acceptsDragEnter(event->mimeData()->hasUrls(), event->source() == this);
    });
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQVImageListView2::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    guarded("dragMoveEvent", [&] { m_engine.dragOver(event->position().toPoint()); });
    event->acceptProposedAction();
}

void TQVImageListView2::dropEvent(QDropEvent *event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    guarded("dropEvent", [&] { m_engine.drop(event->mimeData()->urls()); });
    event->acceptProposedAction();
}

void TQVImageListView2::dropFiles(const QStringList &files) { emit filesDropped(files); }

} // namespace zelicon::librarian
