// Background downloads: against the local peer for real transfers and faults, and with a scripted web client
// for the exact rules of progress reports and outcomes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../HttpPeerTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "res/download/DownloadClient.h"
#include "res/download/ThreadDownloadFile.h"

using namespace hearth;
using namespace hearth::testing::http;
using host::MessageCenter;
using res::DownloadClient;
using res::ThreadDownloadFile;
namespace fs = std::filesystem;

namespace {

// Adapts a plain function to the callable type that scripts hand over. The function's result is
// void, so the adapter returns an empty value list, which a script would see as no results.
core::CallableRef fn(std::function<void(const core::Values&)> f) {
    return std::make_shared<core::NativeCallable>([f = std::move(f)](const core::Values& v) {
        f(v);
        return core::Values{};
    });
}

// What the two script callbacks of one download saw.
struct Seen {
    // Holds the first argument of each progress call, in delivery order, so tests can check both
    // the values and their sequence.
    std::vector<int> percentages;
    std::vector<std::thread::id> progressThreads;
    // A strong reference made from the weak one in the completion argument. It stays null if the
    // object was already gone at delivery, and otherwise keeps the download alive for later
    // checks.
    std::shared_ptr<ThreadDownloadFile> completed;
    std::thread::id completeThread;
    int completions = 0;

    // The callable captures this object by address, so a Seen must stay in place and outlive the
    // delivery of its messages. That is why tests declare it before the download.
    core::CallableRef onProgress() {
        return fn([this](const core::Values& v) {
            percentages.push_back(static_cast<int>(v.at(0).asInt64()));
            progressThreads.push_back(std::this_thread::get_id());
        });
    }
    core::CallableRef onComplete() {
        return fn([this](const core::Values& v) {
            // Counted rather than flagged, so that a second delivery shows: the waits and checks
            // below ask for exactly 1.
            ++completions;
            completeThread = std::this_thread::get_id();
            completed = std::dynamic_pointer_cast<ThreadDownloadFile>(v.at(0).objectRef().lock());
        });
    }
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageCenter::resetForTests();
        // The transport settings are global, so each test starts from the defaults and sets its
        // own values before it constructs a download.
        res::HttpTransport::configure(res::HttpTransportSettings{});
    }
    void TearDown() override {
        DownloadClient::cancelAllAndWait(std::chrono::seconds(5));
        MessageCenter::DealMessage();
        MessageCenter::resetForTests();
        // Puts the defaults back, or the short time-outs and small limits of one test would apply
        // to whatever runs next in this process.
        res::HttpTransport::configure(res::HttpTransportSettings{});
    }
    // Runs frames until the download's completion was delivered to scripts.
    static void finish(const ThreadDownloadFile& d, const Seen& seen) {
        // Both conditions are needed: isComplete() already holds once the worker has ended, while
        // the completion count rises only when the main thread drains the message center. A failed
        // ASSERT leaves just this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(runFramesUntil([&] { return d.isComplete() && seen.completions == 1; })) << "download did not end";
    }

    // gtest builds a new fixture object for each test, so files written by one test are not found
    // through this member in another.
    TempFolder dir_;
};

// Adds the local HTTP peer for tests with real transfers. The scripted tests use DownloadTest
// directly and so start no peer. TearDown runs before the members are destroyed, so running
// transfers are cancelled while the peer still exists.
class ThreadDownloadFileTest : public DownloadTest {
protected:
    HttpTransportPeer peer_;
};

} // namespace

