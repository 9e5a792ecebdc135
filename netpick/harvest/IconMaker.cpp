/*
 * Decodes images and turns them into icons on worker threads, then gathers the icons in one list.
 * start() makes one job per image; the pool hands the results back to callbacks that fill the list
 * and emit the signals, and takeIcons() hands the list over. The three make functions share one
 * last step, makeIconFromPicture().
 */
#include "netpick/harvest/IconMaker.h"

#include "core/formats/ISee.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

namespace zelicon::netpick {

std::unique_ptr<TQVIcon> makeIconFromFile(const std::string &path, const std::string &name)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(path);
    return makeIconFromPicture(std::move(bitmap), name);
}

std::unique_ptr<TQVIcon> makeIconFromBytes(ByteView bytes, const std::string &ext, const std::string &name)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromBytes(bytes, ext);
    return makeIconFromPicture(std::move(bitmap), name);
}

std::unique_ptr<TQVIcon> makeIconFromPicture(TBitmap picture, const std::string &name)
{
    // The loaders above do not check their load themselves: a bitmap left empty ends here as a
    // null icon.
    if (picture.isEmpty())
        return nullptr;
    auto icon = std::make_unique<TQVIcon>();
    if (!icon->AddFromBitmap(picture, false, 0, 0, false, 0, 0))
        return nullptr;
    icon->SetName(name);
    return icon;
}

IconMaker::IconMaker(QObject *parent, int workers)
    : QObject(parent), m_pool(workers), m_icons(std::make_unique<TQVIconList>())
{
}

IconMaker::~IconMaker() = default;

void IconMaker::start(const std::vector<ImageToMake> &images)
{
    // The old run must end before the list is replaced, or its late icons would land in the new
    // one.
    m_pool.cancel();
    m_icons = std::make_unique<TQVIconList>();
    std::vector<decltype(m_pool)::Job> jobs;
    jobs.reserve(images.size());
    for (const ImageToMake &image : images) {
        // Captures a copy of the image, so the job does not depend on the caller's vector
        // outliving start(). A decoded picture is preferred to bytes, and bytes to the file.
        jobs.push_back([image](const std::atomic<bool> &) {
            if (!image.picture.isEmpty())
                return makeIconFromPicture(image.picture, image.name);
            if (image.bytes)
                return makeIconFromBytes(*image.bytes, image.ext, image.name);
            return makeIconFromFile(image.path, image.name);
        });
    }
    const int total = int(images.size());
    m_pool.run(
        std::move(jobs),
        [this, total](int index, std::unique_ptr<TQVIcon> made) {
            // A null icon adds nothing to the list but still counts as progress, so the count
            // reaches the total.
            if (made)
                m_icons->Add(std::move(made));
            emit progress(index + 1, total);
        },
        [this] { emit finished(); });
}

void IconMaker::cancel() { m_pool.cancel(); }

std::unique_ptr<TQVIconList> IconMaker::takeIcons()
{
    // Leaves a fresh list behind, so m_icons is not null when a later result is added.
    return std::exchange(m_icons, std::make_unique<TQVIconList>());
}

} // namespace zelicon::netpick
