#include "librarian/model/IconJobs.h"

#include "base/ExceptionText.h"
#include "base/FolderWalk.h"
#include "base/MappedFile.h"
#include "base/TextUtil.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugInImp.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/library/UResourceFunction.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>

namespace zelicon::librarian {

Q_LOGGING_CATEGORY(lcIconJobs, "zelicon.librarian.iconjobs")

namespace {

bool stopped(const std::atomic<bool> &stop) { return stop.load(std::memory_order_relaxed); }

// Held while a job reads one file of its list (or one entry of its walk): when a failure leaves the job
// meanwhile, that file and the `left` - 1 after it count as skipped. The failure itself goes on to the
// worker, which reports it.
class SkippedOnFailure {
public:
    SkippedOnFailure(IconJobCounters &counters, int left)
        : m_counters(counters), m_left(left), m_failuresBefore(std::uncaught_exceptions())
    {
    }
    ~SkippedOnFailure()
    {
        if (std::uncaught_exceptions() > m_failuresBefore)
            m_counters.skipped += m_left;
    }
    SkippedOnFailure(const SkippedOnFailure &) = delete;
    SkippedOnFailure &operator=(const SkippedOnFailure &) = delete;

private:
    IconJobCounters &m_counters;
    const int m_left;
    const int m_failuresBefore;
};

// Moves the icons at `indices` (ascending) out of `list`, in order.
std::vector<std::unique_ptr<TQVIcon>> takeAt(TQVIconList &list, const std::vector<int> &indices)
{
    std::vector<std::unique_ptr<TQVIcon>> icons;
    icons.reserve(indices.size());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        icons.push_back(list.Take(*it));
    std::reverse(icons.begin(), icons.end());
    return icons;
}

enum class FastRead { Done, NotServed };

// One icon library searched name block first: only the groups whose names match are read, and only icons
// that match in full are kept. Serves PE files whose every group has a name of its own; anything else (a
// 16-bit file, a group named by its position, a file that is no executable) is NotServed and is read whole
// by the caller, so both ways give the same icons.
FastRead searchLibraryByNames(const std::string &path, const IconSearch &search, const std::atomic<bool> &stop,
                              std::vector<std::unique_ptr<TQVIcon>> &matches)
{
    MappedFile file;
    std::string error;
    if (!file.map(path, error))
        return FastRead::NotServed;
    const ReadResult<ExecutableIcons> header = readPeIcons(file.bytes(), ReadDepth::NameBlock);
    if (!header || !header->nameBlock)
        return FastRead::NotServed;
    const NameBlock names = parseNameBlock(*header->nameBlock, header->groupCount);
    if (names.names.size() != header->groupCount)
        return FastRead::NotServed;
    std::vector<std::string> iconNames;
    iconNames.reserve(names.names.size());
    for (const std::string &name : names.names) {
        if (trimmedView(name).empty())
            return FastRead::NotServed;
        iconNames.push_back(truncatedUtf8(name, kMaxIconNameBytes));  // as TQVIcon::SetName keeps it
    }
    const ReadResult<ExecutableIcons> found = readPeIcons(file.bytes(), ReadDepth::Everything, [&](std::size_t index) {
        return nameMatches(iconNames[index], search.keyword);
    });
    if (!found)
        return FastRead::NotServed;
    for (const ResourceIcon &group : found->icons) {
        if (stopped(stop))
            break;
        auto icon = std::make_unique<TQVIcon>();
        for (const ByteView block : group.images)
            icon->AddImage(block);  // copies: the mapping goes with this function
        if (icon->ImageCount() == 0 || !colorsMatch(*icon, search.colorMask) || !sizesMatch(*icon, search.sizeMask))
            continue;
        icon->SetName(iconNames[group.groupIndex]);
        matches.push_back(std::move(icon));
    }
    return FastRead::Done;
}

} // namespace

IconJob::IconJob(IconJobSpec spec, const std::string &optionsFile)
    : m_spec(std::move(spec)), m_io(std::make_unique<TIconIO>())
{
    m_io->Init(optionsFile);
}

IconJob::~IconJob() = default;

void IconJob::run(const std::atomic<bool> &stop, IconJobSink &sink)
{
    m_counters = {};
    switch (m_spec.kind) {
    case IconJobKind::Folder: runFolder(stop, sink); break;
    case IconJobKind::Files: runFiles(stop, sink); break;
    case IconJobKind::LibrarySearch: runLibrarySearch(stop, sink); break;
    }
}

void IconJob::deliver(std::vector<std::unique_ptr<TQVIcon>> icons, IconJobSink &sink)
{
    if (icons.empty())
        return;
    m_counters.icons += static_cast<int>(icons.size());
    sink.iconsFound(std::move(icons), m_counters);
}

void IconJob::runFolder(const std::atomic<bool> &stop, IconJobSink &sink)
{
    m_counters.folders = 1;
    const WalkOptions options {m_spec.includeSub, &stop};
    walkFolder(m_spec.folder, options, [&](const FolderEntry &entry) {
        if (entry.isFolder() && m_spec.includeSub && !isHiddenName(entry.name)) {
            ++m_counters.folders;
            return WalkStep::Continue;
        }
        // Without sub-folders a folder, and a hidden folder always, is handled as a file: counted, never
        // descended into.
        const SkippedOnFailure skipped(m_counters, 1);
        ++m_counters.files;
        sink.entryStarted(entry.path, m_counters);
        if (!entry.isFolder())
            extractEntry(entry.path, sink);
        return entry.isFolder() ? WalkStep::SkipFolder : WalkStep::Continue;
    });
}

void IconJob::extractEntry(const std::string &path, IconJobSink &sink)
{
    // Chosen by extension before the file is opened; the image formats are not extracted from.
    TIconImport *importer = m_io->FindImporter(fileExtension(path));
    if (!importer || (importer->Flags & TIconImport::kPaged))
        return;
    try {
        // An executable without icons is known from its resource directory, without reading it whole.
        const bool executable = importer == m_io->IclImporter || dynamic_cast<TIconImport_Apps *>(importer);
        if (executable && countIconGroupsInFile(path) == 0)
            return;
        TQVIconList found;
        int count = 0;
        if (importer->Import(found, path, count))
            deliver(found.TakeAll(), sink);
    } catch (...) {
        // One entry that cannot be read does not end the walk; the user is told how many were skipped.
        ++m_counters.skipped;
        qCWarning(lcIconJobs) << "not read:" << path.c_str() << "-" << currentExceptionText().c_str();
    }
}

void IconJob::runFiles(const std::atomic<bool> &stop, IconJobSink &sink)
{
    const std::vector<std::string> &paths = m_spec.paths;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (stopped(stop))
            return;
        const SkippedOnFailure skipped(m_counters, int(paths.size() - i));
        ++m_counters.files;
        sink.entryStarted(paths[i], m_counters);
        TQVIconList found;
        int count = 0;
        if (m_io->ImportFile(found, paths[i], count))
            deliver(found.TakeAll(), sink);
    }
}

