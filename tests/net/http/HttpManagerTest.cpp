// HttpManager against the local peer: what each answer and failure turns into, the log lines, the order of
// the callbacks, and the errors raised to the caller.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../res/HttpPeerTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "net/http/HttpManager.h"
#include "res/http/CurlTransport.h"

using namespace hearth;
using namespace hearth::testing::http;
using net::HttpManager;

namespace {

// The three callbacks of one request, recording what they received in the order they ran.
struct Calls {
    // The callables below keep a pointer to this object, so it must stay alive and in place until
    // the last of them has run.
    std::vector<std::string> order; // "response:<text>", "error:<text>", "finish"

    core::CallableRef onResponse() { return text("response:"); }
    core::CallableRef onError() { return text("error:"); }
    core::CallableRef onFinish() {
        return std::make_shared<core::NativeCallable>([this](const core::Values& v) {
            // OnFinish receives no arguments, while the other two receive exactly one, the text.
            EXPECT_TRUE(v.empty());
            order.push_back("finish");
            return core::Values{};
        });
    }
    // Looks at the last entry only, so a callback that ran after OnFinish would make this false
    // again.
    bool finished() const { return !order.empty() && order.back() == "finish"; }

private:
    core::CallableRef text(std::string tag) {
        return std::make_shared<core::NativeCallable>([this, tag](const core::Values& v) {
            EXPECT_EQ(v.size(), 1u);
            order.push_back(tag + v.at(0).asText());
            return core::Values{};
        });
    }
};

class HttpManagerTest : public ::testing::Test {
protected:
    // Each test starts with default settings and a CurlTransport of its own, so no request or
    // timeout carries over from another test.
    void SetUp() override {
        res::HttpTransport::configure(res::HttpTransportSettings{});
        res::HttpTransport::install(std::make_unique<res::CurlTransport>());
    }
    void TearDown() override {
        // The transport goes before the peer it talks to, because peer_ is destroyed only after
        // TearDown. The settings are reset because a test may have shortened the timeout.
        res::HttpTransport::install(nullptr);
        res::HttpTransport::configure(res::HttpTransportSettings{});
    }
    Calls get(const std::string& url) {
        Calls calls;
        HttpManager::Instance().Get(url, calls.onResponse(), calls.onError(), calls.onFinish());
        // EXPECT rather than ASSERT, since a fatal check cannot be used in a function that returns
        // a value. On a timeout the caller gets whatever was recorded so far.
        EXPECT_TRUE(runFramesUntil([&] { return calls.finished(); }));
        return calls;
    }
    Calls post(const std::string& url, std::optional<std::string> body) {
        Calls calls;
        HttpManager::Instance().Post(url, body, calls.onResponse(), calls.onError(), calls.onFinish());
        EXPECT_TRUE(runFramesUntil([&] { return calls.finished(); }));
        return calls;
    }

    HttpTransportPeer peer_;
    LogRecorder log_;
};

} // namespace

TEST_F(HttpManagerTest, SuccessfulAnswersReachOnResponseThenOnFinish) {
    struct Case {
        std::string path;
        std::string body;
    };
    // 200 to 299 count as success, and so does 304, which arrives with an empty text. The last
    // case is the percent-encoded UTF-8 of its expected body.
    const Case cases[] = {
        {"/status/200?body=hello", "hello"},
        {"/status/201?reason=Created&body=made", "made"},
        {"/status/299?reason=Odd&body=edge", "edge"},
        {"/status/304?reason=Not%20Modified", ""},
        {"/status/200?body=%E4%BD%A0%E5%A5%BD", "你好"},
    };
    for (const Case& c : cases) {
        const std::string url = peer_.url(c.path);
        Calls calls = get(url);
        EXPECT_EQ(calls.order, (std::vector<std::string>{"response:" + c.body, "finish"})) << c.path;
        const auto messages = log_.messages();
        ASSERT_GE(messages.size(), 2u);
        // The recorder keeps the lines of earlier cases, so only the last two belong to this
        // request: the address, then the answer.
        EXPECT_EQ(messages[messages.size() - 2], "http请求地址:" + url);
        EXPECT_EQ(messages.back(), "http响应:" + c.body);
    }
}

