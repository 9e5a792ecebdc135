// H9 and H10: icon images through the clipboard as device-independent bitmaps. GUI thread only.
#include "QVIcon.h"

#include "LastError.h"
#include "PngImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

namespace qvicon {

namespace {

QClipboard *openClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

int H9(const IconImageEntry *Entry)
{
    QClipboard *clipboard = openClipboard();
    if (clipboard == nullptr)
        return 0;
    Bytes block(entryBytes(*Entry).begin(), entryBytes(*Entry).end());
    if (isPngBlock(block)) {
        auto converted = pngToBitmapBlock(block);
        block = converted ? std::move(converted.value()) : Bytes();
    }
    const auto checked = checkIconBlock(block);
    if (!checked) {
        setLastError(kInvalidImage);
        return 0;
    }
    // The whole block goes out; with its height halved its colour rows read as a plain bitmap.
    DibHeader header = checked->header;
    header.height /= 2;
    writeDibHeader(block, header);
    auto *data = new QMimeData;  // the clipboard takes it over
    data->setData(kDibMimeType, QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size())));
    clipboard->setMimeData(data);
    return 1;
}

int H10(std::byte *Dst, std::uint32_t *Size)
{
    const QClipboard *clipboard = openClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasFormat(kDibMimeType))
        return 1;
    // Another program may have put anything there: what fails the check counts as no bitmap.
    const QByteArray bytes = data->data(kDibMimeType);
    const ByteView view = zelicon::asBytes(bytes.constData(), std::size_t(bytes.size()));
    const auto checked = checkPackedBitmap(view, kMaxBitmapSide);
    if (!checked)
        return 1;
    const std::uint64_t colourEnd = checked->colourOffset + std::uint64_t(checked->rowBytes) * std::uint64_t(checked->height);
    const std::uint64_t size = colourEnd + maskRowBytes(checked->width) * std::uint64_t(checked->height);
    if (size > 0xFFFFFFFFu)
        return 1;
    const std::uint32_t capacity = *Size;
    *Size = static_cast<std::uint32_t>(size);
    if (Dst == nullptr)
        return 1;
    // Another program may have put a larger bitmap there since the size query.
    if (!hasRoom(capacity, size))
        return 0;
    std::memcpy(Dst, view.data(), static_cast<std::size_t>(colourEnd));
    return 1;
}

} // namespace qvicon
