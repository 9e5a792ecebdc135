#include "core/ui/fHttpGet.h"

#include "base/AtomicFile.h"
#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace zelicon {

namespace {

int g_stallTimeoutMs = kDownloadStallTimeoutMs;

} // namespace

void TfrmHttpGet::setStallTimeoutForTesting(int timeoutMs)
{
    g_stallTimeoutMs = timeoutMs > 0 ? timeoutMs : kDownloadStallTimeoutMs;
}

TfrmHttpGet::TfrmHttpGet(QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow()),
      meterProgress(new QProgressBar(this)),
      lbMsg(new QLabel(this)),
      btnCancel(new QPushButton(this)),
      m_http(new QNetworkAccessManager(this)),
      m_stallTimer(new QTimer(this))
{
    setObjectName("frmHttpGet");
    setWindowTitle(Translate(QStringLiteral("Downloading")));
    meterProgress->setObjectName("meterProgress");
    meterProgress->setRange(0, 100);
    meterProgress->setTextVisible(true);
    lbMsg->setObjectName("lbMsg");
    lbMsg->setAlignment(Qt::AlignCenter);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setText(Translate(QStringLiteral("&Cancel")));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(meterProgress);
    layout->addWidget(lbMsg);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    m_http->setProxy(QNetworkProxy::NoProxy);
    m_http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, [this] { abortWith(Translate(QStringLiteral("Connection timed out"))); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmHttpGet::btnCancelClick);
}

TfrmHttpGet::~TfrmHttpGet()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void TfrmHttpGet::Setup(const QString &address, const QString &fileName, bool stayOpen, std::int64_t maxBytes)
{
    m_address = address;
    m_fileName = fileName;
    m_stayOpen = stayOpen;
    m_maxBytes = maxBytes;
    setWindowTitle(TranslateFormatQ("Downloading [%s]", {address.toStdString()}));
}

void TfrmHttpGet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // After the show has been handled, so the dialog is up before the transfer reports anything.
    QTimer::singleShot(0, this, &TfrmHttpGet::startDownload);
}

void TfrmHttpGet::startDownload()
{
    showProgress(Translate(QStringLiteral("Start downloading...")), 0);
    const QUrl url(m_address);
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") {
        failWith(TranslateFormatQ("Protocol \"%s\" is unknown", {url.scheme().toStdString()}));
        return;
    }
    m_file = std::make_unique<AtomicFile>(m_fileName.toStdString());
    if (!m_file->open()) {
        failWith(QString::fromStdString(m_file->error()));
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setMaximumRedirectsAllowed(2);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_http->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &TfrmHttpGet::replyMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &TfrmHttpGet::replyReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TfrmHttpGet::replyFinished);
    m_stallTimer->start(g_stallTimeoutMs);
}

QString TfrmHttpGet::statusFailure() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return {};
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        return {};
    const QByteArray reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    return QString::number(code) + " " + QString::fromLatin1(reason);
}

void TfrmHttpGet::replyMetaData()
{
    m_stallTimer->start(g_stallTimeoutMs);
    if (m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;  // a redirect that Qt follows; the next answer brings its own headers
    if (!statusFailure().isEmpty())
        return;  // the status fails the transfer once it ends, before any of its body is taken
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_total = length.isValid() ? length.toLongLong() : 0;
    m_received = 0;
    if (m_total > m_maxBytes) {
        abortWith(downloadTooLargeText(m_maxBytes));
        return;
    }
    showProgress(Translate(QStringLiteral("Start downloading...")), 0);
}

void TfrmHttpGet::replyReadyRead()
{
    m_stallTimer->start(g_stallTimeoutMs);
    if (const QString failure = statusFailure(); !failure.isEmpty()) {
        // An error page is never data. The reply is dropped, not aborted: Qt reports the status as the
        // reply's error of its own, and a reply takes one error only. Deleting it closes the connection.
        failWith(failure);
        return;
    }
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (m_received > m_maxBytes) {
        abortWith(downloadTooLargeText(m_maxBytes));
        return;
    }
    if (!m_file->write(asBytes(data.constData(), std::size_t(data.size())))) {
        abortWith(QString::fromStdString(m_file->error()));
        return;
    }
    showProgress(Translate(QStringLiteral("Downloading")) + "...", downloadPercent(m_received, m_total));
}

void TfrmHttpGet::replyFinished()
{
    m_stallTimer->stop();
    if (const QString failure = statusFailure(); !failure.isEmpty()) {
        failWith(failure);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        failWith(m_reply->errorString());
        return;
    }
    replyReadyRead();  // whatever is still buffered
    if (m_finished)
        return;
    if (!m_file->commit()) {
        failWith(QString::fromStdString(m_file->error()));
        return;
    }
    showProgress(Translate(QStringLiteral("Download complete")), 100);
    finish(true);
}

void TfrmHttpGet::btnCancelClick()
{
    if (m_reply && !m_finished) {
        // The transfer fails with the client's own cancel text, shown like any other failure.
        m_reply->disconnect(this);
        m_reply->abort();
        failWith(m_reply->errorString());
    }
    done(m_success ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmHttpGet::abortWith(const QString &text)
{
    if (m_finished)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    failWith(text);
}

void TfrmHttpGet::failWith(const QString &text)
{
    if (m_finished)
        return;
    m_stallTimer->stop();
    if (m_reply)
        m_reply->disconnect(this);
    if (m_file)
        m_file->discard();
    showProgress(text, 100);
    showMessage(text, MessageKind::Error, this);
    finish(false);
}

void TfrmHttpGet::finish(bool success)
{
    m_finished = true;
    m_success = success;
    m_file.reset();
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_stayOpen)
        btnCancel->setText(Translate(QStringLiteral("&Close")));
    else
        done(QDialog::Rejected);
}

void TfrmHttpGet::showProgress(const QString &text, int percent)
{
    lbMsg->setText(text);
    meterProgress->setValue(percent);
}

bool DownloadFile(const QString &address, const QString &fileName, bool stayOpen, std::int64_t maxBytes)
{
    TfrmHttpGet dialog;
    dialog.Setup(address, fileName, stayOpen, maxBytes);
    dialog.exec();
    return dialog.Success();
}

} // namespace zelicon
