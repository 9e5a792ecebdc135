/*
 * Turns a list of images into one decoding job per new path and appends the results to the list as
 * the pool delivers them. Workers share nothing but an atomic count of the picture budget left;
 * the list is touched only in start and in the delivery callback. The list's generation, noted at
 * the start, tells whether a result still belongs to it.
 */
#include "ImageFileLoader.h"

#include "uImgFileList.h"

#include <memory>
#include <set>

namespace zelicon::netpick {

ImageFileLoader::ImageFileLoader(TQVImageFileList &list, QObject *parent, int workers, std::int64_t pictureBudgetBytes)
    : QObject(parent), m_list(list), m_pool(workers), m_pictureBudget(pictureBudgetBytes)
{
}

void ImageFileLoader::start(const std::vector<PathAndName> &files)
{
    std::vector<ImageToLoad> images;
    images.reserve(files.size());
    // Null bytes make the job read the file by its path.
    for (const PathAndName &file : files)
        images.push_back({file.first, file.second, nullptr, {}});
    start(images);
}

void ImageFileLoader::start(const std::vector<ImageToLoad> &images)
{
    m_pool.cancel();
    m_listGeneration = m_list.Generation();
    // A path listed already or given before is not decoded again; Append would drop it anyway.
    std::set<std::string> seen;
    // What is left of this load's picture budget, taken by the workers as they decode.
    const auto budgetLeft = std::make_shared<std::atomic<std::int64_t>>(m_pictureBudget);
    std::vector<decltype(m_pool)::Job> jobs;
    for (const ImageToLoad &image : images) {
        if (m_list.IndexOf(image.path) >= 0 || !seen.insert(image.path).second)
            continue;
        // Image and counter are captured by value, so the job depends on nothing that ends with
        // start.
        jobs.push_back([image, budgetLeft](const std::atomic<bool> &) -> std::shared_ptr<TQVImageFileItem> {
            auto item = std::make_shared<TQVImageFileItem>();
            const bool loaded = image.bytes ? item->LoadFromBytes(image.bytes, image.ext, image.path, image.name,
                                                                  kThumbMaxWidth, kThumbMaxHeight)
                                            : item->LoadFromFile(image.path, image.name, kThumbMaxWidth, kThumbMaxHeight);
            if (!loaded)
                return nullptr;
            const std::int64_t bytes = item->PictureBytes();
            // fetch_sub returns the amount before the subtraction. With 100 left, a picture of 60
            // is kept and leaves 40; the next of 60 sees 40, gives its share back and drops its
            // picture.
            if (budgetLeft->fetch_sub(bytes) < bytes) {
                budgetLeft->fetch_add(bytes);
                item->Picture = TBitmap();
            } else {
                item->Encoded.reset();  // the icon is made from the picture
            }
            return item;
        });
    }
    m_pool.run(
        std::move(jobs),
        [this](int, std::shared_ptr<TQVImageFileItem> item) {
            if (m_list.Generation() != m_listGeneration) {
                m_pool.cancel();
                emit finished();
                return;
            }
            // A null item is a failed decode; it is passed over and later images still arrive.
            if (!item)
                return;
            if (m_list.Append(std::make_unique<TQVImageFileItem>(std::move(*item))))
                emit itemsAdded(1);
        },
        [this] { emit finished(); });
}

} // namespace zelicon::netpick
