#include "netpick/harvest/IconMaker.h"

#include "core/formats/ISee.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"

namespace zelicon {

namespace {

// std::any wants a copyable value; the icon itself goes across once.
struct MadeIcon {
    std::unique_ptr<TQVIcon> icon;
};

} // namespace

std::unique_ptr<TQVIcon> makeIconFromFile(const std::string &path, const std::string &name)
{
    TISeeBitmap bitmap;
    bitmap.LoadFromFile(path);
    return makeIconFromPicture(std::move(bitmap), name);
}

std::unique_ptr<TQVIcon> makeIconFromPicture(TBitmap picture, const std::string &name)
{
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
    m_pool.cancel();
    m_icons = std::make_unique<TQVIconList>();
    std::vector<OrderedWorkerPool::Job> jobs;
    jobs.reserve(images.size());
    for (const ImageToMake &image : images) {
        jobs.push_back([image](const std::atomic<bool> &) -> std::any {
            return std::make_shared<MadeIcon>(MadeIcon {image.picture.isEmpty() ? makeIconFromFile(image.path, image.name)
                                                                                 : makeIconFromPicture(image.picture, image.name)});
        });
    }
    const int total = int(images.size());
    m_pool.run(
        std::move(jobs),
        [this, total](int index, std::any result) {
            auto *made = std::any_cast<std::shared_ptr<MadeIcon>>(&result);
            if (made && *made && (*made)->icon)
                m_icons->Add(std::move((*made)->icon));
            emit progress(index + 1, total);
        },
        [this] { emit finished(); });
}

void IconMaker::cancel() { m_pool.cancel(); }

std::unique_ptr<TQVIconList> IconMaker::takeIcons()
{
    return std::exchange(m_icons, std::make_unique<TQVIconList>());
}

} // namespace zelicon
