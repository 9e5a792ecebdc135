#pragma once
// LibraryDocument: the document Librarian shows, apart from any widget. It holds the icon list, the icons
// the last deletion kept (the undelete list), the library file the icons came from (empty for untitled
// icons), whether that file was read as a legacy library, the file that was read damaged, and the recent
// list and back/forward history of the libraries opened and saved.
//
// The document is the only writer of its icons: opening reads on a worker (DocumentLoader) and replaces the
// icons when the read ends; importing dropped files reads them on a worker too (DocumentImporter) and
// appends their icons when the read ends, in the order the imports were asked for; saving writes the icons
// as a library; closing empties the document; adding appends icons; deleting, undeleting, renaming and
// making transparent change them. Whoever shows the document (the grid's data source, the window, the
// Libraries pane) follows it by its signals, and changes it only by asking it. A failure is reported one
// way: `failed`, with the message to show. The document asks nothing and shows nothing: questions (save
// the changes?, replace a damaged file?, delete these icons?) are its owner's, asked before it calls here.
// Created, owned and used on the user-interface thread.

#include "librarian/document/DocumentImporter.h"
#include "librarian/document/DocumentLoader.h"
#include "librarian/document/DocumentRules.h"

#include "core/icon/uIconList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelicon::librarian {

class LibraryDocument final : public QObject {
    Q_OBJECT
public:
    // How the file of an open was found: named by its path, or chosen in the Open dialog.
    enum class OpenSource { Path, Dialog };

    // `reader` reads the files opened; `importReader` those imported (empty: readImportFiles with the
    // options file of the program's registry as it is now).
    explicit LibraryDocument(DocumentLoader::Reader reader, DocumentImporter::Reader importReader = {},
                             QObject *parent = nullptr);
    ~LibraryDocument() override;

    TQVIconList &icons() { return m_icons; }
    const TQVIconList &icons() const { return m_icons; }
    // The icons the last deletion kept, in the order they were deleted.
    const TQVIconList &undeleteList() const { return m_undeleteList; }
    int undeleteCount() const { return m_undeleteList.Count(); }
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

    // Starts reading `file` (absolute and clean), dropping a read and the imports that run. The caller has
    // settled the document first (saved it, rewritten a legacy library), so it no longer counts as legacy.
    // The icons change when the read ends: `opened`, or `failed` with the read's message and the icons as
    // they were.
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
    // the document is then that library, unmodified, and the undelete list is empty. False after `failed`
    // (or, when the writer gave no message, silently).
    bool save(const QString &target, const QString &catalogue);
    // Empties the document: no icons, none to undelete, no path, unmodified. A read and the imports that
    // run are dropped.
    void close();
    // Appends what `fill` adds to the icon list, then tells `iconsAdded` when it added any.
    void add(const std::function<void(TQVIconList &)> &fill);
    // Starts reading `files` by their importers on a worker; their icons are appended when the read ends,
    // after those of the imports asked for before (`iconsAdded` when there are any, then `filesImported`),
    // or `failed` tells the registry's message. A file that cannot be read is left out without a word.
    void importFiles(const QStringList &files);
    // An import has been asked for and its icons have not joined yet.
    bool isImporting() const { return m_importer.isImporting(); }

    // Removes every icon equal to one before it; the number removed. `iconsRemoved` tells when any went.
    int removeDuplicates();
    // Removes the icons at `positions` (positions in the list, in the order given). The undelete list is
    // emptied first and, unless `discard`, then keeps the removed icons, marked modified, in that order.
    // A position outside the list, or one given twice, ends the walk; those before it still go. The
    // number removed; `iconsRemoved` tells when any went.
    int deleteIcons(const std::vector<int> &positions, bool discard);
    // Moves the kept icons back, at the end of the list and in their order; the undelete list is then
    // empty. `iconsAdded` tells when any came back.
    void undelete();
    void clearUndelete();
    // In every image of each icon at `positions`, the colour of its top-left pixel becomes transparent;
    // the icons are marked modified. `iconsChanged` tells when there was any.
    void makeTransparent(const std::vector<int> &positions);
    // The icon at `position` is named `name` (cut to 255 bytes) and marked modified; `iconsChanged`.
    void renameIcon(int position, const std::string &name);
    // The icon at `position` takes the images of `from` and keeps its name; it is marked modified.
    // `iconsChanged`.
    void replaceImages(int position, const TQVIcon &from);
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
    // Icons left the list; those that stay keep their order. Icons the deletion discarded are freed once
    // the slots have returned.
    void iconsRemoved();
    // What some icons show changed (names, images, pixels); none came or went.
    void iconsChanged();
    // An import's icons joined (`count` of them, 0 when its files gave none).
    void filesImported(int count);
    // Whether an import has been asked for whose icons have not joined yet.
    void importingChanged(bool importing);
    void saved(const QString &path);
    void closed();
    // The message of an open, save or import that failed, as it is shown.
    void failed(const QString &message);

private:
    void readEnded(DocumentRead &read);
    void replace(DocumentRead &read);
    void importEnded(ImportRead &read);
    void dropImports();
    // The position is one of the list's.
    bool holds(int position) const { return position >= 0 && position < m_icons.Count(); }
    void notePath(const QString &path);
    void forgetPath(const QString &path);

    TQVIconList m_icons;
    TQVIconList m_undeleteList;
    QString m_path;
    bool m_legacy = false;
    // The file the icons were read from when some of its icons could not be read.
    QString m_damagedFile;
    QString m_openNotice;
    QStringList m_recent;
    QStringList m_history;
    OpenSource m_loadSource = OpenSource::Path;
    DocumentLoader m_loader;
    DocumentImporter m_importer;
    // The file read ahead while its open has not been asked for yet; the read's result when it ended
    // first, kept until that open (or, once the open took it, until it is handed over).
    QString m_readAhead;
    std::optional<DocumentRead> m_heldRead;
};

} // namespace zelicon::librarian
