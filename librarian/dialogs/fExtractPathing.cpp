#include "librarian/dialogs/fExtractPathing.h"

#include "librarian/dialogs/IconPicture.h"

#include "base/SafeFormat.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

namespace zelicon {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

constexpr int kTakeOverIntervalMs = 100;  // the counters and the picture change at most ten times a second

} // namespace

// What the worker has found and the user-interface thread has not taken over yet.
struct TfrmSearch::Handover final : IconJobSink {
    std::mutex mutex;
    std::vector<std::unique_ptr<TQVIcon>> icons;
    IconJobCounters counters;
    std::string path;
    bool pathChanged = false;

    void entryStarted(const std::string &entry, const IconJobCounters &now) override
    {
        const std::lock_guard lock(mutex);
        path = entry;
        pathChanged = true;
        counters = now;
    }
    void iconsFound(std::vector<std::unique_ptr<TQVIcon>> found, const IconJobCounters &now) override
    {
        const std::lock_guard lock(mutex);
        for (auto &icon : found)
            icons.push_back(std::move(icon));
        counters = now;
    }
};

TfrmSearch::TfrmSearch(QWidget *parent) : QDialog(parent), m_handover(std::make_unique<Handover>())
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(Translate(QStringLiteral("Extract icons")));
    lbPath = named(new QLabel(Translate(QStringLiteral("Ready")), this), "lbPath");
    lbPath->setMinimumWidth(360);
    lbDir = named(new QLabel(Translate(QStringLiteral("Find directories:")), this), "lbDir");
    lbDirCount = named(new QLabel(this), "lbDirCount");
    lbFile = named(new QLabel(Translate(QStringLiteral("Find files:")), this), "lbFile");
    lbFileCount = named(new QLabel(this), "lbFileCount");
    lbRet = named(new QLabel(Translate(QStringLiteral("Find icons:")), this), "lbRet");
    lbRetCount = named(new QLabel(this), "lbRetCount");
    imgIcon = named(new QLabel(this), "imgIcon");
    imgIcon->setFixedSize(32, 32);
    atCancel = named(new QAction(Translate(QStringLiteral("&Cancel")), this), "atCancel");
    btnCancel = named(new QPushButton(atCancel->text(), this), "btnCancel");
    connect(btnCancel, &QPushButton::clicked, atCancel, &QAction::trigger);
    connect(atCancel, &QAction::triggered, this, &TfrmSearch::atCancelExecute);
    connect(atCancel, &QAction::changed, this, [this] { btnCancel->setText(atCancel->text()); });

    auto *counts = new QGridLayout;
    counts->addWidget(lbDir, 0, 0);
    counts->addWidget(lbDirCount, 0, 1);
    counts->addWidget(lbFile, 1, 0);
    counts->addWidget(lbFileCount, 1, 1);
    counts->addWidget(lbRet, 2, 0);
    counts->addWidget(lbRetCount, 2, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(counts, 1);
    middle->addWidget(imgIcon);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbPath);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTakeOverIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TfrmSearch::takeOver);
}

TfrmSearch::~TfrmSearch()
{
    if (m_worker) {
        m_stop = true;
        m_worker->wait();
        delete m_worker;
    }
}

void TfrmSearch::Setup(IconJobSpec spec, TQVIconList &target)
{
    m_spec = std::move(spec);
    m_target = &target;
    m_shown = {};
    m_stop = false;
    m_started = false;
    setWindowTitle(Translate(m_spec.kind == IconJobKind::LibrarySearch ? QStringLiteral("Search icons")
                                                                      : QStringLiteral("Extract icons")));
}

void TfrmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started && m_target) {
        m_started = true;
        QTimer::singleShot(0, this, &TfrmSearch::startJob);
    }
}

