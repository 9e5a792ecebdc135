#pragma once
// THTMLGenThread: writes the HTML gallery (GalleryWriter) beside the user interface. It is given copies of
// the icons of the run before it starts and never touches the view, the icon list or a widget: it reports
// through queued signals that carry values, and stops between icons and pages when RequestStop is called.

#include "librarian/model/ExportRules.h"
#include "librarian/model/GalleryWriter.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

namespace zelicon {

class TVNIconList2;

// The view's entries of the range, in view order: position, trimmed name and a copy of the icon. UI thread.
std::vector<GalleryItem> galleryItems(const TVNIconList2 &view, ExportRange range);

class THTMLGenThread final : public QThread {
    Q_OBJECT
public:
    THTMLGenThread(GallerySettings settings, std::vector<GalleryItem> items, QObject *parent = nullptr);
    ~THTMLGenThread() override;

    GalleryWriter &Writer() { return m_writer; }
    // Asks the run to stop before its next icon or page; never waits. Any thread.
    void RequestStop() { m_stop = true; }

signals:
    // The current message, step and step total; the first page's name once pages are named.
    void progress(const QString &message, int step, int total, const QString &firstPage);
    // Sent last: success, or the failure text (empty when stopped).
    void done(bool success, const QString &error, const QString &firstPage);

protected:
    void run() override;

private:
    GalleryWriter m_writer;
    std::atomic<bool> m_stop{false};
};

} // namespace zelicon