TEST_F(HttpManagerTest, ErrorStatusesLogTheFullWidthLineAndGiveTheAsciiText) {
    struct Case {
        std::string path;
        std::string logLine;
        std::string errorText;
    };
    // 300 lies just past the success range and is an error. The log line opens with a full-width
    // bracket and closes with an ASCII one, while the callback's text uses ASCII for both. The
    // body "oops" appears in neither; only the status and its reason do.
    const Case cases[] = {
        {"/status/500?reason=Internal%20Server%20Error&body=oops", "http 请求失败（500): Internal Server Error",
         "(500):Internal Server Error"},
        {"/status/404?reason=Not%20Found", "http 请求失败（404): Not Found", "(404):Not Found"},
        {"/status/503?reason=Service%20Unavailable", "http 请求失败（503): Service Unavailable", "(503):Service Unavailable"},
        {"/status/300?reason=Multiple%20Choices", "http 请求失败（300): Multiple Choices", "(300):Multiple Choices"},
    };
    for (const Case& c : cases) {
        Calls calls = get(peer_.url(c.path));
        EXPECT_EQ(calls.order, (std::vector<std::string>{"error:" + c.errorText, "finish"})) << c.path;
        EXPECT_EQ(log_.messages().back(), c.logLine);
    }
}

TEST_F(HttpManagerTest, NetworkFailuresGiveTheStateNameAndLogNothingMore) {
    res::HttpTransportSettings settings;
    // Short enough for the first two cases to run into the limit without slowing the test.
    // TearDown restores the default.
    settings.requestTimeout = std::chrono::milliseconds(500);
    res::HttpTransport::configure(settings);
    struct Case {
        std::string url;
        std::string error;
    };
    // Both /cut cases announce 100 bytes and send 10. With hold the request ends by timeout,
    // without it as a plain error, so a partial answer never reaches OnResponse. The last case is
    // a redirect to a file address, which must be refused.
    const Case cases[] = {
        {peer_.url("/slow?delay=5"), "网络异常:TimedOut"},
        {peer_.url("/cut?size=100&send=10&hold=5"), "网络异常:TimedOut"},
        {peer_.url("/cut?size=100&send=10"), "网络异常:Error"},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", "网络异常:Error"},
        {peer_.url("/redirect/to?url=file:///etc/passwd"), "网络异常:Error"},
    };
    for (const Case& c : cases) {
        // Lines of earlier cases are still in the log, so this request's lines start at this
        // index.
        const std::size_t before = log_.messages().size();
        Calls calls = get(c.url);
        EXPECT_EQ(calls.order, (std::vector<std::string>{"error:" + c.error, "finish"})) << c.url;
        const auto messages = log_.messages();
        // The address line, and for a refused redirect the transport's own warning; nothing from HttpManager.
        EXPECT_EQ(messages.at(before), "http请求地址:" + c.url);
        // rfind with position 0 matches only at the start of the line, so this accepts nothing but
        // lines that begin with the transport's own prefix.
        for (std::size_t i = before + 1; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].rfind("HTTP request to ", 0), 0u) << messages[i];
    }
}

