/*
 * Keeps one icon document and turns the results of two background readers into changes of it. An
 * open runs through m_loader, readEnded and replace; an import runs through m_importer and
 * importEnded, which appends by way of add. A non-empty m_readAhead marks a read that no open has
 * claimed yet: isLoading is false during it, and its result waits in m_heldRead if it ends first.
 * The icon list is changed before the signal that tells of it, so a slot sees the new state.
 */
#include "LibraryDocument.h"

#include "core/formats/uIconIO.h"
#include "core/library/uICL.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace zelicon::librarian {

namespace {

DocumentImporter::Reader defaultImportReader()
{
    // The options file's name is copied into the reader when the document is made; a later change
    // of OptionsFile does not reach this reader.
    return [optionsFile = IconIO().OptionsFile](const QStringList &files) { return readImportFiles(files, optionsFile); };
}

// Ownership passes from the caller through the vector to the list, in order; no icon is copied.
void appendAll(TQVIconList &to, std::vector<std::unique_ptr<TQVIcon>> icons)
{
    for (std::unique_ptr<TQVIcon> &icon : icons)
        to.Add(std::move(icon));
}

} // namespace

LibraryDocument::LibraryDocument(DocumentLoader::Reader reader, DocumentImporter::Reader importReader, QObject *parent)
    : QObject(parent), m_loader(std::move(reader)),
      m_importer(importReader ? std::move(importReader) : defaultImportReader())
{
    // The same signal ends a plain open and a read-ahead. open clears m_readAhead, so a read-ahead
    // that is still running when it is claimed goes straight to readEnded.
    connect(&m_loader, &DocumentLoader::loaded, this, [this](DocumentRead &read) {
        if (!m_readAhead.isEmpty()) {
            m_heldRead = std::move(read);  // the open that takes it has not been asked for yet
            return;
        }
        readEnded(read);
    });
    connect(&m_importer, &DocumentImporter::imported, this, &LibraryDocument::importEnded);
}

LibraryDocument::~LibraryDocument() = default;

void LibraryDocument::open(const QString &file, OpenSource source)
{
    // The document shown was settled before an open began: a legacy library has been rewritten.
    m_legacy = false;
    m_loadSource = source;
    dropImports();
    // Compared before m_readAhead is cleared. Without the first test an empty `file` would equal
    // an empty m_readAhead, and no read would be started.
    const bool readAlready = !m_readAhead.isEmpty() && m_readAhead == file;
    m_readAhead.clear();
    if (!readAlready) {
        m_heldRead.reset();
        m_loader.start(file);
    }
    emit loadingChanged(true);
    if (m_heldRead) {
        // Handed over from the event loop, as a read that ends on its worker is.
        QMetaObject::invokeMethod(this, [this] {
            if (!m_heldRead)
                return;  // dropped meanwhile
            // Taken out of the member first, so that the held read no longer counts as loading
            // when readEnded tells loadingChanged(false), and a slot may begin another open.
            DocumentRead read = std::move(*m_heldRead);
            m_heldRead.reset();
            readEnded(read);
        }, Qt::QueuedConnection);
    }
}

void LibraryDocument::cancelOpen()
{
    // False during an unclaimed read-ahead as well, which therefore goes on; dropReadAhead is what
    // ends that one.
    if (!isLoading())
        return;
    m_loader.cancel();
    m_heldRead.reset();
    emit loadingChanged(false);
}

QString LibraryDocument::loadingFile() const
{
    if (!isLoading())
        return {};
    return m_heldRead ? m_heldRead->file : m_loader.file();
}

void LibraryDocument::readAhead(const QString &file)
{
    // Has to come before m_readAhead is set: from then on isLoading is false, and a running open
    // would end without its loadingChanged(false).
    cancelOpen();
    m_readAhead = file;
    m_heldRead.reset();
    m_loader.start(file);
}

void LibraryDocument::dropReadAhead()
{
    if (m_readAhead.isEmpty())
        return;
    m_readAhead.clear();
    m_loader.cancel();
    m_heldRead.reset();
}

