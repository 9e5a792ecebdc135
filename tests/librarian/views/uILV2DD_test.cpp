// The drag-out data without a display: which events run at which requests, and the list a receiver reads.

#include "librarian/views/uILV2DD.h"

#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <memory>
#include <vector>

namespace zelicon::librarian {
namespace {

using namespace std::chrono_literals;

// Plays the receiver of a drag by asking a TKyDataObject for its text/uri-list data, then checks
// both the returned bytes and the order of events this caused. recordingData wires two signals and
// one callback to a single vector of Call, so one log shows what ran, with which files and in what
// order. The tests expect naming and copying during the first request, but removal only after the
// data object is gone, once the event loop runs. The log must therefore outlive the object and
// stay in place while events are still processed.
struct Call {
    std::string event;
    QStringList files;
    bool operator==(const Call &) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it to print the events of a failed
// comparison as text instead of raw bytes.
void PrintTo(const Call &call, std::ostream *out) { *out << call.event << " " << call.files.join(",").toStdString(); }

// A data object whose events record themselves; the generator names `names`.
std::unique_ptr<TKyDataObject> recordingData(QObject *creator, std::vector<Call> &calls, QStringList names,
                                             std::chrono::milliseconds grace = 0ms)
{
    auto data = std::make_unique<TKyDataObject>(creator, grace);
    QObject::connect(data.get(), &TKyDataObject::generateTemplateFileNames, [&calls, names](QStringList &files) {
        // The list is logged before the names go in, so the record shows what the generator was
        // handed: the cases expect an empty list.
        calls.push_back({"generate", files});
        files << names;
    });
    QObject::connect(data.get(), &TKyDataObject::copyTemplateFiles,
                     [&calls](const QStringList &files) { calls.push_back({"copy", files}); });
    // Removal is a callback member, not a signal, and the tests expect it to run after the object
    // itself was destroyed.
    data->OnDeleteTemplateFiles = [&calls](const QStringList &files) { calls.push_back({"delete", files}); };
    return data;
}

TEST(DragOutData, RequestSequences)
{
    const QStringList two{"/tmp/a.ico", "/tmp/b.ico"};
    // Each address ends in a line break, the last one included, so two files give two CR LF pairs.
    const QByteArray twoBlock = "file:///tmp/a.ico\r\nfile:///tmp/b.ico\r\n";
    struct Case {
        const char *fault;
        QStringList names;
        int requests;
        std::vector<Call> expected;
        QByteArray block;
    };
    const Case cases[] = {
        {"request then free: named, written at once, removed after", two, 1,
         {{"generate", {}}, {"copy", two}, {"delete", two}}, twoBlock},
        {"two requests: named and written only once", two, 2,
         {{"generate", {}}, {"copy", two}, {"delete", two}}, twoBlock},
        {"free with no request: removal of nothing", two, 0, {{"delete", {}}}, {}},
        {"no names: an empty list", {}, 1, {{"generate", {}}, {"copy", {}}, {"delete", {}}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        QObject creator;
        std::vector<Call> calls;
        auto data = recordingData(&creator, calls, c.names);
        EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});
        EXPECT_FALSE(data->FilesWritten());
        for (int i = 0; i < c.requests; ++i)
            EXPECT_EQ(data->data("text/uri-list"), c.block);
        EXPECT_EQ(data->FilesWritten(), c.requests > 0);
        EXPECT_EQ(data->FileBlock(), c.block);
        EXPECT_EQ(data->FileNames(), c.requests > 0 ? c.names : QStringList());
        // Destroying the object is what leads to removal. The creator is declared earlier and
        // still alive here, which the removal needs.
        data.reset();
        // The wait looks at the number of events only; the next line then compares their kind,
        // files and order.
        EXPECT_TRUE(test::waitUntil([&] { return calls.size() == c.expected.size(); }));
        EXPECT_EQ(calls, c.expected);
    }
}

TEST(DragOutData, WithNothingConnectedTheListIsEmpty)
{
    QObject creator;
    TKyDataObject data(&creator, 0ms);
    EXPECT_TRUE(data.data("text/uri-list").isEmpty());
    // A request that yields no names still counts as written.
    EXPECT_TRUE(data.FilesWritten());
    EXPECT_TRUE(data.FileNames().isEmpty());
}

TEST(DragOutData, OtherFormatsNameNoFiles)
{
    QObject creator;
    std::vector<Call> calls;
    auto data = recordingData(&creator, calls, {"/tmp/a.ico"});
    EXPECT_FALSE(data->hasImage());
    EXPECT_TRUE(data->data("image/png").isEmpty());
    EXPECT_TRUE(data->data("application/x-qt-image").isEmpty());
    // Asking for an image must not trigger the generator, or files would be created for a receiver
    // that never wanted them.
    EXPECT_TRUE(calls.empty());
}

TEST(DragOutData, FilesStayForTheGracePeriodAndStayWhenTheCreatorGoesFirst)
{
    std::vector<Call> calls;
    {
        QObject creator;
        // The returned pointer is a temporary, so the data object dies at the end of this
        // statement and its 300 ms start here.
        recordingData(&creator, calls, {"/tmp/a.ico"}, 300ms)->data("text/uri-list");
        ASSERT_EQ(calls.size(), 2u);
        // A removal queued without a delay would run in this pass, so the log must still hold just
        // the naming and the copying.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls.size(), 2u) << "removed before the grace period";
        EXPECT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));
    }
    calls.clear();
    auto creator = std::make_unique<QObject>();
    recordingData(creator.get(), calls, {"/tmp/a.ico"}, 100ms)->data("text/uri-list");
    creator.reset();
    // The log was cleared, so naming and copying make two entries and a third would be the
    // removal. The wait is expected to time out.
    EXPECT_FALSE(test::waitUntil([&] { return calls.size() == 3; }, 500)) << "removed without its creator";
}

TEST(DragOutData, ReceiverReadsTheSameLocalFiles)
{
    // Each name breaks a careless encoding: # and ? would cut the path short, a bare % is no valid
    // escape, and %41 would come back as A.
    const QStringList names{"/tmp/drag out/two  blanks.ico", "/tmp/x#1.ico", "/tmp/100%.ico", "/tmp/%41.ico",
                            "/tmp/Ünïcödé/图标.ico", "/tmp/a?b&c=d.ico"};
    QObject creator;
    std::vector<Call> calls;
    auto data = recordingData(&creator, calls, names);
    const QByteArray list = data->data("text/uri-list");
    EXPECT_EQ(list.count("\r\n"), names.size());
    // Where char is signed, the bytes of non-ASCII letters are negative and fail as well, so such
    // letters must arrive percent-encoded.
    for (const char c : list)
        EXPECT_TRUE(c > 0x20 || c == '\r' || c == '\n') << "raw byte " << int(c) << " in the list";

    // Qt's own parser plays the receiver here, so the encoding is not checked against itself.
    QMimeData received;
    received.setData("text/uri-list", list);
    QStringList files;
    for (const QUrl &url : received.urls())
        files << url.toLocalFile();
    EXPECT_EQ(files, names);
}

} // namespace
} // namespace zelicon::librarian
