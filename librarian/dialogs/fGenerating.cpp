#include "librarian/dialogs/fGenerating.h"

#include "core/config/uLanguage.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelicon::librarian {

namespace {

// A label whose text is broken into lines at blanks and, where one word is wider than a line, anywhere in
// that word: a failure names a folder, whose path may hold no blank and be wider than the dialog. It is as
// wide as its minimum width and as high as its lines.
class WrappingLabel final : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        QTextLayout lines;
        return layOut(lines, width - margins.left() - margins.right()) + margins.top() + margins.bottom();
    }
    QSize sizeHint() const override
    {
        const int width = std::max(minimumWidth(), 1);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect room = contentsRect();
        QTextLayout lines;
        const int height = layOut(lines, room.width());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const int top = alignment() & Qt::AlignVCenter ? (room.height() - height) / 2 : 0;
        lines.draw(&painter, QPointF(room.left(), room.top() + std::max(top, 0)));
    }

private:
    // Lays the text out in lines `width` wide; the height they take.
    int layOut(QTextLayout &lines, int width) const
    {
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.setText(text());
        lines.setFont(font());
        lines.setTextOption(option);
        const qreal leading = fontMetrics().leading();
        qreal height = 0;
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, height));
            height += line.height() + leading;
        }
        lines.endLayout();
        return int(std::ceil(height));
    }
};

} // namespace

TfrmGenerating::TfrmGenerating(GallerySettings settings, std::vector<GalleryItem> items, QWidget *parent)
    : QDialog(parent), m_worker(std::make_unique<THTMLGenThread>(std::move(settings), std::move(items)))
{
    setObjectName(QStringLiteral("frmGenerating"));
    setWindowTitle(Translate(QStringLiteral("HTML Generating")));
    lbMsg = new WrappingLabel(this);
    lbMsg->setAlignment(Qt::AlignCenter);
    lbMsg->setMinimumWidth(320);
    meterProgress = new QProgressBar(this);
    meterProgress->setRange(0, 100);
    meterProgress->setValue(0);
    meterProgress->setTextVisible(true);
    meterProgress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: blue; }"));
    btnCancel = new QPushButton(Translate(QStringLiteral("&Cancel")), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbMsg);
    layout->addWidget(meterProgress);
    layout->addWidget(btnCancel, 0, Qt::AlignCenter);

    connect(m_worker.get(), &THTMLGenThread::progress, this, &TfrmGenerating::UpdateProgress, Qt::QueuedConnection);
    connect(m_worker.get(), &THTMLGenThread::done, this, &TfrmGenerating::workerDone, Qt::QueuedConnection);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGenerating::cancelClicked);
}

TfrmGenerating::~TfrmGenerating() = default;

void TfrmGenerating::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_worker)
        m_worker->start();
}

void TfrmGenerating::UpdateProgress(const QString &message, int step, int total, const QString &firstPage)
{
    lbMsg->setText(message);
    meterProgress->setValue(total > 0 ? int(std::int64_t(step) * 100 / total) : 0);
    if (!firstPage.isEmpty())
        m_firstPage = firstPage;
    if (step >= total)
        btnCancel->setText(Translate(QStringLiteral("&Close")));
}

void TfrmGenerating::workerDone(bool success, const QString &error, const QString &firstPage)
{
    m_worker.reset();  // it has ended: this waits only for its last instructions
    m_success = success;
    m_firstPage = success ? firstPage : QString();
    if (success || m_cancelled || error.isEmpty()) {
        accept();
        return;
    }
    // A failure names its folder and its reason, far wider than the dialog: the label breaks it into lines
    // and the dialog grows to hold them all.
    lbMsg->setText(error);
    btnCancel->setText(Translate(QStringLiteral("&Close")));
    layout()->activate();
    resize(width(), std::max(height(), layout()->totalHeightForWidth(width())));
}

void TfrmGenerating::cancelClicked()
{
    if (m_worker) {
        m_cancelled = true;
        m_worker->RequestStop();
        btnCancel->setEnabled(false);
        return;
    }
    accept();
}

void TfrmGenerating::reject()
{
    cancelClicked();
}

} // namespace zelicon::librarian
