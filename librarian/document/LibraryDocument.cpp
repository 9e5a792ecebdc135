#include "LibraryDocument.h"

#include "core/formats/uIconIO.h"
#include "core/library/uICL.h"
#include "platform/NativePath.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace zelicon::librarian {

LibraryDocument::LibraryDocument(DocumentLoader::Reader reader, QObject *parent)
    : QObject(parent), m_loader(std::move(reader))
{
    m_loader.OnLoaded = [this](DocumentRead &read) {
        if (!m_readAhead.isEmpty()) {
            m_heldRead = std::move(read);  // the open that takes it has not been asked for yet
            return;
        }
        readEnded(read);
    };
}

LibraryDocument::~LibraryDocument() = default;

void LibraryDocument::open(const QString &file, OpenSource source)
{
    // The document shown was settled before an open began: a legacy library has been rewritten.
    m_legacy = false;
    m_loadSource = source;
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
            DocumentRead read = std::move(*m_heldRead);
            m_heldRead.reset();
            readEnded(read);
        }, Qt::QueuedConnection);
    }
}

void LibraryDocument::cancelOpen()
{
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
    // The read icons move into the document; nothing is copied.
    TQVIconList &from = *read.icons;
    std::vector<std::unique_ptr<TQVIcon>> taken;
    taken.reserve(static_cast<std::size_t>(from.Count()));
    for (int i = from.Count() - 1; i >= 0; --i)
        taken.push_back(from.Take(i));
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        m_icons.Add(std::move(*it));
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
    m_icons.SetModified(false);
    emit opened(m_path, read.count, m_loadSource);
}

bool LibraryDocument::save(const QString &target, const QString &catalogue)
{
    TQVIcl writer;
    writer.Catalogue = catalogue.toStdString();
    if (!writer.SaveToFile(target.toStdString(), m_icons)) {
        const QString error = QString::fromStdString(writer.LastError);
        if (!error.trimmed().isEmpty())
            emit failed(error);
        return false;
    }
    m_icons.SetModified(false);
    m_path = target;
    if (target == m_damagedFile)
        m_damagedFile.clear();
    notePath(m_path);
    emit saved(m_path);
    return true;
}

void LibraryDocument::close()
{
    dropReadAhead();
    cancelOpen();
    m_path.clear();
    m_damagedFile.clear();
    m_openNotice.clear();
    m_icons.Clear();
    m_icons.SetModified(false);
    emit closed();
}

void LibraryDocument::add(const std::function<void(TQVIconList &)> &fill)
{
    const int before = m_icons.Count();
    fill(m_icons);
    if (m_icons.Count() > before)
        emit iconsAdded(before, m_icons.Count() - 1);
}

bool LibraryDocument::importFiles(const QStringList &files)
{
    const std::vector<std::string> paths = pathsToNative(files);
    bool ok = true;
    add([&](TQVIconList &icons) {
        int added = 0;
        ok = IconIO().ImportFiles(icons, paths, added);
    });
    if (!ok)
        emit failed(QString::fromStdString(IconIO().LastError));
    return ok;
}

int LibraryDocument::removeDuplicates()
{
    int removed = 0;
    m_icons.RemoveDuplicates(removed);
    if (removed > 0)
        emit iconsRemoved();
    return removed;
}

void LibraryDocument::renameFile(const QString &oldPath, const QString &newPath)
{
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