TEST_F(ThreadDownloadFileTest, DownloadsIntoANewFolderWithProgressAndCompletionOnTheMainThread) {
    // Neither "bundles" nor "sub" exists yet, so the download has to create the whole parent path
    // before it can write its file.
    const std::string path = dir_ / "bundles/sub/lua.bundle";
    constexpr std::size_t size = 3 << 20;
    Seen seen;
    auto d = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=" + std::to_string(size) + "&seed=3"), path,
                                                  seen.onProgress(), seen.onComplete());
    EXPECT_EQ(d->url(), peer_.url("/bytes?size=" + std::to_string(size) + "&seed=3"));
    EXPECT_EQ(d->path(), path);
    finish(*d, seen);

    EXPECT_EQ(d->error(), std::nullopt);
    EXPECT_EQ(readFile(path), pattern(size, 3));
    EXPECT_FALSE(fs::exists(path + ThreadDownloadFile::ext)); // renamed, not copied
    EXPECT_EQ(d->progress(), 100);
    EXPECT_EQ(d->fileSize(), static_cast<std::int64_t>(size));
    EXPECT_EQ(d->bytesReceived(), static_cast<std::int64_t>(size));
    ASSERT_FALSE(seen.percentages.empty());
    EXPECT_EQ(seen.percentages.back(), 100);
    // Sorted order together with no equal neighbours means the percentages rise strictly: 10, 20,
    // 20 would pass the first check and fail the second.
    EXPECT_TRUE(std::is_sorted(seen.percentages.begin(), seen.percentages.end()));
    EXPECT_EQ(std::adjacent_find(seen.percentages.begin(), seen.percentages.end()), seen.percentages.end());
    for (auto id : seen.progressThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(seen.completeThread, std::this_thread::get_id());
    // Compares pointers, not contents: the completion must hand scripts the very object they
    // constructed, not a copy or a second wrapper.
    EXPECT_EQ(seen.completed, d); // the scripts' own object
}

TEST_F(ThreadDownloadFileTest, ASuccessfulDownloadReplacesAnOlderFile) {
    const std::string path = dir_ / "config.csv";
    // The old content is deliberately longer than the 40 new bytes. If the download wrote over it
    // in place without cutting it, the tail would remain and the comparison would fail.
    writeFile(path, "the old table, longer than the new one............................................");
    Seen seen;
    auto d = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=40&seed=9"), path, nullptr, seen.onComplete());
    finish(*d, seen);
    EXPECT_EQ(seen.completed->error(), std::nullopt);
    EXPECT_EQ(readFile(path), pattern(40, 9));
}

// Runs one kind of failure after another against the same target path. Each must report its cause
// and leave the earlier file unchanged, which works because the bytes go to a temporary name until
// the transfer has succeeded.
TEST_F(ThreadDownloadFileTest, AFailedTransferLeavesTheEarlierFileByteIdenticalAndSaysWhy) {
    res::HttpTransportSettings settings;
    // One second keeps the "hold" case short, and it is the source of the "1000 ms" in that case's
    // expected text. The setting must be in place before the downloads are constructed.
    settings.downloadStallTimeout = std::chrono::seconds(1);
    res::HttpTransport::configure(settings);
    constexpr int size = 200000;
    // Differs from the served file in both length and seed, so even a partial overwrite would show
    // in the comparison.
    const std::string earlier = pattern(150000, 7);
    struct Case {
        std::string path;
        std::string says;
    };
    // The peer announces the full size but sends only "send" bytes. The expected text counts the
    // rest: 200000 - 1 = 199999, and with send = 199999 just 1 byte is left.
    const std::string cut = "/cut?size=" + std::to_string(size) + "&send=";
    const Case cases[] = {
        {cut + "0", "transfer closed with 200000 bytes remaining"},
        {cut + "1", "transfer closed with 199999 bytes remaining"},
        {cut + std::to_string(size / 2), "transfer closed with 100000 bytes remaining"},
        {cut + std::to_string(size - 1), "transfer closed with 1 bytes remaining"},
        {cut + "5000&hold=6", "the transfer stalled: nothing arrived for 1000 ms"},
        {"/close", "Empty reply from server"},
        {"/status/404?reason=Not%20Found&body=missing", "The requested URL returned error: 404"},
        {"/redirect/to?url=file:///etc/hostname", "only http and https"},
        {"/nothttp", "the server's answer is malformed, not HTTP"},
        {"/redirect/loop", "Maximum (5) redirects followed"},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ / "game.bundle";
        // Written again for each case, so that damage done by one case cannot hide or cause a
        // failure in the next.
        writeFile(path, earlier);
        Seen seen;
        auto d = std::make_shared<ThreadDownloadFile>(peer_.url(c.path), path, seen.onProgress(), seen.onComplete());
        finish(*d, seen);
        ASSERT_TRUE(d->error().has_value()) << c.path;
        // Looks for a part of the message only, since the text may carry further details around
        // it.
        EXPECT_NE(d->error()->find(c.says), std::string::npos) << c.path << ": " << *d->error();
        EXPECT_EQ(readFile(path), earlier) << c.path;
    }
}

