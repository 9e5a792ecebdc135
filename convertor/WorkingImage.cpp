#include "convertor/WorkingImage.h"

#include "convertor/GraphRules.h"
#include "core/formats/ISee.h"

#include <QRect>

#include <algorithm>

namespace zelicon::convertor {

WorkingImage::Loaded WorkingImage::readFile(const std::string &fileName, Rgb fill)
{
    auto picture = std::make_shared<TISeeBitmap>();
    picture->LoadFromFile(fileName);
    if (picture->isEmpty())
        return {nullptr, picture->LastError()};
    // In place while the pixels are the picture's alone: the page shown then shares them without a copy.
    composeAlphaOverFill(*picture, fill);
    for (int i = 0; i < picture->SubImages().Count(); ++i)
        composeAlphaOverFill(picture->SubImages().GetItem(i).Bitmap, fill);
    return {std::move(picture), {}};
}

WorkingImage::WorkingImage(QObject *parent) : QObject(parent), m_picture(std::make_shared<TISeeBitmap>()) {}

WorkingImage::~WorkingImage() = default;

// ---- the picture and its pages ---------------------------------------------------------------------------

void WorkingImage::setPicture(std::shared_ptr<TISeeBitmap> picture)
{
    m_picture = std::move(picture);
    m_currentPage = 0;
}

int WorkingImage::pageCount() const { return 1 + m_picture->SubImages().Count(); }

const TBitmap &WorkingImage::pictureOfPage(int index) const
{
    if (index <= 0 || index > m_picture->SubImages().Count())
        return *m_picture;
    return m_picture->SubImages().GetItem(index - 1).Bitmap;
}

void WorkingImage::selectPage(int index, Rgb fill)
{
    m_currentPage = index;
    showPage(pictureOfPage(index), fill);
}

void WorkingImage::showPage(const TBitmap &page, Rgb fill)
{
    m_page = page;
    // A page with alpha shows over the fill, here and in the working image taken from it, so the colour
    // the user sees there is the colour that can be picked in the preview.
    composeAlphaOverFill(m_page, fill);
    emit pageChanged();
}

// ---- the working image, the target and the preview ----------------------------------------------------------

void WorkingImage::takeWholePage()
{
    m_target = targetSizeOfPage(m_page.width(), m_page.height());
    m_formatEntry = formatEntryOfPixelFormat(m_page.pixelFormat());
    m_work = m_page;
    emit targetChanged();
    remakePreview();
}

void WorkingImage::takeSelection(const TBitmap &part)
{
    m_work = part;
    remakePreview();
}

void WorkingImage::setTarget(QSize target)
{
    m_target = target;
    remakePreview();
}

void WorkingImage::setFormatEntry(int entry)
{
    m_formatEntry = entry;
    remakePreview();
}

void WorkingImage::remakePreview()
{
    m_preview = TBitmap(m_target.width(), m_target.height());
    {
        BitmapCanvas canvas(m_preview);
        canvas.stretchDraw(QRect(0, 0, m_preview.width(), m_preview.height()), m_work);
    }
    m_preview.setPixelFormat(pixelFormatOfEntry(m_formatEntry));
    m_transparent.reset();
    m_preview.setTransparent(false);
    emit previewChanged();
}

bool WorkingImage::pickTransparent(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_preview.width() || y >= m_preview.height())
        return false;
    m_transparent = m_preview.pixel(x, y);
    m_preview.setTransparent(true);
    m_preview.setTransparentColour(*m_transparent);
    m_pickedAt = QPoint(x, y);
    emit previewChanged();
    return true;
}

// ---- the load ---------------------------------------------------------------------------------------------

void WorkingImage::startLoad(const std::string &fileName, Rgb fill)
{
    const std::uint64_t number = ++m_loadNumber;
    setLoading(true);
    auto read = std::make_unique<WorkerJob>();
    const WorkerJob *const started = read.get();
    // A read that throws ends as one that failed, with the exception's text.
    connect(started, &WorkerJob::failed, this, [this, number, fileName](const QString &error) {
        readDone(number, fileName, {nullptr, error.toStdString()});
    });
    connect(started, &WorkerJob::finished, this, [this, started] { readEnded(started); });
    read->start([this, number, fileName, fill](JobControl &control) {
        const Loaded loaded = readFile(fileName, fill);
        control.post([this, number, fileName, loaded] { readDone(number, fileName, loaded); });
    });
    m_reads.push_back(std::move(read));
}

void WorkingImage::readDone(std::uint64_t number, const std::string &fileName, const Loaded &loaded)
{
    if (number != m_loadNumber)
        return; // cancelled, or another load started since
    setLoading(false);
    emit loadFinished(fileName, loaded);
}

void WorkingImage::readEnded(const WorkerJob *read)
{
    std::erase_if(m_reads, [read](const std::unique_ptr<WorkerJob> &running) { return running.get() == read; });
}

void WorkingImage::cancelLoad()
{
    if (!m_loading)
        return;
    ++m_loadNumber;
    setLoading(false);
}

void WorkingImage::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

} // namespace zelicon::convertor
