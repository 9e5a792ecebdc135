/*
 * Produces the file list of a drag on demand: the first request passes from retrieveData to
 * prepareFiles, which raises the two signals and encodes the names, and later requests get the
 * same bytes.
 */
#include "librarian/views/uILV2DD.h"

#include <QTimer>
#include <QUrl>

namespace zelicon::librarian {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

TKyDataObject::TKyDataObject(QObject *creator, std::chrono::milliseconds deleteGrace)
    : m_creator(creator), m_deleteGrace(deleteGrace)
{
}

TKyDataObject::~TKyDataObject()
{
    if (!OnDeleteTemplateFiles || m_creator.isNull())
        return;
    // Callable and names are captured by value, because the members are gone when the timer fires.
    QTimer::singleShot(m_deleteGrace, m_creator.data(),
                       [remove = OnDeleteTemplateFiles, files = m_fileNames] { remove(files); });
}

QStringList TKyDataObject::formats() const { return {kUriList}; }

QVariant TKyDataObject::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != kUriList)
        return {};
    // Qt asks through a const interface; the files are the data's own state, filled once.
    const_cast<TKyDataObject *>(this)->prepareFiles();
    return m_fileBlock;
}

void TKyDataObject::prepareFiles()
{
    if (m_prepared)
        return;
    // Set before the signals are raised, so that a request made from inside a slot returns at once
    // instead of naming the files twice.
    m_prepared = true;
    m_filesWritten = false;
    m_fileNames.clear();
    emit generateTemplateFileNames(m_fileNames);
    emit copyTemplateFiles(m_fileNames);
    m_filesWritten = true;
    for (const QString &name : std::as_const(m_fileNames))
        m_fileBlock += QUrl::fromLocalFile(name).toEncoded() + "\r\n";
}

} // namespace zelicon::librarian