TEST_F(ThreadDownloadFileTest, AFileOverTheSizeLimitFailsAndItsBytesDoNotStay) {
    res::HttpTransportSettings settings;
    // 1 << 20 is 1048576 bytes, the number that appears in the expected error text below.
    settings.downloadMaxBytes = 1 << 20;
    res::HttpTransport::configure(settings);
    const std::string earlier = pattern(5000, 2);
    // The first, second and last answers carry no usable length, so the limit can be noticed only
    // by counting what arrives. The third announces 1048577 bytes, a single byte over the limit.
    for (const char* kind : {"/endless?seed=1", "/endless?seed=1&chunked=1", "/bytes?size=1048577", "/nolength?size=3000000"}) {
        const std::string path = dir_ / "huge.bundle";
        writeFile(path, earlier);
        Seen seen;
        auto d = std::make_shared<ThreadDownloadFile>(peer_.url(kind), path, seen.onProgress(), seen.onComplete());
        finish(*d, seen);
        EXPECT_EQ(d->error(), "the file is larger than the download limit of 1048576 bytes") << kind;
        EXPECT_EQ(readFile(path), earlier) << kind;
        // Exceeding the limit also removes the temporary file. Other failures leave it behind, as
        // the tests for a missing length and for each outcome show.
        EXPECT_FALSE(fs::exists(path + ThreadDownloadFile::ext)) << kind;
    }
    // Exactly the limit is still fine.
    const std::string path = dir_ / "fits.bundle";
    Seen seen;
    auto d = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=1048576&seed=5"), path, nullptr, seen.onComplete());
    finish(*d, seen);
    EXPECT_EQ(d->error(), std::nullopt);
    EXPECT_TRUE(readFile(path) == pattern(1 << 20, 5)); // not printed: a megabyte
}

