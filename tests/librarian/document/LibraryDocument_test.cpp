// Librarian's document on its own, with no widget and no window: what open, save, close and add do to
// the icons, the file, the recent list and the history, in which order the document tells it, and the
// one way it reports a failure.

#include "librarian/document/LibraryDocument.h"

#include "core/formats/uIconIO.h"
#include "core/library/uICL.h"

#include "SolidIcons.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// Drives LibraryDocument through injected readers, so most tests open paths such as "/x/a.icl"
// that need not exist on disk. The stub reader makes up solid icons, the held import reader blocks
// until a test releases it, and a few tests use real files in a scratch folder. Told turns the
// document's signals into lines of text, so one comparison checks both what was told and in which
// order. Opens and imports finish through the event loop and have to be waited for, while saves,
// closes and edits are checked as soon as the call returns. Told is created after the set-up steps
// whose signals a test does not want to see.
QString q(const std::string &text) { return QString::fromStdString(text); }

// A read that gives `count` solid icons for any file, with the flags a test asks for; a file named
// "*.bad" fails as an unreadable file does.
struct StubRead {
    int count = 3;
    bool legacy = false;
    bool damaged = false;
};

// The stub is captured by value, so a test may pass a temporary; the reader keeps its own copy for
// reads that run later on a worker.
DocumentLoader::Reader stubReader(const StubRead &stub = {})
{
    return [stub](const QString &file) {
        DocumentRead read;
        read.file = file;
        // A failed read sets the file and the error and returns with ok and icons as they were
        // default-made. The message carries the last part of the path: "/x/b.bad" gives "Cannot
        // open this file [b.bad]".
        if (file.endsWith(QStringLiteral(".bad"))) {
            read.error = QStringLiteral("Cannot open this file [%1]").arg(file.section('/', -1));
            return read;
        }
        read.icons = std::make_unique<TQVIconList>();
        // Names count from 1 while positions count from 0, so position 0 holds "Icon 1". Colours
        // are taken in turn and repeat once the count passes the size of the palette, so icons of
        // a long list can be equal in all but name.
        for (int i = 0; i < stub.count; ++i)
            read.icons->Add(test::solidIcon(test::kSolidColours[std::size_t(i) % test::kSolidColours.size()],
                                            "Icon " + std::to_string(i + 1)));
        read.count = stub.count;
        read.ok = true;
        read.legacy = stub.legacy;
        read.damaged = stub.damaged;
        return read;
    };
}

// Every signal of the document, in the order it came, as one line each; the connections end with it.
struct Told {
    // The receiver of all the connections below. The lambdas capture this, so the connections must
    // not outlast the recorder; Qt removes them when this object is destroyed.
    QObject context;
    std::vector<QString> lines;

    explicit Told(LibraryDocument &document)
    {
        // "loaded" means just that loading has stopped. It is also recorded for a read that failed
        // or was cancelled; whether the document changed is told by an "opened" or "failed" line
        // after it.
        QObject::connect(&document, &LibraryDocument::loadingChanged, &context,
                         [this](bool loading) { lines.push_back(loading ? "loading" : "loaded"); });
        QObject::connect(&document, &LibraryDocument::opened, &context,
                         [this](const QString &path, int count, LibraryDocument::OpenSource source) {
                             // Opening "/x/a.icl" with four icons from the dialog gives "opened
                             // a.icl 4 dialog"; the folder is cut off so that scratch paths do not
                             // enter the comparison.
                             lines.push_back(QStringLiteral("opened %1 %2 %3")
                                                 .arg(fs::path(path.toStdString()).filename().c_str())
                                                 .arg(count)
                                                 .arg(source == LibraryDocument::OpenSource::Path ? "path" : "dialog"));
                         });
        // Positions count from 0 and both ends are included: two icons added to a list of three
        // give "added 3-4".
        QObject::connect(&document, &LibraryDocument::iconsAdded, &context, [this](int first, int last) {
            lines.push_back(QStringLiteral("added %1-%2").arg(first).arg(last));
        });
        QObject::connect(&document, &LibraryDocument::iconsRemoved, &context, [this] { lines.push_back("removed"); });
        QObject::connect(&document, &LibraryDocument::iconsChanged, &context, [this] { lines.push_back("changed"); });
        QObject::connect(&document, &LibraryDocument::filesImported, &context,
                         [this](int count) { lines.push_back(QStringLiteral("imported %1").arg(count)); });
        QObject::connect(&document, &LibraryDocument::importingChanged, &context,
                         [this](bool importing) { lines.push_back(importing ? "importing" : "imports ended"); });
        QObject::connect(&document, &LibraryDocument::saved, &context, [this](const QString &path) {
            lines.push_back(QStringLiteral("saved %1").arg(fs::path(path.toStdString()).filename().c_str()));
        });
        QObject::connect(&document, &LibraryDocument::closed, &context, [this] { lines.push_back("closed"); });
        QObject::connect(&document, &LibraryDocument::failed, &context,
                         [this](const QString &message) { lines.push_back("failed " + message); });
    }
};

