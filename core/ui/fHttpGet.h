#pragma once
// TfrmHttpGet: the download dialog. One HTTP GET of one address into one file, with a progress meter, a
// status line and a Cancel button; DownloadFile runs it modally. The transfer runs asynchronously inside
// the dialog's modal loop (Qt Network, no proxy, at most two redirects, none to a less safe scheme), starts
// once the dialog is first shown, and fails when the server sends nothing for the stall timeout.
//
// Only a 2xx answer's body is data; it is written through an atomic file, so a failed or cancelled
// download leaves an existing target as it was and creates no new one. A body larger than the byte limit
// (announced or counted) fails. Any failure is shown once, in the status line and in a message box
// through the dialog hook. User-interface thread only.

#include "core/ui/UpdateRules.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zelicon {

class AtomicFile;

class TfrmHttpGet final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHttpGet(QWidget *parent = nullptr);
    ~TfrmHttpGet() override;

    // Sets the address, the target file, whether the dialog stays open after the transfer and the most
    // bytes the body may have.
    void Setup(const QString &address, const QString &fileName, bool stayOpen,
               std::int64_t maxBytes = kDefaultDownloadLimitBytes);
    bool Success() const { return m_success; }

    // Tests shorten the stall timeout; 0 or less puts the standard one back.
    static void setStallTimeoutForTesting(int timeoutMs);

    QProgressBar *meterProgress;
    QLabel *lbMsg;
    QPushButton *btnCancel;

    // Escape and the window's close button act as the Cancel button.
    void reject() override { btnCancelClick(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startDownload();
    void replyMetaData();
    void replyReadyRead();
    void replyFinished();
    void btnCancelClick();
    // Drops the transfer and fails with `text`.
    void abortWith(const QString &text);
    void failWith(const QString &text);
    void finish(bool success);
    void showProgress(const QString &text, int percent);
    // The failure text of a non-2xx status, empty for a 2xx one or before the status is known.
    QString statusFailure() const;

    QNetworkAccessManager *m_http;
    QTimer *m_stallTimer;
    QNetworkReply *m_reply = nullptr;  // owned by m_http's children until deleteLater
    std::unique_ptr<AtomicFile> m_file;
    QString m_address;
    QString m_fileName;
    bool m_stayOpen = false;
    std::int64_t m_maxBytes = kDefaultDownloadLimitBytes;
    bool m_success = false;
    bool m_started = false;
    bool m_finished = false;
    std::int64_t m_received = 0;
    std::int64_t m_total = 0;
};

// Downloads `address` into `fileName` in the download dialog; true when the whole body arrived and was
// written. With `stayOpen` the dialog stays open at the end and its button reads "&Close".
bool DownloadFile(const QString &address, const QString &fileName, bool stayOpen,
                  std::int64_t maxBytes = kDefaultDownloadLimitBytes);

} // namespace zelicon