// The rate check covers what the stall time-out cannot: a peer that keeps sending a little. One
// case must be ended by the check, the other must survive it.
TEST_F(ThreadDownloadFileTest, ATransferUnderTheMinimumRateEndsWithinAWindow) {
    res::HttpTransportSettings settings;
    // The first case sends 1 byte every 0.2 s, about 5 bytes a second and far under 1024. The
    // second sends 8000 bytes every 0.5 s, about 16000 a second, and its 40000 bytes take five
    // chunks and so about two windows.
    settings.downloadMinRate = 1024;
    settings.downloadRateWindow = std::chrono::seconds(1);
    res::HttpTransport::configure(settings); // the stall time-out stays at 30 s: the trickle never goes silent
    const std::string earlier = pattern(5000, 2);
    struct Case {
        const char* path;
        const char* error; // null: the download succeeds
    };
    const Case cases[] = {
        // A byte every 0.2 s, for as long as the peer is let (30 s): only the rate check ends it.
        {"/trickle?size=100000&chunk=1&every=0.2", "the transfer is too slow: "},
        // Slow but over the minimum in every window, for several windows.
        {"/trickle?size=40000&chunk=8000&every=0.5", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ / "slow.bundle";
        writeFile(path, earlier);
        Seen seen;
        auto d = std::make_shared<ThreadDownloadFile>(peer_.url(c.path), path, seen.onProgress(), seen.onComplete());
        finish(*d, seen);
        if (!c.error) {
            EXPECT_EQ(d->error(), std::nullopt) << c.path;
            // The request names no seed, and the expected content is the pattern for seed 0.
            EXPECT_EQ(readFile(path), pattern(40000, 0)) << c.path;
            continue;
        }
        ASSERT_TRUE(d->error().has_value()) << c.path;
        // rfind with position 0 can match only at the very start, so this checks that the message
        // begins with the expected text.
        EXPECT_EQ(d->error()->rfind(c.error, 0), 0u) << *d->error();
        EXPECT_NE(d->error()->find("under the minimum of 1024 bytes a second"), std::string::npos) << *d->error();
        EXPECT_EQ(readFile(path), earlier) << c.path;
    }
}

TEST_F(ThreadDownloadFileTest, ATlsPeerMustPassVerification) {
    TempFolder keys;
    // The certificate must name the address the client connects to, because verification compares
    // the host as well as the signature.
    ASSERT_TRUE(makeCertificate(keys.path(), "IP:127.0.0.1"));
    HttpTransportPeer tls(HttpTransportPeer::Options::withTls(keys / "cert.pem", keys / "key.pem"));
    // The same server and file are tried twice. Without the certificate in the settings the
    // transfer must fail, and with it the transfer must succeed, so the first failure can come
    // only from the missing trust.
    for (bool trusted : {false, true}) {
        res::HttpTransportSettings settings;
        // The generated certificate serves as its own authority: naming it as the CA file is
        // enough for verification to pass.
        if (trusted) settings.caFile = keys / "cert.pem";
        res::HttpTransport::configure(settings);
        const std::string path = dir_ / "secure.bin";
        writeFile(path, "earlier");
        Seen seen;
        auto d = std::make_shared<ThreadDownloadFile>(tls.tlsUrl("/bytes?size=5000&seed=8"), path, nullptr, seen.onComplete());
        finish(*d, seen);
        if (trusted) {
            EXPECT_EQ(d->error(), std::nullopt);
            EXPECT_EQ(readFile(path), pattern(5000, 8));
        } else {
            ASSERT_TRUE(d->error().has_value());
            EXPECT_NE(d->error()->find("SSL certificate problem"), std::string::npos) << *d->error();
            EXPECT_EQ(readFile(path), "earlier");
        }
    }
}

TEST_F(ThreadDownloadFileTest, AnAnswerWithoutALengthNeverMovesThePercentageAndIsRefused) {
    for (const char* kind : {"/nolength", "/chunked"}) {
        // kind + 1 skips the leading slash, so "/nolength" gives the file name "nolength.bin" and
        // the two cases do not share a file.
        const std::string path = dir_ / (std::string(kind + 1) + ".bin");
        Seen seen;
        auto d = std::make_shared<ThreadDownloadFile>(peer_.url(std::string(kind) + "?size=70000&seed=1"), path,
                                                      seen.onProgress(), seen.onComplete());
        finish(*d, seen);
        // With no length known the percentage stays at 0 and the counters keep their starting
        // values. These are 0 received and a size of -1, which differ, so the file is refused
        // although all 70000 bytes arrived.
        EXPECT_EQ(d->error(), "bytesReceived != fileSize") << kind;
        EXPECT_TRUE(seen.percentages.empty()) << kind;
        EXPECT_EQ(d->fileSize(), -1);
        EXPECT_EQ(d->bytesReceived(), 0);
        EXPECT_FALSE(fs::exists(path)) << kind;
        // The temporary file stays, holding what arrived.
        EXPECT_EQ(readFile(path + ThreadDownloadFile::ext), pattern(70000, 1)) << kind;
    }
}

TEST_F(ThreadDownloadFileTest, ALeftoverTemporaryFileIsOverwrittenByTheNextDownload) {
    const std::string path = dir_ / "avatar.png";
    // The leftover has 50000 bytes and the new file 1000, so a temporary file that was reopened
    // without being emptied would give a result that is too long.
    writeFile(path + ThreadDownloadFile::ext, std::string(50000, 'x')); // from an earlier failed transfer
    Seen seen;
    auto d = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=1000&seed=4"), path, nullptr, seen.onComplete());
    finish(*d, seen);
    EXPECT_EQ(d->error(), std::nullopt);
    EXPECT_EQ(readFile(path), pattern(1000, 4));
}

// Both downloads derive the same temporary name from the shared path, so they must not write at
// the same time. Either may finish last, and both must report success.
TEST_F(ThreadDownloadFileTest, TwoDownloadsToOnePathNeverMixTheirBytes) {
    const std::string path = dir_ / "shared.bin";
    constexpr std::size_t size = 2 << 20;
    Seen first, second;
    auto a = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=" + std::to_string(size) + "&seed=1"), path,
                                                  nullptr, first.onComplete());
    auto b = std::make_shared<ThreadDownloadFile>(peer_.url("/bytes?size=" + std::to_string(size) + "&seed=2"), path,
                                                  nullptr, second.onComplete());
    ASSERT_TRUE(runFramesUntil([&] { return first.completions == 1 && second.completions == 1; }));
    EXPECT_EQ(a->error(), std::nullopt);
    EXPECT_EQ(b->error(), std::nullopt);
    const std::string got = readFile(path);
    // Uses a plain boolean check so that a failure does not print megabytes of data.
    EXPECT_TRUE(got == pattern(size, 1) || got == pattern(size, 2)) << "the file mixes both transfers";
}

