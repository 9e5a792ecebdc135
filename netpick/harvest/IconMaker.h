#pragma once
// Making icons of the images a page showed: each image's decoded picture (or, when none was kept, its file
// decoded again into its own TISeeBitmap, from the bytes kept in memory or from the disk) is turned into its
// own TQVIcon on the workers of an OrderedWorkerPool; the icons are appended to one list on the owning (UI)
// thread in the images' order. An image that cannot be decoded, or whose icon cannot be made, is skipped
// without a word.
//
// The maker owns the list it fills until the owner takes it. cancel() drops every result still on its way
// and ends the run without `finished`. UI thread only; the make… functions run on any thread.

#include "base/ByteReader.h"
#include "core/bitmap/uBitmap.h"
#include "core/jobs/OrderedWorkerPool.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace zelicon {
class TQVIcon;
class TQVIconList;
} // namespace zelicon

namespace zelicon::netpick {

struct ImageToMake {
    std::string path;
    std::string name;                    // the icon's name (cut to 255 bytes)
    TBitmap picture;                     // the file's decoded picture; empty: the file is decoded
    std::shared_ptr<const Bytes> bytes;  // the file's bytes in memory, decoded in place of the file
    std::string ext;                     // with bytes: the format's extension
};

// The icon of one image file: its picture at its own depth, scaled down to 128 pixels a side when larger,
// alpha kept; null when the file cannot be decoded or the icon cannot be made.
std::unique_ptr<TQVIcon> makeIconFromFile(const std::string &path, const std::string &name);
// The same icon from the file's bytes in memory, in the format of `ext`.
std::unique_ptr<TQVIcon> makeIconFromBytes(ByteView bytes, const std::string &ext, const std::string &name);
// The same icon from the file's decoded picture (a copy: making the icon changes its depth).
std::unique_ptr<TQVIcon> makeIconFromPicture(TBitmap picture, const std::string &name);

class IconMaker : public QObject {
    Q_OBJECT
public:
    explicit IconMaker(QObject *parent = nullptr, int workers = OrderedWorkerPoolBase::defaultWorkerCount());
    ~IconMaker() override;

    // Starts a run over `images` with an empty list; a run under way is cancelled first.
    void start(const std::vector<ImageToMake> &images);
    void cancel();
    bool isRunning() const { return m_pool.isRunning(); }
    // The icons made: complete once `finished` came. The maker starts over with an empty list.
    std::unique_ptr<TQVIconList> takeIcons();

signals:
    // `handled` of `total` images are through, made or skipped.
    void progress(int handled, int total);
    void finished();

private:
    OrderedWorkerPool<std::unique_ptr<TQVIcon>> m_pool;
    std::unique_ptr<TQVIconList> m_icons;
};

} // namespace zelicon::netpick