// Starts reading `file` and waits until the read has ended.
void openAndWait(LibraryDocument &document, const QString &file,
                 LibraryDocument::OpenSource source = LibraryDocument::OpenSource::Path)
{
    // open() emits loadingChanged once before it returns, and wait() looks for a further emission,
    // so the wait below ends with the signal that loading has stopped. A failed assertion in this
    // function leaves just this function; the calling test goes on.
    QSignalSpy ended(&document, &LibraryDocument::loadingChanged);
    document.open(file, source);
    ASSERT_TRUE(document.isLoading());
    ASSERT_EQ(document.loadingFile(), file);
    ASSERT_TRUE(ended.wait(test::kEventWaitMs)) << "the read did not end";
    ASSERT_FALSE(document.isLoading());
}

TEST(LibraryDocument, RunsWithoutAGuiApplication)
{
    // Depends on the test program's main creating a plain QCoreApplication; with a QGuiApplication
    // the cast below would give a pointer and the test would fail.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
}

TEST(LibraryDocument, OpenReplacesTheIconsAndTellsWhenTheReadEnds)
{
    LibraryDocument document(stubReader({.count = 4}));
    // An icon to be replaced, which also marks the document as modified. After the open the count
    // must be 4, not 5, and the modified mark must be gone.
    document.add([](TQVIconList &icons) { icons.Add(test::solidIcon(Qt::red, "Old")); });
    Told told(document);
    openAndWait(document, "/x/a.icl", LibraryDocument::OpenSource::Dialog);
    // Loading is over before the new library is announced, so a listener to opened already finds
    // isLoading() false.
    EXPECT_EQ(told.lines, (std::vector<QString>{"loading", "loaded", "opened a.icl 4 dialog"}));
    EXPECT_EQ(document.icons().Count(), 4);
    EXPECT_EQ(document.icons().Icon(0)->Name(), "Icon 1");
    EXPECT_EQ(document.path(), "/x/a.icl");
    EXPECT_EQ(document.name(), "a.icl");
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.isLegacy());
    EXPECT_EQ(document.recent(), QStringList{"/x/a.icl"});
    EXPECT_EQ(document.history(), QStringList{"/x/a.icl"});
}

