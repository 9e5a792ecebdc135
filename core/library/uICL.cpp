#include "uICL.h"

#include "base/AtomicFile.h"
#include "base/SafeFormat.h"
#include "base/TextUtil.h"
#include "base/UniqueFd.h"
#include "core/config/uLanguage.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/jobs/FanOut.h"
#include "qvicon/IcoWrite.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace zelicon {

namespace {

// The icon library's own limits: resource directories count their entries in 16 bits, and every address
// in the file is 32 bits.
constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr std::uint64_t kMaxFileBytes = 0xF0000000u;

// What the writer needs of one image: its block and the fields its header declares.
LibraryImage libraryImage(const TQVIcon &icon, int index)
{
    LibraryImage image;
    image.block = icon.Image(index);
    if (const qvicon::IconImageEntry *entry = icon.Entry(index)) {
        const qvicon::PlanesAndDepth declared = qvicon::planesAndDepth(*entry);
        image.width = entry->Width;
        image.height = entry->Height;
        image.planes = declared.planes;
        image.bitCount = declared.bitCount;
    }
    return image;
}

} // namespace

namespace {

// A run of image blocks that lie one after another in one open library file.
struct FileRun {
    FilePlace from;
    std::uint64_t size = 0;
};

// Writes the library from where its blocks are: the directories and blocks of the program's own through
// gathered writes, and each run of blocks still shared with a library file copied file to file.
bool writeLibrary(AtomicFile &file, const LibraryFileParts &parts, const std::vector<LibraryIcon> &icons,
                  const TQVIconList &list)
{
    std::vector<ByteView> views{parts.head};
    std::optional<FileRun> run;
    const auto flush = [&] {
        const bool ok = (views.empty() || file.write(views)) && (!run || file.copyFrom(run->from, run->size));
        views.clear();
        run.reset();
        return ok;
    };
    for (int i = 0; i < list.Count(); ++i) {
        const TQVIcon &icon = *list.Icon(i);
        for (int k = 0; k < static_cast<int>(icons[std::size_t(i)].images.size()); ++k) {
            const ByteView block = icons[std::size_t(i)].images[std::size_t(k)].block;
            const std::optional<FilePlace> place = icon.ImagePlace(k);
            if (run && place && place->fd == run->from.fd && place->offset == run->from.offset + run->size) {
                run->size += block.size();
                continue;
            }
            if (place) {
                if (!flush())
                    return false;
                run = FileRun{*place, block.size()};
                continue;
            }
            if (run && !flush())
                return false;
            views.push_back(block);
        }
    }
    if (run && !flush())
        return false;
    views.push_back(parts.tail);
    return flush();
}

} // namespace

namespace {

// The first bytes of every image of a read, one view per image in the order of the groups and their images.
struct ImageHeads {
    Bytes bytes;
    std::vector<ByteView> views;  // into `bytes`
};

// Bytes read from the file at a time: a few hundred reads for a library of many thousand images.
constexpr std::size_t kHeadReadBytes = std::size_t(256) << 10;

// The images' first bytes (qvicon::kBlockHeadBytes each), read from the mapped file's descriptor in large
// reads rather than through the mapping. Checking the images from them maps no page of the file: a library
// of many thousand images would otherwise have nearly every page of it mapped, one fault at a time, before
// its first icon shows. Nothing when the file cannot be read so (then the images are checked in place).
// `chunk` is the caller's buffer for the reads, kept from one call to the next.
std::optional<ImageHeads> readImageHeads(const SharedBytes &file, std::span<const ResourceIcon> icons, Bytes &chunk)
{
    const std::optional<FilePlace> place = file.filePlace();
    if (!place)
        return std::nullopt;
    struct Wanted {
        std::uint64_t offset;
        std::size_t length;
        std::size_t index;
    };
    std::vector<Wanted> wanted;
    for (const ResourceIcon &icon : icons)
        for (const ByteView image : icon.images)
            wanted.push_back({place->offset + static_cast<std::uint64_t>(image.data() - file.data()),
                              std::min(image.size(), qvicon::kBlockHeadBytes), wanted.size()});
    // A library the suite wrote lists its images in file order already; any other order costs a sort.
    if (!std::is_sorted(wanted.begin(), wanted.end(), [](const Wanted &a, const Wanted &b) { return a.offset < b.offset; }))
        std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted &a, const Wanted &b) { return a.offset < b.offset; });
    ImageHeads heads;
    heads.bytes.resize(wanted.size() * qvicon::kBlockHeadBytes);
    heads.views.resize(wanted.size());
    chunk.resize(std::min<std::size_t>(kHeadReadBytes, file.size()));
    std::uint64_t chunkStart = 0;
    std::size_t chunkSize = 0;
    for (const Wanted &image : wanted) {
        if (image.offset < chunkStart || !fits(static_cast<std::size_t>(image.offset - chunkStart), image.length, chunkSize)) {
            chunkStart = image.offset;
            chunkSize = readAt(place->fd, chunk, chunkStart);
            if (chunkSize < image.length)
                return std::nullopt;  // cut short since it was mapped
        }
        std::byte *to = heads.bytes.data() + image.index * qvicon::kBlockHeadBytes;
        std::memcpy(to, chunk.data() + (image.offset - chunkStart), image.length);
        heads.views[image.index] = ByteView(to, image.length);
    }
    return heads;
}

