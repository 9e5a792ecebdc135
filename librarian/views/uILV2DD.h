#pragma once
// Dragging icons out of the grid as files.
//
// TKyDataObject is the data of one drag out of the grid: a text/uri-list of files that its creator names
// and writes when a target first asks for the list, and removes some time after the drag has ended. The
// drop source is the QDrag that carries it (Esc cancels, releasing the button drops).
//
// Files are written at the first request rather than at the drop, as the format allows nothing else here:
// a target may read the list while the drag only hovers over it, and no signal tells the data that the
// button went up. They are removed a grace period after the data is freed, not at once, because file
// managers copy dropped files after the drop has finished; that removal is queued on the creator, so it is
// dropped when the creator goes first (the files lie in the process's temporary folder, which goes at exit
// anyway).
//
// Owned by the QDrag it is handed to, which frees it when the drag and its transfer are over. UI thread.

#include <QMimeData>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>

namespace zelicon::librarian {

// How the data asks its creator to remove the files. A callable rather than a signal: it runs a grace
// period after the data is freed, when no signal of the data can be raised any more.
using TDataObject_DeleteTemplateFiles = std::function<void(const QStringList &Files)>;

// How long dragged-out files outlive their drag.
inline constexpr std::chrono::milliseconds kTemplateFilesGrace = std::chrono::minutes(5);

class TKyDataObject final : public QMimeData {
    Q_OBJECT
public:
    // `creator` runs the delete event and must live on this thread.
    explicit TKyDataObject(QObject *creator, std::chrono::milliseconds deleteGrace = kTemplateFilesGrace);
    ~TKyDataObject() override;

    // Set by the creator before the drag; unset, no removal is asked for.
    TDataObject_DeleteTemplateFiles OnDeleteTemplateFiles;

    // The files of the drag, named at the first request.
    const QStringList &FileNames() const { return m_fileNames; }
    // The text/uri-list handed to every request: one encoded file URL and CR LF per name.
    const QByteArray &FileBlock() const { return m_fileBlock; }
    // Whether the copy event has run.
    bool FilesWritten() const { return m_filesWritten; }

    QStringList formats() const override;

signals:
    // At the first request, in this order: name the files (full paths, into `files`), then write them now.
    // The names are read back from `files` as the slots return, and the list goes out only after both, so
    // connect to them directly (Qt::DirectConnection, or an automatic connection from this thread).
    void generateTemplateFileNames(QStringList &files);
    void copyTemplateFiles(const QStringList &files);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    void prepareFiles();

    QPointer<QObject> m_creator;
    std::chrono::milliseconds m_deleteGrace;
    QStringList m_fileNames;
    QByteArray m_fileBlock;
    bool m_prepared = false;
    bool m_filesWritten = false;
};

} // namespace zelicon::librarian