TEST(LibraryDocument, WhatAReadGivesBesidesTheIcons)
{
    struct Case {
        const char *fault;
        QString file;
        StubRead stub;
        QString path;
        bool legacy;
        QString damaged;
        bool listed;
    };
    // The suffix decides whether the file becomes the document's library, whatever its case:
    // "a.ICL" does, "a.ico" does not. The icons arrive either way, but without a path the document
    // is "Untitled" and enters neither list.
    const Case cases[] = {
        {"a library is titled and listed", "/x/a.ICL", {}, "/x/a.ICL", false, "", true},
        {"a legacy library is marked so", "/x/old.icl", {.legacy = true}, "/x/old.icl", true, "", true},
        {"a damaged library names its file", "/x/d.icl", {.damaged = true}, "/x/d.icl", false, "/x/d.icl", true},
        {"another file's icons are untitled and not listed", "/x/a.ico", {}, "", false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        LibraryDocument document(stubReader(c.stub));
        openAndWait(document, c.file);
        EXPECT_EQ(document.path(), c.path);
        EXPECT_EQ(document.name(), c.path.isEmpty() ? "Untitled" : c.file.section('/', -1));
        EXPECT_EQ(document.isLegacy(), c.legacy);
        EXPECT_EQ(document.damagedFile(), c.damaged);
        EXPECT_EQ(document.recent(), c.listed ? QStringList{c.file} : QStringList{});
        EXPECT_EQ(document.history(), c.listed ? QStringList{c.file} : QStringList{});
        EXPECT_EQ(document.icons().Count(), 3);
    }
}

TEST(LibraryDocument, OnlyALibraryThatOpenedWithIconsOrWholeEntersTheRecentList)
{
    struct Case {
        const char *fault;
        StubRead stub;
        bool listed;
    };
    // A library is listed when it gave icons or was undamaged. Two icons with damage pass by the
    // first condition, no icons without damage by the second, and no icons with damage meets
    // neither.
    const Case cases[] = {
        {"some icons read, some damaged", {.count = 2, .damaged = true}, true},
        {"a whole empty library", {.count = 0}, true},
        {"nothing could be read", {.count = 0, .damaged = true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        LibraryDocument document(stubReader(c.stub));
        // The file is already in the list before it is opened, so the last case shows that it is
        // taken out and not merely left unadded.
        document.setRecent({"/x/a.icl", "/x/d.icl"});
        openAndWait(document, "/x/d.icl");
        EXPECT_EQ(document.path(), "/x/d.icl");
        EXPECT_EQ(document.recent(), c.listed ? (QStringList{"/x/a.icl", "/x/d.icl"}) : QStringList{"/x/a.icl"});
        EXPECT_EQ(document.history(), QStringList{"/x/d.icl"}) << "Back and Forward still pass through it";
    }
}

TEST(LibraryDocument, AFailedReadIsReportedOnceAndKeepsTheDocument)
{
    LibraryDocument document(stubReader());
    openAndWait(document, "/x/a.icl");
    // Puts the failing file in the recent list by hand, since a failed open would not add it;
    // without this its removal could not be seen.
    document.setRecent({"/x/a.icl", "/x/b.bad"});
    Told told(document);
    openAndWait(document, "/x/b.bad");
    // A failure also ends the loading state first, and no "opened" line follows.
    EXPECT_EQ(told.lines, (std::vector<QString>{"loading", "loaded", "failed Cannot open this file [b.bad]"}));
    EXPECT_EQ(document.path(), "/x/a.icl");
    EXPECT_EQ(document.icons().Count(), 3);
    EXPECT_EQ(document.recent(), QStringList{"/x/a.icl"}) << "the file that failed leaves the recent list";
    EXPECT_EQ(document.history(), QStringList{"/x/a.icl"});
}

TEST(LibraryDocument, ALegacyLibraryCountsAsSettledOnceTheNextOpenBegins)
{
    LibraryDocument document(stubReader({.legacy = true}));
    openAndWait(document, "/x/old.icl");
    ASSERT_TRUE(document.isLegacy());
    // Calls open() directly instead of openAndWait, because the legacy mark has to be seen to fall
    // when the open begins, before the outcome of the read is known.
    document.open("/x/b.bad", LibraryDocument::OpenSource::Path);
    EXPECT_FALSE(document.isLegacy()) << "its owner rewrote it before this open";
    // Connecting after open() is early enough: the failure is delivered by the event loop, which
    // does not run until the wait below.
    QSignalSpy failed(&document, &LibraryDocument::failed);
    ASSERT_TRUE(failed.wait(test::kEventWaitMs));
    EXPECT_EQ(document.path(), "/x/old.icl");
    EXPECT_FALSE(document.isLegacy()) << "and is not rewritten again";
}

TEST(LibraryDocument, AFailureAfterTheReadFailsTheOpenWithItsMessage)
{
    LibraryDocument document(stubReader());
    openAndWait(document, "/x/a.icl");
    // The stub reads b.icl without trouble, so the exception comes from the step after the read.
    // Its text becomes the message of the failure, and the library opened before has to stay in
    // place.
    document.afterReadForTesting = [](DocumentRead &) { throw std::runtime_error("Out of memory"); };
    Told told(document);
    openAndWait(document, "/x/b.icl");
    EXPECT_EQ(told.lines, (std::vector<QString>{"loading", "loaded", "failed Out of memory"}));
    EXPECT_EQ(document.path(), "/x/a.icl");
    EXPECT_EQ(document.history(), QStringList{"/x/a.icl"});
}

TEST(LibraryDocument, ADroppedReadNeverReachesTheDocument)
{
    LibraryDocument document(stubReader());
    Told told(document);
    document.open("/x/a.icl", LibraryDocument::OpenSource::Path);
    document.cancelOpen();
    EXPECT_FALSE(document.isLoading());
    // With nothing being read, a second cancel must tell nothing; the expected lines hold one
    // "loading" and "loaded" pair for the dropped open of a.icl, and no "opened a.icl".
    document.cancelOpen();
    openAndWait(document, "/x/b.icl");
    openAndWait(document, "/x/c.icl");
    EXPECT_EQ(told.lines, (std::vector<QString>{"loading", "loaded", "loading", "loaded", "opened b.icl 3 path",
                                                "loading", "loaded", "opened c.icl 3 path"}));
    // The cancelled file must not enter the history either, or Back would lead to a library that
    // was never shown.
    EXPECT_EQ(document.history(), (QStringList{"/x/b.icl", "/x/c.icl"}));
}

// The file a program starts on is read while its window is built. The open that follows takes that read,
// whether it still runs or has ended by then, and tells as any open does, from the event loop; another
// open, a close or a drop forgets it unseen.
TEST(LibraryDocument, AReadAheadIsTakenByTheOpenOfItsFileAndForgottenOtherwise)
{
    struct Case {
        const char *what;
        bool waitForTheRead;
        QString opened;  // empty: the read ahead is dropped instead
        std::vector<QString> told;
    };
    // The first two cases take the read ahead in its two states and must look the same from
    // outside. The third reads a different file, and the last opens nothing.
    const Case cases[] = {
        {"opened while it reads", false, "/x/a.icl", {"loading", "loaded", "opened a.icl 3 path"}},
        {"opened once it has read", true, "/x/a.icl", {"loading", "loaded", "opened a.icl 3 path"}},
        {"another file opened", true, "/x/b.icl", {"loading", "loaded", "opened b.icl 3 path"}},
        {"dropped", true, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The counter and the promise are shared between the test and the reader, which runs on a
        // worker and is kept by the document. A promise cannot be copied, so holding it through a
        // shared pointer also keeps the lambda copyable.
        auto reads = std::make_shared<std::atomic<int>>(0);
        auto readAhead = std::make_shared<std::promise<void>>();
        std::future<void> aheadEnded = readAhead->get_future();
        LibraryDocument document([reads, readAhead, stub = stubReader()](const QString &file) {
            DocumentRead read = stub(file);
            // A promise can be set once, and a second set_value would throw. When another file is
            // opened the reader runs a second time, so just the first read signals.
            if (++*reads == 1)
                readAhead->set_value();
            return read;
        });
        Told told(document);
        document.readAhead("/x/a.icl");
        // A read ahead is silent: it does not count as loading, names no file and emits nothing
        // until an open asks for it.
        EXPECT_FALSE(document.isLoading());
        EXPECT_EQ(document.loadingFile(), QString());
        if (c.waitForTheRead) {
            ASSERT_EQ(aheadEnded.wait_for(std::chrono::milliseconds(test::kEventWaitMs)), std::future_status::ready);
            // Gives the finished read a chance to be delivered to the document before the open, to
            // cover the case where the result is already waiting.
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(told.lines.empty());
        if (c.opened.isEmpty()) {
            document.dropReadAhead();
            EXPECT_FALSE(document.isLoading());
            document.close();
            // No "loaded" line comes before "closed", because the dropped read was never shown as
            // loading. The icon count shows that its result did not slip in.
            EXPECT_EQ(told.lines, std::vector<QString>{"closed"});
            EXPECT_EQ(document.icons().Count(), 0);
            continue;
        }
        QSignalSpy ended(&document, &LibraryDocument::loadingChanged);
        document.open(c.opened, LibraryDocument::OpenSource::Path);
        // Even when the result is ready, open() itself emits just "loading"; the rest follows from
        // the event loop, so callers see one order in both cases.
        EXPECT_EQ(told.lines, std::vector<QString>{"loading"});
        EXPECT_TRUE(document.isLoading());
        EXPECT_EQ(document.loadingFile(), c.opened);
        // wait() sees new emissions only. The count covers a read whose end was told before the
        // wait began: "loading" is the first emission and "loaded" the second.
        ASSERT_TRUE(ended.wait(test::kEventWaitMs) || ended.count() > 1) << "the read did not end";
        EXPECT_EQ(told.lines, c.told);
        EXPECT_EQ(document.path(), c.opened);
        EXPECT_EQ(document.icons().Count(), 3);
        document.dropReadAhead();  // nothing left to drop
        EXPECT_EQ(told.lines, c.told);
        // One read in total shows that the open took the read ahead instead of reading the file
        // again. Opening b.icl needs a second read, since the first was of a.icl.
        EXPECT_EQ(reads->load(), c.opened == "/x/a.icl" ? 1 : 2);
    }
}

TEST(LibraryDocument, SaveWritesTheLibraryAndTheDocumentBecomesIt)
{
    test::ScratchFolder dir;
    LibraryDocument document(stubReader());
    document.add([](TQVIconList &icons) {
        icons.Add(test::solidIcon(Qt::red, "Red"));
        icons.Add(test::solidIcon(Qt::blue, "Blue"));
    });
    ASSERT_TRUE(document.isModified());
    Told told(document);
    // The document has had no path so far; after the save the target becomes its path and enters
    // both lists, just as an opened library does.
    const QString target = q(dir.file("saved.icl"));
    ASSERT_TRUE(document.save(target, "\\Games"));
    // Checked without running the event loop: a save is finished and told by the time save()
    // returns.
    EXPECT_EQ(told.lines, (std::vector<QString>{"saved saved.icl"}));
    EXPECT_EQ(document.path(), target);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.recent(), QStringList{target});
    EXPECT_EQ(document.history(), QStringList{target});

    // Reads the file with the library class itself, so the contents are checked without help from
    // the document. The second argument of save() comes back as the Catalogue.
    TQVIcl reader;
    TQVIconList read;
    int count = 0;
    ASSERT_TRUE(reader.LoadFromFile(target.toStdString(), read, count)) << reader.LastError;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(read.Icon(1)->Name(), "Blue");
    EXPECT_EQ(reader.Catalogue, "\\Games");

    // The saved file reads back as the document's library.
    LibraryDocument reopened([](const QString &file) { return readDocumentFile(file, {}); });
    openAndWait(reopened, target);
    EXPECT_EQ(reopened.path(), target);
    EXPECT_EQ(reopened.icons().Count(), 2);
}

TEST(LibraryDocument, AFailedSaveIsReportedAndChangesNothing)
{
    test::ScratchFolder dir;
    LibraryDocument document(stubReader());
    openAndWait(document, q(dir.file("a.icl")));
    // Marks the document as modified, so that a failed save which cleared the mark would be
    // noticed.
    document.add([](TQVIconList &icons) { icons.Add(test::solidIcon(Qt::red, "Red")); });
    Told told(document);
    // The parent folder does not exist, so the file cannot be created; the check further down
    // shows that the save leaves nothing at the target.
    const QString target = q(dir.file("no such folder/b.icl"));
    EXPECT_FALSE(document.save(target, {}));
    ASSERT_EQ(told.lines.size(), 1u);
    EXPECT_TRUE(told.lines[0].startsWith("failed ")) << told.lines[0].toStdString();
    // With an empty message the line would be "failed ", which trims to the six characters of
    // "failed". A longer result proves that some text came with the failure.
    EXPECT_GT(told.lines[0].trimmed().size(), QStringLiteral("failed").size()) << "the writer's message";
    EXPECT_EQ(document.path(), q(dir.file("a.icl")));
    EXPECT_TRUE(document.isModified());
    EXPECT_FALSE(fs::exists(target.toStdString()));
    EXPECT_EQ(document.history(), QStringList{q(dir.file("a.icl"))});
}

TEST(LibraryDocument, ASaveOverTheDamagedFileForgetsTheDamage)
{
    test::ScratchFolder dir;
    const QString damaged = q(dir.file("d.icl"));
    LibraryDocument document(stubReader({.damaged = true}));
    openAndWait(document, damaged);
    ASSERT_TRUE(document.save(q(dir.file("copy.icl")), {}));
    // The damage belongs to the file that was read, not to the document's current path. Saving to
    // copy.icl moves the path but leaves d.icl as it was; the mark clears when d.icl itself is
    // written.
    EXPECT_EQ(document.damagedFile(), damaged) << "the damaged file itself is still as it was read";
    ASSERT_TRUE(document.save(damaged, {}));
    EXPECT_EQ(document.damagedFile(), "");
}

TEST(LibraryDocument, CloseEmptiesTheDocumentAndKeepsTheLists)
{
    LibraryDocument document(stubReader());
    openAndWait(document, "/x/a.icl");
    document.add([](TQVIconList &icons) { icons.Add(test::solidIcon(Qt::red, "Red")); });
    ASSERT_TRUE(document.isModified());
    document.open("/x/b.icl", LibraryDocument::OpenSource::Path);
    // Created while the read of b.icl is under way, so its "loading" is not recorded. The "loaded"
    // line is therefore the close ending that read, and it must come before "closed".
    Told told(document);
    document.close();
    EXPECT_EQ(told.lines, (std::vector<QString>{"loaded", "closed"})) << "the read that ran is dropped first";
    EXPECT_EQ(document.icons().Count(), 0);
    EXPECT_EQ(document.path(), "");
    EXPECT_EQ(document.name(), "Untitled");
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.isLoading());
    // b.icl is missing from both lists because its open never completed; a.icl stays although the
    // document is now empty.
    EXPECT_EQ(document.recent(), QStringList{"/x/a.icl"});
    EXPECT_EQ(document.history(), QStringList{"/x/a.icl"});
}

TEST(LibraryDocument, AddTellsTheRangeOfTheNewIcons)
{
    LibraryDocument document(stubReader());
    openAndWait(document, "/x/a.icl");
    Told told(document);
    document.add([](TQVIconList &icons) {
        icons.Add(test::solidIcon(Qt::red, "Red"));
        icons.Add(test::solidIcon(Qt::blue, "Blue"));
    });
    // An add that leaves the count as it was must emit nothing, as there is no range of new icons
    // to name.
    document.add([](TQVIconList &) {});
    document.add([](TQVIconList &icons) { icons.Add(test::solidIcon(Qt::green, "Green")); });
    // The stub gives positions 0 to 2, so two new icons take 3 and 4, and the next takes 5. Each
    // call to add() is told once, whatever number of icons it brings.
    EXPECT_EQ(told.lines, (std::vector<QString>{"added 3-4", "added 5-5"})) << "adding nothing tells nothing";
    EXPECT_EQ(document.icons().Count(), 6);
    EXPECT_TRUE(document.isModified());
    EXPECT_EQ(document.path(), "/x/a.icl") << "added icons join the library shown";
}

TEST(LibraryDocument, DuplicatesGoAndTheFirstOfEachStays)
{
    LibraryDocument document(stubReader({.count = 2}));
    openAndWait(document, "/x/a.icl");
    Told told(document);
    EXPECT_EQ(document.removeDuplicates(), 0);
    // The copies share their pictures with Icon 2 and Icon 1 but have other names, so this shows
    // that the name plays no part in the comparison. Black matches neither and stays.
    document.add([](TQVIconList &icons) {
        icons.Add(test::solidIcon(test::kSolidColours[1], "Copy of 2"));
        icons.Add(test::solidIcon(Qt::black, "Black"));
        icons.Add(test::solidIcon(test::kSolidColours[0], "Copy of 1"));
    });
    EXPECT_EQ(document.removeDuplicates(), 2);
    // One "removed" line stands for both icons that went. The earlier call found no duplicates,
    // returned 0 and left no line.
    EXPECT_EQ(told.lines, (std::vector<QString>{"added 2-4", "removed"})) << "removing nothing tells nothing";
    ASSERT_EQ(document.icons().Count(), 3);
    EXPECT_EQ(document.icons().Icon(0)->Name(), "Icon 1");
    EXPECT_EQ(document.icons().Icon(1)->Name(), "Icon 2");
    EXPECT_EQ(document.icons().Icon(2)->Name(), "Black");
    EXPECT_TRUE(document.isModified());
}

// The names of the document's icons, in list order.
std::vector<std::string> names(const TQVIconList &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Icon(i)->Name());
    return out;
}

TEST(LibraryDocument, DeletedIconsAreKeptForUndeleteInTheOrderGiven)
{
    LibraryDocument document(stubReader({.count = 10}));
    openAndWait(document, "/x/a.icl");
    Told told(document);
    // Kept as a pointer to check identity: the same object must go to the undelete list and come
    // back, not a copy of it.
    const TQVIcon *sixth = document.icons().Icon(5);
    // Positions 5 and 2 are Icon 6 and Icon 3. The undelete list holds them in that order, not in
    // list order, and undelete() appends them in the same order.
    EXPECT_EQ(document.deleteIcons({5, 2}, false), 2);
    EXPECT_EQ(names(document.icons()), (std::vector<std::string>{"Icon 1", "Icon 2", "Icon 4", "Icon 5", "Icon 7",
                                                                  "Icon 8", "Icon 9", "Icon 10"}));
    ASSERT_EQ(document.undeleteCount(), 2);
    EXPECT_EQ(document.undeleteList().Icon(0), sixth) << "the icons themselves are kept, in the order given";
    EXPECT_TRUE(document.undeleteList().Icon(1)->Modified());
    EXPECT_TRUE(document.isModified());

    // The deletion has already marked the document as modified; clearing the mark shows that
    // undelete() sets it by itself.
    document.icons().SetModified(false);
    document.undelete();
    EXPECT_EQ(names(document.icons()).back(), "Icon 3");
    EXPECT_EQ(document.icons().Icon(8), sixth) << "undeleted icons come back at the end";
    EXPECT_EQ(document.undeleteCount(), 0);
    EXPECT_TRUE(document.isModified());
    document.undelete();
    // Eight icons are left after the deletion, so the two that return take positions 8 and 9.
    EXPECT_EQ(told.lines, (std::vector<QString>{"removed", "added 8-9"})) << "an empty undelete tells nothing";

    // Each deletion replaces what the one before it kept. Ten icons go to 9, then 8, and
    // undelete() brings back one, giving 9 and not 10.
    EXPECT_EQ(document.deleteIcons({0}, false), 1);
    EXPECT_EQ(document.deleteIcons({0}, false), 1);
    document.undelete();
    EXPECT_EQ(document.icons().Count(), 9) << "only the last deletion comes back";
    // With true as the second argument the icon is removed for good and not kept for undelete().
    EXPECT_EQ(document.deleteIcons({0}, true), 1);
    EXPECT_EQ(document.undeleteCount(), 0) << "a discarding deletion empties the undelete list";
}

TEST(LibraryDocument, ADeletionStopsAtAPositionItCannotTake)
{
    struct Case {
        const char *fault;
        std::vector<int> positions;
        int removed;
    };
    // Icons are taken in the order given until one cannot be; those already taken stay removed.
    // {1, 7, 2} takes 1 and stops at 7, so 2 stays. Positions refer to the list as it was before
    // the call: in {1, 2, 1, 0} the second 1 is already gone, so two icons are removed and 0
    // stays.
    const Case cases[] = {
        {"a position past the list", {1, 7, 2}, 1},
        {"a negative position", {-1, 2}, 0},
        {"a position given twice", {1, 2, 1, 0}, 2},
        {"nothing given", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        LibraryDocument document(stubReader({.count = 4}));
        openAndWait(document, "/x/a.icl");
        Told told(document);
        EXPECT_EQ(document.deleteIcons(c.positions, false), c.removed);
        EXPECT_EQ(document.icons().Count(), 4 - c.removed);
        EXPECT_EQ(document.undeleteCount(), c.removed);
        // One signal covers the whole deletion, and a deletion that removed nothing gives none.
        EXPECT_EQ(told.lines.size(), c.removed > 0 ? 1u : 0u);
    }
}

TEST(LibraryDocument, OpenSaveAndCloseForgetWhatWasDeleted)
{
    test::ScratchFolder dir;
    // Three ways in which the kept icons lose their document. Each runs on a fresh document with
    // one deleted icon, so no step can profit from the one before it.
    const std::function<void(LibraryDocument &)> steps[] = {
        [](LibraryDocument &document) { openAndWait(document, "/x/b.icl"); },
        [&dir](LibraryDocument &document) { ASSERT_TRUE(document.save(q(dir.file("s.icl")), {})); },
        [](LibraryDocument &document) { document.close(); },
    };
    for (const auto &step : steps) {
        LibraryDocument document(stubReader());
        openAndWait(document, "/x/a.icl");
        document.deleteIcons({0}, false);
        ASSERT_EQ(document.undeleteCount(), 1);
        step(document);
        EXPECT_EQ(document.undeleteCount(), 0);
    }
}

TEST(LibraryDocument, EditsOfIconsChangeThemAndTellIt)
{
    LibraryDocument document(stubReader({.count = 3}));
    openAndWait(document, "/x/a.icl");
    // Clears the marks on the icons, so that each Modified() check below proves the edit just
    // made.
    document.icons().SetModified(false);
    Told told(document);

    // What the outside editor gave back: two images, under another name.
    TQVIcon edited;
    // The temporary icon lives just to the end of this statement, so its contents are assigned to
    // a local one that the later calls can use.
    edited.Assign(*test::solidIcon(Qt::blue, "Edited"));
    ASSERT_TRUE(edited.AddImage(test::solidIcon(Qt::black, {})->Image(0)));
    // The images are replaced as a whole: one image becomes two, while the name "Edited" of the
    // source is ignored.
    document.replaceImages(1, edited);
    EXPECT_EQ(document.icons().Icon(1)->Name(), "Icon 2") << "the icon keeps its name";
    EXPECT_EQ(document.icons().Icon(1)->ImageCount(), 2);
    EXPECT_TRUE(document.icons().Icon(1)->Modified());

    document.renameIcon(0, std::string(300, 'n'));
    // A name is cut to 255 characters, so 300 letters keep the first 255; it is neither refused
    // nor left at full length.
    EXPECT_EQ(document.icons().Icon(0)->Name(), std::string(255, 'n'));
    EXPECT_TRUE(document.icons().Icon(0)->Modified());

    // Transparency is the icon's own, at the top-left pixel of every image.
    TQVIcon before, expected;
    // Both copies are taken before the document's icon is changed. One receives the expected
    // change image by image, and the other shows below that the call did change something.
    before.Assign(*document.icons().Icon(1));
    expected.Assign(before);
    for (int image = 0; image < expected.ImageCount(); ++image)
        ASSERT_TRUE(expected.SetTransparentPixel(image, QPoint(0, 0)));
    document.makeTransparent({1});
    EXPECT_TRUE(document.icons().Icon(1)->SameAs(expected));
    EXPECT_FALSE(document.icons().Icon(1)->SameAs(before));

    // Four edits that reach no icon: an empty list, position 7 and position 3 in a list of three,
    // and position -1. They must be ignored without a signal, so the three "changed" lines belong
    // to the three edits above.
    document.makeTransparent({});
    document.makeTransparent({7});
    document.renameIcon(3, "none");
    document.replaceImages(-1, edited);
    EXPECT_EQ(told.lines, (std::vector<QString>{"changed", "changed", "changed"})) << "an edit of no icon tells nothing";
}

// An import reader whose reads end when the test lets them, each giving one icon named after its first
// file; a file named "*.throw" throws.
struct HeldImports {
    // Works as a gate: set once, it lets through all the reads that wait on the shared future,
    // including those that begin later.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ended = 0;
    std::atomic<bool> onOtherThread = true;

    DocumentImporter::Reader reader()
    {
        // Call reader() on the test's own thread, as that is the thread the reads are compared
        // with.
        QThread *ui = QThread::currentThread();
        return [this, ui](const QStringList &files) {
            onOtherThread = onOtherThread && QThread::currentThread() != ui;
            released.wait();
            // Counted before the throw below, so a read that fails is counted as ended too.
            ++ended;
            if (files.first().endsWith(QStringLiteral(".throw")))
                throw std::runtime_error("Out of memory");
            ImportRead read;
            read.files = files;
            read.icons = std::make_unique<TQVIconList>();
            read.icons->Add(test::solidIcon(Qt::red, files.first().section('/', -1).toStdString()));
            read.ok = true;
            return read;
        };
    }
};

TEST(LibraryDocument, ImportsJoinWhenTheirReadsEndInTheOrderAskedFor)
{
    HeldImports held;
    LibraryDocument document(stubReader({.count = 2}), held.reader());
    openAndWait(document, "/x/a.icl");
    Told told(document);
    document.importFiles({"/d/first.ico"});
    document.importFiles({"/d/second.ico"});
    // Had a read run on this thread, it would still wait for the release.
    EXPECT_TRUE(document.isImporting());
    // The reader is still held, so neither import can have joined. importFiles() returned without
    // waiting for its read.
    EXPECT_EQ(document.icons().Count(), 2);
    held.release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !document.isImporting(); }, 120000));
    // One "importing" and one "imports ended" enclose both imports: the state lasts until the last
    // one asked for is done. Within it each import tells its range first and then its count.
    EXPECT_EQ(told.lines, (std::vector<QString>{"importing", "added 2-2", "imported 1", "added 3-3", "imported 1",
                                                "imports ended"}));
    EXPECT_EQ(names(document.icons()), (std::vector<std::string>{"Icon 1", "Icon 2", "first.ico", "second.ico"}));
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(held.onOtherThread) << "imports are read off the user-interface thread";
}