void IconJob::runLibrarySearch(const std::atomic<bool> &stop, IconJobSink &sink)
{
    const std::vector<std::string> &paths = m_spec.paths;
    TQVIconList scratch;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (stopped(stop))
            return;
        const SkippedOnFailure skipped(m_counters, int(paths.size() - i));
        ++m_counters.files;
        sink.entryStarted(paths[i], m_counters);
        searchLibrary(paths[i], stop, scratch, sink);
    }
}

void IconJob::searchLibrary(const std::string &path, const std::atomic<bool> &stop, TQVIconList &scratch,
                            IconJobSink &sink)
{
    if (m_io->FindImporter(fileExtension(path)) == m_io->IclImporter) {
        std::vector<std::unique_ptr<TQVIcon>> matches;
        if (searchLibraryByNames(path, m_spec.search, stop, matches) == FastRead::Done) {
            deliver(std::move(matches), sink);
            return;
        }
    }
    scratch.Clear();
    int count = 0;
    if (!m_io->ImportFile(scratch, path, count)) {
        scratch.Clear();
        if (!m_io->IlbImporter->Import(scratch, path, count))
            return;
    }
    std::vector<int> matches;
    for (int i = 0; i < scratch.Count(); ++i) {
        if (stopped(stop))
            break;
        if (iconMatches(*scratch.Icon(i), m_spec.search))
            matches.push_back(i);
    }
    deliver(takeAt(scratch, matches), sink);
}

std::string iconJobReport(const IconJobCounters &counters, const std::string &failure)
{
    if (failure.empty()) {
        if (counters.skipped == 0)
            return {};
        return TranslateFormat("%d files could not be read and were skipped.", {counters.skipped});
    }
    if (counters.skipped == 0)
        return failure;
    return failure + "\n" + TranslateFormat("%d files were skipped.", {counters.skipped});
}

bool isIconLibraryName(const std::string &path)
{
    return upperAscii(fileExtension(path)) == ".ICL";
}

void scanForLibraries(const std::string &folder, bool includeSub, const std::atomic<bool> &stop, LibraryScanSink &sink)
{
    if (stopped(stop))
        return;
    sink.folderEntered(folder);
    walkFolder(folder, {includeSub, &stop}, [&](const FolderEntry &entry) {
        if (entry.isFolder()) {
            if (!includeSub || isHiddenName(entry.name))
                return WalkStep::SkipFolder;
            sink.folderEntered(entry.path);
            return WalkStep::Continue;
        }
        if (isIconLibraryName(entry.path))
            sink.libraryFound(entry.path);
        return WalkStep::Continue;
    });
}

void LibraryFinderTally::take(const std::string &path, std::int64_t nowMs)
{
    ++m_found;
    if (m_pane.isListed(path)) {
        ++m_already;
        return;
    }
    ++m_added;
    m_pane.add(path, m_category);
    m_unsaved = true;
    // A disk-wide scan adds thousands: the list and its backup are rewritten at most every two seconds.
    if (m_added == 1 || nowMs - m_lastSaveMs >= kSaveIntervalMs) {
        m_pane.save();
        m_unsaved = false;
        m_lastSaveMs = nowMs;
    }
}

void LibraryFinderTally::finish()
{
    if (!m_unsaved)
        return;
    m_pane.save();
    m_unsaved = false;
}

} // namespace zelicon::librarian