void TfrmSearch::startJob()
{
    m_running = true;
    atCancel->setText(Translate(QStringLiteral("&Cancel")));
    // The job reads through a registry of its own, set up like the program's.
    auto job = std::make_shared<IconJob>(m_spec, IconIO().OptionsFile);
    m_worker = QThread::create([job, this] { job->run(m_stop, *m_handover); });
    connect(m_worker, &QThread::finished, this, &TfrmSearch::jobEnded);
    m_timer->start();
    m_worker->start();
}

void TfrmSearch::takeOver()
{
    std::vector<std::unique_ptr<TQVIcon>> icons;
    std::string path;
    bool pathChanged = false;
    {
        const std::lock_guard lock(m_handover->mutex);
        icons.swap(m_handover->icons);
        m_shown = m_handover->counters;
        pathChanged = std::exchange(m_handover->pathChanged, false);
        path = m_handover->path;
    }
    for (auto &icon : icons)
        m_target->Add(std::move(icon));
    if (pathChanged)
        lbPath->setText(QString::fromStdString(m_spec.kind == IconJobKind::Folder ? " " + path : path));
    showCounters();
    if (!icons.empty())
        drawLastIcon();
}

void TfrmSearch::jobEnded()
{
    m_timer->stop();
    takeOver();
    m_running = false;
    const bool search = m_spec.kind == IconJobKind::LibrarySearch;
    const char *english = search ? "Search icons finished, find %d icons" : "Extract icons finished, find %d icons";
    lbPath->setText(QString::fromStdString(safeFormat(Translate(english), english, {m_shown.icons})));
    QFont bold = lbPath->font();
    bold.setBold(true);
    lbPath->setFont(bold);
    atCancel->setText(Translate(QStringLiteral("&Close")));
    if (m_closeWhenEnded)
        done(QDialog::Rejected);
    else if (m_spec.kind == IconJobKind::Files)
        QTimer::singleShot(500, this, [this] { done(QDialog::Accepted); });
}

void TfrmSearch::showCounters()
{
    lbDirCount->setText(QString::number(m_shown.folders));
    lbFileCount->setText(QString::number(m_shown.files));
    lbRetCount->setText(QString::number(m_shown.icons));
}

void TfrmSearch::drawLastIcon()
{
    const TQVIcon *last = m_target->Count() > 0 ? m_target->Icon(m_target->Count() - 1) : nullptr;
    imgIcon->setPixmap(iconPicture(last, 32, imgIcon->palette().color(imgIcon->backgroundRole())));
}

void TfrmSearch::atCancelExecute()
{
    if (m_running)
        m_stop = true;
    else
        done(QDialog::Rejected);
}

void TfrmSearch::reject()
{
    atCancelExecute();  // Escape presses the cancel button
}

void TfrmSearch::closeEvent(QCloseEvent *event)
{
    if (!m_running) {
        QDialog::closeEvent(event);
        return;
    }
    // The close box: stop, and close once the worker has ended.
    m_stop = true;
    m_closeWhenEnded = true;
    event->ignore();
}

namespace {

void runJob(IconJobSpec spec, TQVIconList &target)
{
    TfrmSearch dialog(QApplication::activeWindow());  // centred on the main window
    dialog.Setup(std::move(spec), target);
    dialog.exec();
}

} // namespace

void ExtractIconsFromFolder(TQVIconList &Target, const QString &Folder, bool IncludeSub)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::Folder;
    spec.folder = pathToNative(Folder);
    spec.includeSub = IncludeSub;
    runJob(std::move(spec), Target);
}

void ExtractIconsFromFiles(TQVIconList &Target, const QStringList &Files)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::Files;
    spec.paths = pathsToNative(Files);
    runJob(std::move(spec), Target);
}

void SearchIconsInLibraries(TQVIconList &Target, const QStringList &Libraries, const QString &Keyword,
                            std::uint8_t ColorMask, std::uint16_t SizeMask)
{
    IconJobSpec spec;
    spec.kind = IconJobKind::LibrarySearch;
    spec.paths = pathsToNative(Libraries);
    spec.search = {Keyword.toStdString(), ColorMask, SizeMask};
    runJob(std::move(spec), Target);
}

} // namespace zelicon