TEST_F(HttpManagerTest, NullCallbacksAreSkippedAndTheOthersStillRun) {
    // Every callback null: the request still runs, logs and completes.
    HttpManager::Instance().Get(peer_.url("/status/200?body=quiet"), nullptr, nullptr, nullptr);
    // With no OnFinish to wait for, the end of the request shows only in the transport having
    // nothing pending.
    ASSERT_TRUE(runFramesUntil([] { return res::HttpTransport::current().pending() == 0; }));
    EXPECT_EQ(log_.messages().back(), "http响应:quiet");

    Calls calls;
    HttpManager::Instance().Get(peer_.url("/status/200?body=x"), nullptr, calls.onError(), calls.onFinish());
    HttpManager::Instance().Get(peer_.url("/status/500?reason=Bad"), calls.onResponse(), nullptr, nullptr);
    ASSERT_TRUE(runFramesUntil([] { return res::HttpTransport::current().pending() == 0; }));
    // The first request skips its null OnResponse and records "finish". The second is an error
    // whose OnError and OnFinish are null, and its OnResponse must not run, so it adds nothing.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"finish"}));
}

TEST_F(HttpManagerTest, ACallbackThatRaisesDoesNotKeepOnFinishFromRunning) {
    Calls calls;
    auto raising = std::make_shared<core::NativeCallable>([](const core::Values&) -> core::Values {
        throw core::Error("script error in OnResponse");
    });
    HttpManager::Instance().Get(peer_.url("/small"), raising, calls.onError(), calls.onFinish());
    ASSERT_TRUE(runFramesUntil([&] { return calls.finished(); }));
    // The raised error goes to the log and is not passed to OnError, which is for failed requests,
    // so "finish" is the only entry.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"finish"}));
    EXPECT_TRUE(log_.contains("script error in OnResponse"));
}

TEST_F(HttpManagerTest, PostSendsTheTextAsItIsAndLogsAddressAndParameters) {
    // The second body is empty, which is a valid POST: it is sent with a content length of 0,
    // unlike the null body in BadInputRaisesAndNoCallbackRuns.
    for (const std::string& body : {std::string("{\"uid\":7,\"名\":\"值\"}"), std::string()}) {
        const std::string url = peer_.url("/echo");
        Calls calls = post(url, body);
        ASSERT_EQ(calls.order.size(), 2u);
        ASSERT_EQ(calls.order[0].rfind("response:", 0), 0u) << calls.order[0];
        // Nine characters is the length of the "response:" tag; the rest is the JSON in which the
        // peer describes the request it received.
        auto echo = nlohmann::json::parse(calls.order[0].substr(9));
        EXPECT_EQ(echo["method"], "POST");
        // Both lengths are in bytes, so the multi-byte characters of the first body count in full.
        EXPECT_EQ(echo["body_length"].get<std::size_t>(), body.size());
        EXPECT_EQ(echo["headers"]["content-length"], std::to_string(body.size()));
        // libcurl adds a form content type to a POST by default, so its absence shows that the
        // text goes out without a claimed type.
        EXPECT_FALSE(echo["headers"].contains("content-type"));
        const auto messages = log_.messages();
        // Searched from the end because both rounds use the same address and the latest line is
        // wanted. In a reversed range, at - 1 is the line logged right after it.
        auto at = std::find(messages.rbegin(), messages.rend(), "http请求地址:" + url);
        ASSERT_NE(at, messages.rend());
        EXPECT_EQ(*(at - 1), "http请求参数:" + body);
    }
}

TEST_F(HttpManagerTest, BadInputRaisesAndNoCallbackRuns) {
    Calls calls;
    // An empty address, one without a scheme and one whose scheme is not HTTP. The error is raised
    // from the call itself, so no callback reports it.
    for (const char* url : {"", "no scheme here", "ftp://127.0.0.1/file"}) {
        const std::size_t before = log_.messages().size();
        EXPECT_THROW(HttpManager::Instance().Get(url, calls.onResponse(), calls.onError(), calls.onFinish()), core::Error);
        EXPECT_THROW(HttpManager::Instance().Post(url, "x", calls.onResponse(), calls.onError(), calls.onFinish()),
                     core::Error);
        EXPECT_EQ(log_.messages().size(), before) << url; // rejected before anything is logged
    }
    // A null body raises after the two log lines, and nothing is sent.
    const std::string url = peer_.url("/echo");
    // std::nullopt stands for a null text, which is different from an empty one. The address was
    // good, so the check of the body comes after the logging.
    EXPECT_THROW(HttpManager::Instance().Post(url, std::nullopt, calls.onResponse(), calls.onError(), calls.onFinish()),
                 core::Error);
    const auto messages = log_.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "http请求地址:" + url);
    EXPECT_EQ(messages.back(), "http请求参数:");
    EXPECT_EQ(res::HttpTransport::current().pending(), 0u);
    // A callback queued by mistake would run in one of these frames, so the empty list below means
    // more than that nothing has run yet.
    for (int i = 0; i < 5; ++i) res::HttpTransport::Pump(std::chrono::milliseconds(5));
    EXPECT_TRUE(calls.order.empty());
}