// The icons of `resources`, one per group, with the images each group names (an icon may have none);
// `chunk` as readImageHeads takes it.
std::vector<std::unique_ptr<TQVIcon>> makeIcons(const SharedBytes &file, std::span<const ResourceIcon> resources,
                                                Bytes &chunk)
{
    const std::optional<ImageHeads> heads = readImageHeads(file, resources, chunk);
    std::vector<std::unique_ptr<TQVIcon>> icons;
    icons.reserve(resources.size());
    std::size_t firstImage = 0;
    for (const ResourceIcon &resource : resources) {
        auto icon = std::make_unique<TQVIcon>();
        if (heads)
            icon->AddImages(file, resource.images, std::span(heads->views).subspan(firstImage, resource.images.size()));
        else
            icon->AddImages(file, resource.images);
        firstImage += resource.images.size();
        icons.push_back(std::move(icon));
    }
    return icons;
}

// Reading the images' first bytes and making the icons is most of the time a library of many thousand
// icons takes to open, so a big library is made on several threads (a fan-out the read joins). The
// groups are taken in runs of this many, each by whichever thread is free next, so that a thread slowed
// down by others on its core does not hold the rest up…
constexpr std::size_t kGroupsPerRun = 256;
// …on at most this many threads, as copying from the file cache gains little from more.
constexpr std::size_t kMaxThreads = 4;

// The icons of `resources`, made in runs on up to `threads` threads (this one among them), in order.
std::vector<std::unique_ptr<TQVIcon>> makeIconsInRuns(const SharedBytes &file, std::span<const ResourceIcon> resources,
                                                      std::size_t threads)
{
    const std::size_t runCount = (resources.size() + kGroupsPerRun - 1) / kGroupsPerRun;
    std::vector<std::vector<std::unique_ptr<TQVIcon>>> runs(runCount);
    // Each thread keeps one read buffer for all the runs it takes.
    fanOut<Bytes>(runCount, threads, [&](Bytes &chunk, std::size_t run) {
        const std::size_t start = run * kGroupsPerRun;
        runs[run] = makeIcons(file, resources.subspan(start, std::min(kGroupsPerRun, resources.size() - start)), chunk);
    });
    std::vector<std::unique_ptr<TQVIcon>> made;
    made.reserve(resources.size());
    for (auto &run : runs)
        made.insert(made.end(), std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    return made;
}

} // namespace

void TQVIcl::appendIcons(const SharedBytes &file, const ExecutableIcons &found, TQVIconList &list, int &count)
{
    const int first = list.Count();
    // Names bind to group positions: a group dropped for having no images still takes its name along.
    NameBlock names;
    if (found.nameBlock) {
        names = parseNameBlock(*found.nameBlock, found.groupCount);
        if (names.catalogue)
            Catalogue = *names.catalogue;
    }
    const std::span<const ResourceIcon> resources(found.icons);
    std::vector<std::unique_ptr<TQVIcon>> made =
        makeIconsInRuns(file, resources, std::min<std::size_t>(availableCores(), kMaxThreads));
    for (std::size_t i = 0; i < made.size(); ++i) {
        std::unique_ptr<TQVIcon> &icon = made[i];
        if (icon->ImageCount() == 0)
            continue;
        if (resources[i].groupIndex < names.names.size())
            icon->SetName(names.names[resources[i].groupIndex]);
        list.Add(std::move(icon));
        ++count;
    }
    const std::string stem = fileStem(FileName);
    for (int i = first; i < list.Count(); ++i) {
        TQVIcon *icon = list.Icon(i);
        if (trimmedView(icon->Name()).empty())
            icon->SetName(stem + " " + formatNumber(i + 1, "000"));
    }
}

bool TQVIcl::LoadFromFile(const std::string &fileName, TQVIconList &list, int &count)
{
    count = 0;
    FileName = fileName;
    Catalogue.clear();
    Damaged = false;
    // Mapped once; the icons' images then share the mapping, so that loading copies no block.
    SharedBytes file;
    std::string error;
    if (!SharedBytes::mapFile(fileName, file, error)) {
        LastError = TranslateFormat(kPeCannotOpen, {fileName});
        return false;
    }
    std::string peFailure;
    const ReadResult<ExecutableIcons> found = readExecutableIcons(file.view(), peFailure);
    if (!peFailure.empty())
        LastError = TranslateFormat(peFailure, {fileName});  // kept after a successful 16-bit read, as the callers expect
    if (!found)
        return false;
    Damaged = found->damaged;
    appendIcons(file, found.value(), list, count);
    return true;
}

std::string damagedLibraryText(std::string_view path)
{
    return TranslateFormat("Some icons of %s could not be read; the file may be damaged.", {fileName(path)});
}

bool TQVIcl::SaveToFile(const std::string &fileName, const TQVIconList &list)
{
    std::vector<LibraryIcon> icons;
    std::size_t images = 0;
    std::uint64_t bytes = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TQVIcon &icon = *list.Icon(i);
        LibraryIcon out{icon.Name(), {}};
        for (int k = 0; k < icon.ImageCount(); ++k) {
            out.images.push_back(libraryImage(icon, k));
            bytes += out.images.back().block.size();
        }
        images += out.images.size();
        icons.push_back(std::move(out));
    }
    if (icons.size() > kMaxEntries || images > kMaxEntries || bytes > kMaxFileBytes) {
        LastError = Translate("The library is too large to be saved in one file");
        return false;
    }
    const LibraryFileParts parts = buildLibraryFileParts(icons, Catalogue, dayCount());
    AtomicFile file(fileName);
    if (!file.open() || !writeLibrary(file, parts, icons, list) || !file.commit()) {
        LastError = file.error();
        return false;
    }
    return true;
}

} // namespace zelicon