TEST_F(ThreadDownloadFileTest, TransfersRunningAtExitAreCancelled) {
    const std::string path = dir_ / "slow.bin";
    writeFile(path, "kept");
    Seen seen;
    // The peer sends 10 of 100000 bytes and then holds the connection, so the transfer is still
    // running when it is cancelled.
    auto d = std::make_shared<ThreadDownloadFile>(peer_.url("/cut?size=100000&send=10&hold=20"), path, nullptr,
                                                  seen.onComplete());
    // Waits for the transfer to be under way, so that the cancellation meets a running one and not
    // one still waiting to start.
    ASSERT_TRUE(runFramesUntil([&] { return d->client()->isBusy(); }));
    EXPECT_TRUE(DownloadClient::cancelAllAndWait(std::chrono::seconds(10)));
    // A cancelled download still delivers its completion, and that needs frames on the main thread
    // after the cancel call has returned.
    finish(*d, seen);
    EXPECT_EQ(d->error(), "Cancelled");
    EXPECT_EQ(readFile(path), "kept");
}

// Goes through the type registry as scripts do, looking up class and members by name, so renaming
// a registered member breaks this test even where the C++ code still compiles.
TEST_F(ThreadDownloadFileTest, ScriptsConstructItWithThreeArgumentsAndReachEveryField) {
    const core::ClassInfo* cls = core::TypeRegistry::instance().find("ThreadDownloadFile");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->findStaticProperty("ext")->read(nullptr), core::Value(".data"));
    Seen seen;
    const std::string path = dir_ / "three.bin";
    core::Value made = cls->construct(core::Values{core::Value(peer_.url("/bytes?size=10")), core::Value(path),
                                                   core::Value(seen.onProgress())});
    auto* d = made.as<ThreadDownloadFile>();
    ASSERT_NE(d, nullptr);
    // finish() cannot be used here because the three-argument form has no completion callback. The
    // wait also asks for a delivered percentage, since isComplete() may hold before the progress
    // message is drained.
    ASSERT_TRUE(runFramesUntil([&] { return d->isComplete() && !seen.percentages.empty(); }));
    core::Object* self = made.asObject();
    auto read = [&](const char* name) { return cls->findProperty(name)->read(self); };
    EXPECT_EQ(read("isComplete"), core::Value(true));
    EXPECT_EQ(read("progress"), core::Value(100));
    EXPECT_EQ(read("fileSize"), core::Value(std::int64_t{10}));
    EXPECT_EQ(read("bytesReceived"), core::Value(std::int64_t{10}));
    EXPECT_TRUE(read("error").isNil());
    EXPECT_EQ(read("path"), core::Value(path));
    EXPECT_TRUE(read("client").isObject());
    cls->findProperty("error")->write(self, core::Value("set by a script"));
    EXPECT_EQ(d->error(), "set by a script");
    // Scripts may pass a floating-point number. The write converts it to the integer field, so 5.0
    // reads back as 5.
    cls->findProperty("progress")->write(self, core::Value(5.0));
    EXPECT_EQ(d->progress(), 5);
    // The client can be read but not replaced: writing to it throws and does not pass silently.
    EXPECT_THROW(cls->findProperty("client")->write(self, core::Value()), core::Error);
    EXPECT_THROW(cls->construct(core::Values{core::Value(peer_.url("/small")), core::Value("")}), core::Error);
}