void LibraryDocument::readEnded(DocumentRead &read)
{
    emit loadingChanged(false);
    if (read.ok && afterReadForTesting) {
        try {
            afterReadForTesting(read);
        } catch (const std::exception &e) {
            read.error = QString::fromUtf8(e.what());
            read.ok = false;
        }
    }
    if (!read.ok) {
        // A file that failed to open is offered neither by the recent list nor by Back and
        // Forward; the icons shown stay as they were.
        forgetPath(read.file);
        emit failed(read.error);
        return;
    }
    replace(read);
}

void LibraryDocument::replace(DocumentRead &read)
{
    m_legacy = read.legacy;
    m_icons.Clear();
    m_undeleteList.Clear();
    appendAll(m_icons, read.icons->TakeAll());
    // Only an ".icl" file gives the document a path: icons read from "tool.exe" are untitled, so
    // they enter neither the recent list nor the history.
    m_path = isLibraryFile(read.file) ? read.file : QString();
    m_damagedFile = read.damaged ? read.file : QString();
    m_openNotice = read.notice;
    // A library of which nothing could be read is none to come back to from Recent; the history still
    // leads back and forth through it.
    if (!m_path.isEmpty() && read.damaged && m_icons.Count() == 0) {
        m_recent.removeAll(m_path);
        addHistory(m_history, m_path);
    } else if (!m_path.isEmpty()) {
        notePath(m_path);
    }
    // Comes after the icons are appended and before `opened`, so that followers find a freshly
    // read document unmodified.
    m_icons.SetModified(false);
    emit opened(m_path, read.count, m_loadSource);
}

bool LibraryDocument::save(const QString &target, const QString &catalogue)
{
    TQVIcl writer;
    writer.Catalogue = catalogue.toStdString();
    // A failed write returns before anything is changed: path, modified flag and undelete list
    // stay as they were.
    if (!writer.SaveToFile(target.toStdString(), m_icons)) {
        const QString error = QString::fromStdString(writer.LastError);
        if (!error.trimmed().isEmpty())
            emit failed(error);
        return false;
    }
    m_icons.SetModified(false);
    m_undeleteList.Clear();
    m_path = target;
    // Only rewriting the damaged file itself lifts the mark; saving its icons under another name
    // leaves it.
    if (target == m_damagedFile)
        m_damagedFile.clear();
    notePath(m_path);
    emit saved(m_path);
    return true;
}

void LibraryDocument::close()
{
    // dropReadAhead ends a read that no open has claimed, cancelOpen one that an open has; neither
    // covers the other's case.
    dropReadAhead();
    cancelOpen();
    dropImports();
    m_path.clear();
    m_damagedFile.clear();
    m_openNotice.clear();
    m_icons.Clear();
    m_undeleteList.Clear();
    m_icons.SetModified(false);
    emit closed();
}

// The range told is worked out from the counts, so `fill` may only append: 5 icons and 2 more give
// iconsAdded(5, 6).
void LibraryDocument::add(const std::function<void(TQVIconList &)> &fill)
{
    const int before = m_icons.Count();
    fill(m_icons);
    if (m_icons.Count() > before)
        emit iconsAdded(before, m_icons.Count() - 1);
}

void LibraryDocument::importFiles(const QStringList &files)
{
    // Asked before the start, so that importingChanged(true) is told once for a run of overlapping
    // imports and not again for each.
    const bool wasImporting = isImporting();
    m_importer.start(files);
    if (!wasImporting)
        emit importingChanged(true);
}

void LibraryDocument::importEnded(ImportRead &read)
{
    if (!read.ok) {
        emit failed(read.error);
    } else {
        const int before = m_icons.Count();
        add([&read](TQVIconList &icons) { appendAll(icons, read.icons->TakeAll()); });
        emit filesImported(m_icons.Count() - before);
    }
    // Still importing when another import waits its turn; the end is told after the last one.
    if (!isImporting())
        emit importingChanged(false);
}