TEST(LibraryDocument, AFailedImportIsReportedAndTheNextStillJoins)
{
    HeldImports held;
    LibraryDocument document(stubReader(), held.reader());
    Told told(document);
    document.importFiles({"/d/bad.throw"});
    document.importFiles({"/d/good.ico"});
    held.release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !document.isImporting(); }, 120000));
    // A failed import gives a "failed" line and no count, and does not end the importing state.
    // The document was empty, so the icon of the next import lands at position 0.
    EXPECT_EQ(told.lines, (std::vector<QString>{"importing", "failed Out of memory", "added 0-0", "imported 1",
                                                "imports ended"}));
}

TEST(LibraryDocument, AnOpenOrACloseDropsTheImportsThatRun)
{
    const std::function<void(LibraryDocument &)> ends[] = {
        [](LibraryDocument &document) { document.close(); },
        [](LibraryDocument &document) { document.open("/x/b.icl", LibraryDocument::OpenSource::Path); },
    };
    for (const auto &end : ends) {
        HeldImports held;
        LibraryDocument document(stubReader({.count = 2}), held.reader());
        openAndWait(document, "/x/a.icl");
        document.importFiles({"/d/first.ico"});
        // The first import is held in its reader while this one waits its turn; dropping has to
        // deal with both states.
        document.importFiles({"/d/second.ico"});
        Told told(document);
        end(document);
        EXPECT_FALSE(document.isImporting());
        held.release.set_value();
        // The dropped read still runs to its end once released, so it is waited for, together with
        // the read of b.icl in the open case. Otherwise the checks below could come too early.
        ASSERT_TRUE(waitUntil([&] { return held.ended == 1 && !document.isLoading(); }, 120000));
        waitUntil([] { return false; }, 50); // a dropped import, had it joined, would be here by now
        // The imports are ended before anything else is told, so "closed" or "loading" can come no
        // earlier than the second line.
        EXPECT_EQ(told.lines.at(0), "imports ended");
        for (const QString &line : told.lines)
            EXPECT_FALSE(line.startsWith("added") || line.startsWith("imported")) << line.toStdString();
        EXPECT_EQ(held.ended, 1) << "the import waiting behind the dropped one never began";
    }
}