// ---- the rules, with a web client whose reports the test writes ----

namespace {

// Stands in for the network: it writes the given content to the temporary file, then plays back
// fixed reports and one outcome from a thread of its own. Tests thus control the exact order and
// numbers that the download sees.
class ScriptedClient : public DownloadClient {
public:
    ScriptedClient(std::vector<Progress> reports, Outcome outcome, std::string content)
        : DownloadClient(res::HttpTransportSettings{}), reports_(std::move(reports)), outcome_(std::move(outcome)),
          content_(std::move(content)) {}
    ~ScriptedClient() override {
        // Destroying a std::thread that is still joinable terminates the program. The check covers
        // a client that was never started or was already joined.
        if (thread_.joinable()) thread_.join();
    }
    void start(std::string, std::string file, ProgressHandler onProgress, CompletionHandler onComplete) override {
        // The file name and both handlers are captured by value because the parameters of start()
        // are gone once it returns, while the thread still uses them.
        thread_ = std::thread([this, file, onProgress, onComplete] {
            workerId = std::this_thread::get_id();
            // The file must exist before the outcome is reported, because a successful completion
            // renames it to the target path.
            writeFile(file, content_);
            for (const Progress& p : reports_) onProgress(p);
            onComplete(outcome_);
        });
    }
    // Call it once, after start(): std::thread::join() throws when there is no thread left to
    // join.
    void join() { thread_.join(); }
    // Set on the worker thread, so read it only after join().
    std::thread::id workerId;

private:
    std::vector<Progress> reports_;
    Outcome outcome_;
    std::string content_;
    std::thread thread_;
};

using P = DownloadClient::Progress;

struct Scripted {
    std::shared_ptr<ScriptedClient> client;
    std::shared_ptr<ThreadDownloadFile> download;
};

// Builds a download on a scripted client and returns once its worker has ended. Constructing the
// download starts the client, which is why join() can follow directly. The callbacks have not run
// by then: their messages wait until the test calls DealMessage().
Scripted scripted(const std::string& path, std::vector<P> reports, DownloadClient::Outcome outcome, Seen& seen,
                  std::string content = "new bytes") {
    auto client = std::make_shared<ScriptedClient>(std::move(reports), std::move(outcome), std::move(content));
    auto d = std::make_shared<ThreadDownloadFile>("http://127.0.0.1/x", path, seen.onProgress(), seen.onComplete(), client);
    client->join();
    return {client, d};
}

} // namespace

