/*
 * Copies the chosen icons out of the view, then writes an HTML gallery from those copies on a
 * worker and reports back by signals. galleryItems belongs before the construction of
 * THTMLGenThread, which takes the items over. Once start() is called, the writer is in use by the
 * worker, and what the signals need is copied into posted closures.
 */
#include "librarian/dialogs/uHTMLGenThread.h"

#include "base/TextUtil.h"
#include "librarian/views/uIconView2.h"

namespace zelicon::librarian {

std::vector<GalleryItem> galleryItems(const TVNIconList2 &view, ExportRange range)
{
    std::vector<ViewPosition> entries;
    for (int i = 0; i < view.Count(); ++i)
        entries.push_back({i, view.GetSelected(i)});
    std::vector<GalleryItem> items;
    for (const int i : rangeIndices(range, view.Count(), entries)) {
        const TQVIcon *icon = view.Icons(i);
        // A position without an icon is skipped, but the others keep their view positions: with
        // position 1 empty, three entries give 0 and 2.
        if (!icon)
            continue;
        auto copy = std::make_shared<TQVIcon>();
        copy->Assign(*icon);
        items.push_back({i, trimmed(icon->Name()), std::move(copy)});
    }
    return items;
}

THTMLGenThread::THTMLGenThread(GallerySettings settings, std::vector<GalleryItem> items, QObject *parent)
    : QObject(parent), m_writer(std::move(settings), std::move(items))
{
    // A run that throws ends as a failed one.
    connect(&m_job, &WorkerJob::failed, this, [this](const QString &error) { emit done(false, error, QString()); });
}

THTMLGenThread::~THTMLGenThread() = default;

void THTMLGenThread::start()
{
    m_job.start([this](JobControl &control) { run(control); });
}

void THTMLGenThread::run(JobControl &control)
{
    const bool ok = m_writer.run(control.stopFlag(), [this, &control](const std::string &message, int step, int total) {
        const auto &pages = m_writer.pages();
        // The first page's name is copied on the worker, so the posted closure never reads the
        // page list while the writer may still change it.
        control.post([this, message = QString::fromStdString(message), step, total,
                      firstPage = pages.empty() ? QString() : QString::fromStdString(pages.front())] {
            emit progress(message, step, total, firstPage);
        });
    });
    const auto &pages = m_writer.pages();
    control.post([this, ok, error = QString::fromStdString(m_writer.error()),
                  firstPage = ok && !pages.empty() ? QString::fromStdString(pages.front()) : QString()] {
        emit done(ok, error, firstPage);
    });
}

} // namespace zelicon::librarian