TEST(LibraryDocument, ImportAddsAFilesIconsAndSkipsAnUnreadableOneSilently)
{
    test::ScratchFolder dir;
    // The importers are registered once for the whole process, so they are set up here just when
    // no earlier test has done it, and before the first import needs them.
    if (IconIO().ImporterCount() == 0)
        IconIO().Init({});
    const std::string ico = dir.file("red.ico");
    ASSERT_TRUE(test::solidIcon(Qt::red, "Red")->SaveToIco(ico));
    test::writeFile(dir.file("x.ico"), "not an icon");
    LibraryDocument document(stubReader());
    Told told(document);
    document.importFiles({q(ico)});
    document.importFiles({q(dir.file("x.ico"))});
    // An unreadable file does not stop the others in the same call: x.ico is skipped and the icon
    // of red.ico joins, which gives a count of 1.
    document.importFiles({q(dir.file("x.ico")), q(ico)});
    ASSERT_TRUE(waitUntil([&] { return !document.isImporting(); }, 120000));
    // The call with x.ico alone tells "imported 0", with neither an "added" nor a "failed" line.
    EXPECT_EQ(told.lines, (std::vector<QString>{"importing", "added 0-0", "imported 1", "imported 0", "added 1-1",
                                                "imported 1", "imports ended"}));
    // The icon was saved as "Red" but arrives as "red": an imported icon is named after its file,
    // without the suffix.
    EXPECT_EQ(names(document.icons()), (std::vector<std::string>{"red", "red"}));
    EXPECT_TRUE(document.isModified());
}

