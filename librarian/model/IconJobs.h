#pragma once
// The three icon jobs of the search dialog (extract from a folder, import a list of files, search the
// libraries) and the library finder's scan, as engines without widgets.
//
// An engine runs on whatever thread calls run(), normally a worker: it reads through a TIconIO of its own
// (the importers keep LastError, which no two threads may share) into icons it owns, and hands them to its
// sink in job order. It checks the stop flag before every entry and every icon. A sink is called on the
// engine's thread; the dialogs' sink queues what it gets for the user-interface thread.
//
// A failure raised while a folder entry is handled skips that entry, and the walk goes on. A failure raised
// in the file job or the library search ends the job: it leaves run() for the worker to report, and the
// file it was on and those it did not come to count as skipped. Either way the user is told
// (iconJobReport), so that what a job found is never taken for all there was.

#include "librarian/model/IconSearchRules.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zelicon {
class TIconIO;
class TQVIcon;
class TQVIconList;
} // namespace zelicon

namespace zelicon::librarian {

enum class IconJobKind { Folder = 0, Files = 1, LibrarySearch = 2 };

struct IconJobSpec {
    IconJobKind kind = IconJobKind::Folder;
    std::string folder;               // Folder
    bool includeSub = true;           // Folder
    std::vector<std::string> paths;   // Files: the files; LibrarySearch: the libraries
    IconSearch search;                // LibrarySearch
};

struct IconJobCounters {
    int folders = 0;
    int files = 0;
    int icons = 0;
    // Files a failure kept from being read: the entries a folder walk skipped, and those a failure ending
    // the job kept it from reading (the one it was on included).
    int skipped = 0;
    friend bool operator==(const IconJobCounters &, const IconJobCounters &) = default;
};

class IconJobSink {
public:
    virtual ~IconJobSink() = default;
    // The entry being read, with the counters before its icons count.
    virtual void entryStarted(const std::string &path, const IconJobCounters &counters) = 0;
    // Icons found, in job order, and the counters that include them.
    virtual void iconsFound(std::vector<std::unique_ptr<TQVIcon>> icons, const IconJobCounters &counters) = 0;
};

class IconJob {
public:
    // `optionsFile`: the exporters' options file of the program's registry, so both registries agree.
    IconJob(IconJobSpec spec, const std::string &optionsFile);
    ~IconJob();
    IconJob(const IconJob &) = delete;
    IconJob &operator=(const IconJob &) = delete;

    // Runs the job to its end or until `stop` is set. A failure that ends the job leaves as its exception,
    // with counters() telling what was skipped.
    void run(const std::atomic<bool> &stop, IconJobSink &sink);
    const IconJobCounters &counters() const { return m_counters; }
    const IconJobSpec &spec() const { return m_spec; }

private:
    void runFolder(const std::atomic<bool> &stop, IconJobSink &sink);
    void extractEntry(const std::string &path, IconJobSink &sink);
    void runFiles(const std::atomic<bool> &stop, IconJobSink &sink);
    void runLibrarySearch(const std::atomic<bool> &stop, IconJobSink &sink);
    void searchLibrary(const std::string &path, const std::atomic<bool> &stop, TQVIconList &scratch,
                       IconJobSink &sink);
    void deliver(std::vector<std::unique_ptr<TQVIcon>> icons, IconJobSink &sink);

    IconJobSpec m_spec;
    std::unique_ptr<TIconIO> m_io;
    IconJobCounters m_counters;
};

// What the user is told when a job has ended: the text of the failure that ended it (`failure`, empty when
// none did) and how many files were skipped; empty when there is nothing to tell.
std::string iconJobReport(const IconJobCounters &counters, const std::string &failure);

// Whether a file name is an icon library the finder takes: its extension, upper-cased, is ".ICL".
bool isIconLibraryName(const std::string &path);

// The finder's scan: every icon library below `folder` (in sub-folders too when `includeSub`), in walk
// order, handed to `found` as it is met; `folderEntered` is told each folder scanned.
class LibraryScanSink {
public:
    virtual ~LibraryScanSink() = default;
    virtual void folderEntered(const std::string &folder) = 0;
    virtual void libraryFound(const std::string &path) = 0;
};
void scanForLibraries(const std::string &folder, bool includeSub, const std::atomic<bool> &stop, LibraryScanSink &sink);

// What the finder does with each library found, on the thread that owns the Libraries pane: count it as
// already listed or add it under the chosen folder, and save the list when something was added, at most
// once per kSaveIntervalMs and at the end.
class LibraryFinderTally {
public:
    static constexpr std::int64_t kSaveIntervalMs = 2000;

    struct Pane {
        virtual ~Pane() = default;
        virtual bool isListed(const std::string &path) const = 0;
        virtual void add(const std::string &path, const std::string &category) = 0;
        virtual void save() = 0;
    };

    LibraryFinderTally(Pane &pane, std::string category) : m_pane(pane), m_category(std::move(category)) {}

    void take(const std::string &path, std::int64_t nowMs);
    // At the end of the scan, stopped or not.
    void finish();

    int found() const { return m_found; }
    int already() const { return m_already; }
    int added() const { return m_added; }

private:
    Pane &m_pane;
    std::string m_category;
    int m_found = 0;
    int m_already = 0;
    int m_added = 0;
    bool m_unsaved = false;
    std::int64_t m_lastSaveMs = 0;
};

} // namespace zelicon::librarian