TEST_F(HttpManagerTest, AnAnswerThatIsNotUtf8ArrivesAsReplacedText) {
    Calls calls = get(peer_.url("/raw?hex=41ff42e4bd"));
    // 41 and 42 are A and B. FF can never occur in UTF-8 and gives one mark; E4 BD begins a
    // three-byte character that is cut short and gives one mark for both bytes. The literal is
    // split because B would otherwise be read as a hex digit of the escape.
    EXPECT_EQ(calls.order.front(), "response:A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
}

TEST(HttpManagerText, DecodesUtf8ReplacingEachIllFormedPart) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string R = "\xEF\xBF\xBD";
    // A start that could still have become a valid character is replaced as a whole, so E4 BD
    // gives one mark. A byte that cannot continue the sequence is judged by itself: after ED only
    // 80 to 9F may follow, so ED A0 80 gives three marks, and F4 90 80 80 gives four. A zero byte
    // is ordinary text and must not end the string.
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"你好, мир, \xF0\x9F\x98\x80", "你好, мир, \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + R + "b"},
        {"\xC0\x80", R + R},                  // overlong
        {"\xED\xA0\x80", R + R + R},          // a surrogate
        {"\xE4\xBD", R},                      // cut short at the end
        {"\xE4\xBD" "A", R + "A"},            // cut short before another character
        {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
        {"\x80\x80", R + R},                  // stray continuation bytes
        {std::string("\0x", 2), std::string("\0x", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpManager::DecodeUtf8(c.in), c.out);
}

TEST(HttpManagerSingleton, OneInstanceReachableByClassName) {
    EXPECT_EQ(&HttpManager::Instance(), &HttpManager::Instance());
    // The shared pointer and the reference lead to the same object, and so does the static
    // property that scripts read.
    EXPECT_EQ(HttpManager::Shared().get(), &HttpManager::Instance());
    const core::ClassInfo* cls = core::TypeRegistry::instance().find("HttpManager");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->findStaticProperty("Instance")->read(nullptr).asObject(), &HttpManager::Instance());
    EXPECT_NE(cls->findMethod("Post"), nullptr);
    EXPECT_NE(cls->findMethod("Get"), nullptr);
}

TEST(HttpManagerSingleton, ScriptsMayLeaveOutTrailingCallbacks) {
    // This suite has no fixture, so the test installs the transport itself and removes it at the
    // end, while the peer still exists.
    res::HttpTransport::install(std::make_unique<res::CurlTransport>());
    HttpTransportPeer peer;
    const core::ClassInfo* cls = core::TypeRegistry::instance().find("HttpManager");
    std::string got;
    auto onResponse = std::make_shared<core::NativeCallable>([&](const core::Values& v) {
        got = v.at(0).asText();
        return core::Values{};
    });
    // Only the address and OnResponse are passed; the absent OnError and OnFinish must act like
    // null callbacks.
    cls->findMethod("Get")->call(&HttpManager::Instance(),
                                 core::Values{core::Value(peer.url("/status/200?body=short")), core::Value(onResponse)});
    // There is no OnFinish to wait for, so the non-empty body serves as the signal.
    ASSERT_TRUE(runFramesUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, "short");
    res::HttpTransport::install(nullptr);
}