TEST(LibraryDocument, RecentKeepsTheLastFourAndHistoryEveryLibrary)
{
    LibraryDocument document(stubReader());
    const QStringList files = {"/x/1.icl", "/x/2.icl", "/x/3.icl", "/x/4.icl", "/x/5.icl"};
    for (const QString &file : files)
        openAndWait(document, file);
    // The fifth library pushes out the oldest, /x/1.icl, while the history below keeps all five in
    // the order they were opened.
    EXPECT_EQ(document.recent(), (QStringList{"/x/2.icl", "/x/3.icl", "/x/4.icl", "/x/5.icl"}));
    EXPECT_EQ(document.history(), files);
    EXPECT_EQ(document.historyTargets().back, "/x/4.icl");
    // The current library is the last in the history, so there is nothing to go forward to, and an
    // empty string says so.
    EXPECT_EQ(document.historyTargets().forward, "");
    openAndWait(document, "/x/2.icl");
    EXPECT_EQ(document.history(), files) << "a listed library keeps its place";
    // Opening a library that is already in the history moves the current place to it without
    // adding or reordering. The targets are its neighbours there, 1 and 3, and not the library
    // shown before.
    EXPECT_EQ(document.historyTargets().back, "/x/1.icl");
    EXPECT_EQ(document.historyTargets().forward, "/x/3.icl");
}

TEST(LibraryDocument, ARenamedLibraryIsFollowedEverywhere)
{
    LibraryDocument document(stubReader());
    openAndWait(document, "/x/a.icl");
    openAndWait(document, "/x/b.icl");
    // The new name is tidied before it is stored: "/x/./c.icl" becomes "/x/c.icl", so one file
    // does not appear under two spellings. Neither file exists here, so the call updates the
    // document's records without needing anything on disk.
    document.renameFile("/x/b.icl", "/x/./c.icl");
    EXPECT_EQ(document.path(), "/x/c.icl");
    EXPECT_EQ(document.recent(), (QStringList{"/x/a.icl", "/x/c.icl"}));
    EXPECT_EQ(document.history(), (QStringList{"/x/a.icl", "/x/c.icl"}));
    // a.icl is not the current library, so the path stays, but its entry in the history is renamed
    // in place and keeps its position.
    document.renameFile("/x/a.icl", "/x/z.icl");
    EXPECT_EQ(document.path(), "/x/c.icl") << "another library's rename leaves the document";
    EXPECT_EQ(document.history(), (QStringList{"/x/z.icl", "/x/c.icl"}));
}

} // namespace
} // namespace zelicon::librarian
