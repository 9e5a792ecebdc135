#include "librarian/dialogs/fGenerating.h"

#include "core/config/uLanguage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

TfrmGenerating::TfrmGenerating(GallerySettings settings, std::vector<GalleryItem> items, QWidget *parent)
    : QDialog(parent), m_worker(std::make_unique<THTMLGenThread>(std::move(settings), std::move(items)))
{
    setObjectName(QStringLiteral("frmGenerating"));
    setWindowTitle(Translate(QStringLiteral("HTML Generating")));
    lbMsg = new QLabel(this);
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
    lbMsg->setText(error);
    btnCancel->setText(Translate(QStringLiteral("&Close")));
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