void LibraryDocument::dropImports()
{
    if (!isImporting())
        return;
    m_importer.cancel();
    emit importingChanged(false);
}

// The undelete list is not touched, so undelete cannot bring the duplicates back.
int LibraryDocument::removeDuplicates()
{
    int removed = 0;
    m_icons.RemoveDuplicates(removed);
    if (removed > 0)
        emit iconsRemoved();
    return removed;
}

int LibraryDocument::deleteIcons(const std::vector<int> &positions, bool discard)
{
    m_undeleteList.Clear();
    std::vector<bool> marked(std::size_t(m_icons.Count()), false);
    std::vector<int> deleted;
    deleted.reserve(positions.size());
    for (const int position : positions) {
        // With 5 icons, the positions {4, 1, 1, 0} delete 4 and 1; the second 1 ends the walk,
        // icon 0 stays and the result is 2.
        if (!holds(position) || marked[std::size_t(position)])
            break;
        marked[std::size_t(position)] = true;
        deleted.push_back(position);
    }
    if (deleted.empty())
        return 0;
    // The list hands the marked icons over in one pass, and the undelete list keeps them themselves
    // rather than copies of them.
    std::vector<std::unique_ptr<TQVIcon>> taken = m_icons.TakeMarked(marked);
    if (!discard) {
        for (const int position : deleted) {
            // `taken` is indexed by the positions the icons had before the removal, which is why
            // the kept ones can be added in the order of deletion and not of the list.
            std::unique_ptr<TQVIcon> &icon = taken[std::size_t(position)];
            icon->SetModified(true);
            m_undeleteList.Add(std::move(icon));
        }
    }
    // Those discarded live until the followers have let go of them: no new icon can take their address
    // while a follower still compares it.
    emit iconsRemoved();
    return int(deleted.size());
}

void LibraryDocument::undelete()
{
    if (m_undeleteList.Count() == 0)
        return;
    add([this](TQVIconList &icons) { appendAll(icons, m_undeleteList.TakeAll()); });
}

void LibraryDocument::clearUndelete() { m_undeleteList.Clear(); }

void LibraryDocument::makeTransparent(const std::vector<int> &positions)
{
    bool changed = false;
    for (const int position : positions) {
        // A position outside the list is skipped and the rest still handled, unlike in
        // deleteIcons, where it ends the walk.
        if (!holds(position))
            continue;
        TQVIcon &icon = *m_icons.Icon(position);
        for (int image = 0; image < icon.ImageCount(); ++image)
            icon.SetTransparentPixel(image, QPoint(0, 0));
        changed = true;
    }
    if (changed)
        emit iconsChanged();
}

void LibraryDocument::renameIcon(int position, const std::string &name)
{
    if (!holds(position))
        return;
    m_icons.Icon(position)->SetName(name);
    emit iconsChanged();
}

void LibraryDocument::replaceImages(int position, const TQVIcon &from)
{
    if (!holds(position))
        return;
    TQVIcon &icon = *m_icons.Icon(position);
    // A copy, made before Assign and put back after it, so the icon keeps its name whatever Assign
    // does to it.
    const std::string name = icon.Name();
    icon.Assign(from);
    icon.SetName(name);
    emit iconsChanged();
}

void LibraryDocument::renameFile(const QString &oldPath, const QString &newPath)
{
    // Both paths are brought to the form the lists hold, since they are compared exactly; an entry
    // that matches is replaced where it stands and keeps its rank.
    const QString from = documentPath(oldPath);
    const QString to = documentPath(newPath);
    if (m_path == from)
        m_path = to;
    for (QStringList *list : {&m_recent, &m_history})
        std::replace(list->begin(), list->end(), from, to);
}

void LibraryDocument::notePath(const QString &path)
{
    addRecent(m_recent, path);
    addHistory(m_history, path);
}

void LibraryDocument::forgetPath(const QString &path)
{
    m_recent.removeAll(path);
    m_history.removeAll(path);
}

} // namespace zelicon::librarian
