#pragma once
// LibraryDocument: the document Librarian shows, apart from any widget. It holds the icon list, the library
// file the icons came from (empty for untitled icons), whether that file was read as a legacy library, the
// file that was read damaged, and the recent list and back/forward history of the libraries opened and
// saved.
//
// Opening reads on a worker (DocumentLoader) and replaces the icons when the read ends; saving writes the
// icons as a library; closing empties the document; adding appends icons. Whoever shows the document
// follows it by its signals. A failure is reported one way: `failed`, with the message to show. The
// document asks nothing and shows nothing: questions (save the changes?, replace a damaged file?) are
// its owner's, asked before it calls here. Created, owned and used on the user-interface thread.

#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"

#include "core/icon/uIconList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelicon::librarian {

class LibraryDocument final : public QObject {
    Q_OBJECT
public:
    // How the file of an open was found: named by its path, or chosen in the Open dialog.
    enum class OpenSource { Path, Dialog };

    explicit LibraryDocument(DocumentLoader::Reader reader, QObject *parent = nullptr);
    ~LibraryDocument() override;

    TQVIconList &icons() { return m_icons; }
    const TQVIconList &icons() const { return m_icons; }
    // The library file; empty for untitled icons.
    const QString &path() const { return m_path; }
    // The file-name part shown for the document ("Untitled" when it has no path).
    QString name() const { return documentName(m_path); }
    bool isLegacy() const { return m_legacy; }
    bool isModified() const { return m_icons.IsModified(); }
    // The file the icons were read from when some of its icons could not be read; empty otherwise.
    const QString &damagedFile() const { return m_damagedFile; }
    // What the last open's read said of images it left out of the file; empty when it left none out.
    const QString &openNotice() const { return m_openNotice; }

    // The libraries opened with icons, whole empty ones and those saved, newest last (DocumentRules' addRecent).
    const QStringList &recent() const { return m_recent; }
    void setRecent(const QStringList &recent) { m_recent = recent; }
    const QStringList &history() const { return m_history; }
    HistoryTargets historyTargets() const { return zelicon::librarian::historyTargets(m_history, m_path); }

    // Starts reading `file` (absolute and clean), dropping a read that runs. The caller has settled the
    // document first (saved it, rewritten a legacy library), so it no longer counts as legacy. The icons
    // change when the read ends: `opened`, or `failed` with the read's message and the icons as they were.
    void open(const QString &file, OpenSource source);
    // Drops the read that runs; nothing is told of it.
    void cancelOpen();
    bool isLoading() const { return m_readAhead.isEmpty() && (m_loader.isLoading() || m_heldRead); }
    // The file of the read that runs; empty when none runs.
    QString loadingFile() const;

    // Begins reading `file` (absolute and clean) before its open is asked for, telling nothing: a program
    // reads the file it was started on while its window is built. The open of the same file that follows
    // takes this read, whether it still runs or has ended, instead of starting another; any other open, a
    // close or dropReadAhead() drops it.
    void readAhead(const QString &file);
    void dropReadAhead();

    // Writes the icons as the library `target` (absolute and clean) with the folder path `catalogue`;
    // the document is then that library, unmodified. False after `failed` (or, when the writer gave no
    // message, silently).
    bool save(const QString &target, const QString &catalogue);
    // Empties the document: no icons, no path, unmodified. A read that runs is dropped.
    void close();
    // Appends what `fill` adds to the icon list, then tells `iconsAdded` when it added any.
    void add(const std::function<void(TQVIconList &)> &fill);
    // Appends the icons of `files` read by their importers; false after `failed` when a file cannot be
    // read.
    bool importFiles(const QStringList &files);
    // Removes every icon equal to one before it; the number removed. `iconsRemoved` tells when any went.
    int removeDuplicates();
    // A library file was renamed: the document, the recent list and the history follow it.
    void renameFile(const QString &oldPath, const QString &newPath);

    // A test seam: runs on the read's result after a file was read and before the document is replaced;
    // an exception thrown from it fails the open.
    std::function<void(DocumentRead &)> afterReadForTesting;

signals:
    // In this order when a read ends: loadingChanged(false), then opened or failed.
    void loadingChanged(bool loading);
    // The icons were replaced by the `count` icons read from the library `path` (empty for a file that
    // makes untitled icons).
    void opened(const QString &path, int count, zelicon::librarian::LibraryDocument::OpenSource source);
    void iconsAdded(int first, int last);
    // Icons left the list; those that stay keep their order.
    void iconsRemoved();
    void saved(const QString &path);
    void closed();
    // The message of an open, save or import that failed, as it is shown.
    void failed(const QString &message);

private:
    void readEnded(DocumentRead &read);
    void replace(DocumentRead &read);
    void notePath(const QString &path);
    void forgetPath(const QString &path);

    TQVIconList m_icons;
    QString m_path;
    bool m_legacy = false;
    // The file the icons were read from when some of its icons could not be read.
    QString m_damagedFile;
    QString m_openNotice;
    QStringList m_recent;
    QStringList m_history;
    OpenSource m_loadSource = OpenSource::Path;
    DocumentLoader m_loader;
    // The file read ahead while its open has not been asked for yet; the read's result when it ended
    // first, kept until that open (or, once the open took it, until it is handed over).
    QString m_readAhead;
    std::optional<DocumentRead> m_heldRead;
};

} // namespace zelicon::librarian
