#pragma once
// TfrmGenerating: the modal progress dialog of the HTML gallery. It owns the worker, starts it when first
// shown and shows its reports. Cancel asks the worker to stop and never waits; the dialog closes when the
// worker reports its end, unless the run failed: then it shows the whole failure text, broken into lines
// and growing the dialog downwards, with its button reading "&Close". UI thread.

#include "librarian/dialogs/uHTMLGenThread.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zelicon::librarian {

class TfrmGenerating final : public QDialog {
    Q_OBJECT
public:
    TfrmGenerating(GallerySettings settings, std::vector<GalleryItem> items, QWidget *parent = nullptr);
    ~TfrmGenerating() override;

    bool Success() const { return m_success; }
    const QString &FirstPage() const { return m_firstPage; }
    // The running worker; null once it has reported its end.
    THTMLGenThread *Worker() const { return m_worker.get(); }

    void UpdateProgress(const QString &message, int step, int total, const QString &firstPage);

    QLabel *lbMsg;
    QProgressBar *meterProgress;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void workerDone(bool success, const QString &error, const QString &firstPage);
    void cancelClicked();

    std::unique_ptr<THTMLGenThread> m_worker;
    bool m_success = false;
    bool m_cancelled = false;
    QString m_firstPage;
};

} // namespace zelicon::librarian
