#include "librarian/dialogs/uHTMLGenThread.h"

#include "base/TextUtil.h"
#include "librarian/views/uIconView2.h"

namespace zelicon {

std::vector<GalleryItem> galleryItems(const TVNIconList2 &view, ExportRange range)
{
    std::vector<ViewPosition> entries;
    for (int i = 0; i < view.Count(); ++i)
        entries.push_back({i, view.GetSelected(i)});
    std::vector<GalleryItem> items;
    for (const int i : rangeIndices(range, view.Count(), entries)) {
        const TQVIcon *icon = view.Icons(i);
        if (!icon)
            continue;
        auto copy = std::make_shared<TQVIcon>();
        copy->Assign(*icon);
        items.push_back({i, trimmed(icon->Name()), std::move(copy)});
    }
    return items;
}

THTMLGenThread::THTMLGenThread(GallerySettings settings, std::vector<GalleryItem> items, QObject *parent)
    : QThread(parent), m_writer(std::move(settings), std::move(items))
{
}

THTMLGenThread::~THTMLGenThread()
{
    m_stop = true;
    wait();
}

void THTMLGenThread::run()
{
    const bool ok = m_writer.run(m_stop, [this](const std::string &message, int step, int total) {
        const auto &pages = m_writer.pages();
        emit progress(QString::fromStdString(message), step, total,
                      pages.empty() ? QString() : QString::fromStdString(pages.front()));
    });
    const auto &pages = m_writer.pages();
    emit done(ok, QString::fromStdString(m_writer.error()),
              ok && !pages.empty() ? QString::fromStdString(pages.front()) : QString());
}

} // namespace zelicon