TEST_F(DownloadTest, OnlyChangesOfThePercentageAreReported) {
    Seen seen;
    const std::string path = dir_ / "p.bin";
    // The first two reports repeat the starting value 0 and the fourth repeats 37, so five reports
    // give two calls, 37 and 100. The empty outcome means neither an error nor a cancellation.
    auto s = scripted(path, {P{0, 0, 1000}, P{0, 5, 1000}, P{37, 370, 1000}, P{37, 375, 1000}, P{100, 1000, 1000}}, {}, seen);
    // Nothing reaches scripts until the main thread drains the message center.
    EXPECT_TRUE(s.download->isComplete());
    EXPECT_EQ(seen.completions, 0);
    EXPECT_TRUE(seen.percentages.empty());
    MessageCenter::DealMessage();
    EXPECT_EQ(seen.percentages, (std::vector<int>{37, 100}));
    EXPECT_EQ(seen.completions, 1);
    EXPECT_NE(seen.completeThread, s.client->workerId);
    EXPECT_EQ(s.download->fileSize(), 1000);
    EXPECT_EQ(s.download->bytesReceived(), 1000);
    EXPECT_EQ(s.download->error(), std::nullopt);
    EXPECT_EQ(readFile(path), "new bytes");
}

// An outcome holds an optional error text and a cancelled flag.
TEST_F(DownloadTest, EachOutcomeHasItsText) {
    struct Case {
        const char* name;
        std::vector<P> reports;
        DownloadClient::Outcome outcome;
        const char* error;
    };
    // In the first case all 10 of 10 bytes arrived, yet the client's error still decides. The last
    // two cases end without an error from the client and fail on the counts alone: no known
    // length, and 9 of 10 bytes.
    const Case cases[] = {
        {"client error", {P{100, 10, 10}}, {std::string("Couldn't resolve host name"), false}, "Couldn't resolve host name"},
        {"cancelled", {P{50, 5, 10}}, {std::nullopt, true}, "Cancelled"},
        {"never changed", {P{0, 0, -1}, P{0, 9, -1}}, {}, "bytesReceived != fileSize"},
        {"stopped short", {P{50, 5, 10}, P{90, 9, 10}}, {}, "bytesReceived != fileSize"},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ / "target.bin";
        writeFile(path, "earlier");
        Seen seen;
        auto s = scripted(path, c.reports, c.outcome, seen);
        MessageCenter::DealMessage();
        EXPECT_EQ(seen.completed->error(), c.error) << c.name;
        EXPECT_EQ(readFile(path), "earlier") << c.name;
        EXPECT_EQ(readFile(path + ThreadDownloadFile::ext), "new bytes") << c.name; // never removed here
    }
}

TEST_F(DownloadTest, ARenameThatLeavesNoFileIsARenameError) {
    const std::string path = dir_ / "taken";
    // The target is a folder that is not empty, so a file cannot be renamed over it.
    fs::create_directories(fs::path(path) / "by a folder");
    Seen seen;
    // The counts agree at 9 of 9, the length of "new bytes", so the size check passes and the
    // rename is the step that fails.
    auto s = scripted(path, {P{100, 9, 9}}, {}, seen);
    MessageCenter::DealMessage();
    EXPECT_EQ(s.download->error(), "RenameFile error");
}

TEST_F(DownloadTest, CompletionReachesScriptsThatLetGoOfTheirObject) {
    Seen seen;
    const std::string path = dir_ / "dropped.bin";
    {
        auto s = scripted(path, {P{100, 9, 9}}, {}, seen);
    } // the scripts' object is gone before the main thread hears of the end
    // The queued completion must itself keep the download alive: Seen can lock its weak reference
    // only while some owner remains, and the test has dropped its own.
    MessageCenter::DealMessage();
    ASSERT_EQ(seen.completions, 1);
    ASSERT_NE(seen.completed, nullptr);
    EXPECT_EQ(seen.completed->path(), path);
    EXPECT_TRUE(seen.completed->isComplete());
    EXPECT_EQ(seen.completed->error(), std::nullopt);
}
