// Reading the main window's documents on a worker: what one read gives, which read reaches the window
// when several were started, and that the loader outlives no read it started.

#include "librarian/document/DocumentLoader.h"

#include "MainWindowLibraries.h"
#include "TestSupport.h"
#include "WidgetTest.h"

#include <QThread>

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace zelicon::librarian {
namespace {

// Feeds DocumentLoader readers that the tests control and watches its loaded signal. A held reader
// blocks on a promise, so a test can start, replace or cancel reads while they are certain to be
// running, and then let them end. Results come back through the event loop, which is why the tests
// wait with waitUntil instead of looking straight after start. The first test calls
// readDocumentFile directly, with real files and no loader.
QString q(const std::string &text) { return QString::fromStdString(text); }

TEST(DocumentRead, ReadsWhatTheWindowOpensAndNamesWhatItCannot)
{
    test::ScratchFolder dir;
    test::writeSolidLibrary(dir.file("a.icl"), 3);
    test::writeFile(dir.file("x.icl"), "not a library");
    test::writeFile(dir.file("x.txt"), "no icons here");
    struct Case {
        const char *fault;
        std::string file;
        bool ok;
        int icons;
        QString error;
    };
    const Case cases[] = {
        {"a library reads whole", "a.icl", true, 3, ""},
        {"random bytes named .icl fail with the file's name", "x.icl", false, 0, "Cannot open this file [x.icl]"},
        {"a file no importer takes fails the same way", "x.txt", false, 0, "Cannot open this file [x.txt]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const DocumentRead read = readDocumentFile(q(dir.file(c.file)), {});
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.count, c.icons);
        // A failed read may carry no icon list at all, so the pointer is tested before its icons
        // are counted.
        EXPECT_EQ(read.icons ? read.icons->Count() : 0, c.icons);
        EXPECT_FALSE(read.legacy);
        EXPECT_FALSE(read.damaged);
        EXPECT_EQ(read.file, q(dir.file(c.file)));
    }
}

// A reader whose reads end when the test lets them; each read tells the thread it ran on.
struct HeldReader {
    // Set once per test; a shared future lets several reads wait on the same release. It must
    // stand before released, whose initialiser takes the future from it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ended = 0;
    std::atomic<bool> onOtherThread = true;

    DocumentLoader::Reader reader()
    {
        // Taken when reader() is called, so call it on the test's own thread; the reads compare
        // their thread with this one.
        QThread *ui = QThread::currentThread();
        return [this, ui](const QString &file) {
            onOtherThread = onOtherThread && QThread::currentThread() != ui;
            released.wait();
            DocumentRead read;
            read.file = file;
            read.ok = true;
            // Counted before the reader returns, so a full count does not yet mean that the loader
            // has dealt with the result.
            ++ended;
            return read;
        };
    }
};

TEST(DocumentLoader, OnlyTheReadStartedLastReachesTheWindow)
{
    HeldReader held;
    DocumentLoader loader(held.reader());
    std::vector<QString> told;
    QObject::connect(&loader, &DocumentLoader::loaded, [&](DocumentRead &read) { told.push_back(read.file); });
    loader.start("/first.icl");
    // Both reads are still held here, so the first cannot have finished before the second replaces
    // it.
    loader.start("/second.icl");
    EXPECT_TRUE(loader.isLoading());
    EXPECT_EQ(loader.file(), "/second.icl");
    held.release.set_value();
    // Waits for both reads, not just for the one told, or the first could still be running when
    // the result is checked.
    ASSERT_TRUE(test::waitUntil([&] { return !told.empty() && held.ended == 2; }, 120000));
    test::waitUntil([] { return false; }, 50); // the first read's end, had it been told, would be here by now
    EXPECT_EQ(told, std::vector<QString>{"/second.icl"});
    EXPECT_FALSE(loader.isLoading());
    EXPECT_EQ(loader.file(), "");
    EXPECT_TRUE(held.onOtherThread) << "reads run off the user-interface thread";
}

TEST(DocumentLoader, CancelledReadIsNotTold)
{
    HeldReader held;
    DocumentLoader loader(held.reader());
    bool told = false;
    QObject::connect(&loader, &DocumentLoader::loaded, [&](DocumentRead &) { told = true; });
    loader.start("/a.icl");
    loader.cancel();
    EXPECT_FALSE(loader.isLoading());
    held.release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return held.ended == 1; }, 120000));
    test::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(told);
}

TEST(DocumentLoader, AReaderThatThrowsGivesAFailedReadWithItsText)
{
    DocumentLoader loader([](const QString &) -> DocumentRead { throw std::runtime_error("Out of memory"); });
    std::optional<DocumentRead> told;
    // The signal hands over a mutable reference, so the listener can move the result out and keep
    // it.
    QObject::connect(&loader, &DocumentLoader::loaded, [&](DocumentRead &read) { told = std::move(read); });
    loader.start("/a.icl");
    ASSERT_TRUE(test::waitUntil([&] { return told.has_value(); }));
    EXPECT_FALSE(told->ok);
    EXPECT_EQ(told->error, "Out of memory");
    EXPECT_EQ(told->file, "/a.icl");
    EXPECT_EQ(told->icons, nullptr);
}

TEST(DocumentLoader, DestroyedLoaderWaitsForTheReadStillRunning)
{
    HeldReader held;
    // Held by pointer so that the test picks the moment of destruction.
    auto loader = std::make_unique<DocumentLoader>(held.reader());
    QObject::connect(loader.get(), &DocumentLoader::loaded,
                     [](DocumentRead &) { ADD_FAILURE() << "a destroyed loader tells nobody"; });
    loader->start("/a.icl");
    // Let the read end from another thread while the loader is being destroyed.
    std::thread releaser([&held] {
        // The delay gives reset() time to begin while the read is still blocked. If the destructor
        // did not wait, ended would still be 0 right after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held.release.set_value();
    });
    loader.reset();
    EXPECT_EQ(held.ended, 1) << "the read ended before its loader went";
    // The thread uses held by reference, so it must be joined before held goes out of scope.
    releaser.join();
    test::waitUntil([] { return false; }, 50);
}

} // namespace
} // namespace zelicon::librarian
