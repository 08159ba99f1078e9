// The HTTP transport against the local peer: status lines, raw POST bodies, forms, redirects, caps,
// time-outs, broken answers, and where and when completions run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../HttpPeerTestSupport.h"
#include "core/Error.h"
#include "res/http/CurlTransport.h"
#include "res/http/NullHttpTransport.h"

using namespace hearth;
using namespace hearth::testing::http;
using res::HttpRequest;
using res::HttpResponse;
using res::HttpState;
using res::HttpTransport;

namespace {

HttpRequest at(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

class HttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = res::HttpTransportSettings{};
        HttpTransport::configure(settings_);
        HttpTransport::install(std::make_unique<res::CurlTransport>());
    }
    void TearDown() override {
        HttpTransport::install(nullptr);
        HttpTransport::configure(res::HttpTransportSettings{});
    }
    void configure(const std::function<void(res::HttpTransportSettings&)>& change) {
        change(settings_);
        HttpTransport::configure(settings_);
    }

    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        HttpTransport::current().send(std::move(request), [&](HttpResponse& r) { got = r; });
        EXPECT_TRUE(runFramesUntil([&] { return got.has_value(); })) << "no completion";
        return got.value_or(HttpResponse{});
    }
    HttpResponse get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return fetch(std::move(r));
    }
    HttpResponse post(const std::string& url, std::string body) {
        HttpRequest r;
        r.method = HttpRequest::Method::Post;
        r.url = url;
        r.body = std::move(body);
        return fetch(std::move(r));
    }

    HttpTransportPeer peer_;
    res::HttpTransportSettings settings_;
};

} // namespace

TEST(HttpTransportUrls, OnlyAbsoluteHttpAndHttpsAddressesPass) {
    for (const char* good : {"http://127.0.0.1:8080/a?b=c", "https://example.org", "HTTP://example.org/x"})
        EXPECT_NO_THROW(HttpTransport::checkUrl(good)) << good;
    struct Bad {
        const char* url;
        const char* says;
    };
    const Bad bad[] = {
        {"", "malformed"},           {"not an address", "malformed"},        {"http://", "malformed"},
        {"ftp://example.org/f", "only http and https"}, {"file:///etc/passwd", "only http and https"},
        {"http://exa mple.org/", "malformed"},          {"/relative/path", "malformed"},
    };
    for (const Bad& b : bad) {
        try {
            HttpTransport::checkUrl(b.url);
            ADD_FAILURE() << "accepted " << b.url;
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << b.url << ": " << e.what();
        }
    }
    EXPECT_THROW(HttpTransport::checkUrl(std::string("http://a.org/\0x", 15)), core::Error);
}

TEST(HttpTransportUrls, RedactionDropsCredentialsQueryAndFragment) {
    EXPECT_EQ(HttpTransport::redactUrl("https://user:secret@example.org:8443/p/q?token=abc#frag"),
              "https://example.org:8443/p/q");
    EXPECT_EQ(HttpTransport::redactUrl("::"), "(malformed address)");
}

TEST_F(HttpTransportTest, StatusCodeAndReasonPhraseReachTheResponse) {
    struct Case {
        std::string path;
        long status;
        std::string reason;
        std::string body;
    };
    const Case cases[] = {
        {"/status/200?reason=OK&body=hello", 200, "OK", "hello"},
        {"/status/304?reason=Not%20Modified", 304, "Not Modified", ""},
        {"/status/404?reason=Gone%20Fishing&body=nope", 404, "Gone Fishing", "nope"},
        {"/status/500?reason=Internal%20Server%20Error", 500, "Internal Server Error", ""},
    };
    for (const Case& c : cases) {
        HttpResponse r = get(peer_.url(c.path));
        EXPECT_EQ(r.state, HttpState::Finished) << c.path << " " << r.error;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.statusMessage, c.reason) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        EXPECT_EQ(r.succeeded(), c.status == 200 || c.status == 304) << c.path;
    }
}

TEST_F(HttpTransportTest, PostBodyGoesOutAsItIsWithALengthAndNoTypeOrExpect) {
    const std::string bodies[] = {std::string("a=1&b=\0\xff\xfe", 9), "", "{\"名字\":\"值\"}", pattern(2 << 20, 5)};
    for (const std::string& body : bodies) {
        HttpResponse r = post(peer_.url("/echo"), body);
        ASSERT_EQ(r.status, 200) << r.error;
        auto echo = nlohmann::json::parse(r.body);
        EXPECT_EQ(echo["method"], "POST");
        EXPECT_EQ(echo["body_length"].get<std::size_t>(), body.size());
        std::string hex;
        static const char* digits = "0123456789abcdef";
        for (unsigned char c : body) hex += {digits[c >> 4], digits[c & 15]};
        EXPECT_EQ(echo["body_hex"].get<std::string>(), hex);
        EXPECT_EQ(echo["headers"]["content-length"], std::to_string(body.size()));
        EXPECT_FALSE(echo["headers"].contains("content-type")) << echo.dump();
        EXPECT_FALSE(echo["headers"].contains("expect")) << echo.dump();
        EXPECT_FALSE(echo["headers"].contains("transfer-encoding")) << echo.dump();
    }
}

TEST_F(HttpTransportTest, GetSendsNoBody) {
    HttpResponse r = get(peer_.url("/echo"));
    auto echo = nlohmann::json::parse(r.body);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["body_length"], 0);
    EXPECT_FALSE(echo["headers"].contains("content-type"));
}

TEST_F(HttpTransportTest, UploadFormCarriesOneFileFieldAndTheAnswerComesBackUnparsed) {
    const std::string picture = "\xff\xd8\xff\xe0 pretend jpeg bytes \xff\xd9";
    struct Case {
        std::string answer;
        std::string expectCode; // the answer's "code" as JSON text; empty: not JSON
    };
    const Case cases[] = {{"number", "1"}, {"text", "\"1\""}, {"error", "0"}, {"notjson", ""}};
    for (const Case& c : cases) {
        std::optional<HttpResponse> got;
        HttpTransport::current().uploadForm(peer_.url("/upload?answer=" + c.answer),
                                            {res::HttpFormPart{"image", "u42_head.jpg", "image/jpeg", picture}},
                                            [&](HttpResponse& r) { got = r; });
        ASSERT_TRUE(runFramesUntil([&] { return got.has_value(); }));
        ASSERT_EQ(got->status, 200) << got->body;
        if (c.expectCode.empty()) {
            EXPECT_EQ(got->body, "<html>this is not JSON</html>");
            continue;
        }
        auto answer = nlohmann::json::parse(got->body);
        EXPECT_EQ(answer["code"].dump(), c.expectCode);
        if (c.answer == "error") continue;
        EXPECT_EQ(answer["data"]["image_name"], "stored_u42_head.jpg");
        EXPECT_EQ(answer["data"]["size"].get<std::size_t>(), picture.size());
        EXPECT_EQ(answer["data"]["content_type"], "image/jpeg");
        EXPECT_EQ(answer["data"]["is_jpeg"], true);
    }
}

TEST_F(HttpTransportTest, TheUploadPeerRefusesAFormWithoutTheImageField) {
    std::optional<HttpResponse> got;
    HttpTransport::current().uploadForm(peer_.url("/upload"), {res::HttpFormPart{"avatar", "a.jpg", "", "xx"}},
                                        [&](HttpResponse& r) { got = r; });
    ASSERT_TRUE(runFramesUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->status, 400);
    EXPECT_EQ(nlohmann::json::parse(got->body)["code"], -1);
    EXPECT_THROW(HttpTransport::current().uploadForm(peer_.url("/upload"), {}, nullptr), core::Error);
}

TEST_F(HttpTransportTest, RedirectsAreFollowedFiveTimesAndOnlyToHttpOrHttps) {
    HttpResponse five = get(peer_.url("/redirect/hops?n=5"));
    EXPECT_EQ(five.status, 200) << five.error;
    EXPECT_EQ(five.body, "arrived");

    LogRecorder log;
    struct Case {
        std::string path;
        std::string says;
    };
    const Case refused[] = {
        {"/redirect/hops?n=6", "Maximum (5) redirects followed"},
        {"/redirect/loop", "Maximum (5) redirects followed"},
        {"/redirect/to?url=file:///etc/passwd", "only http and https"},
        {"/redirect/to?url=ftp://127.0.0.1/x", "only http and https"},
    };
    for (const Case& c : refused) {
        HttpResponse r = get(peer_.url(c.path));
        EXPECT_EQ(r.state, HttpState::Error) << c.path;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.path << ": " << r.error;
        EXPECT_TRUE(r.body.empty());
    }
    // The refusals say why in the engine log, without the query string.
    EXPECT_TRUE(log.contains("refused: only http and https"));
    EXPECT_FALSE(log.contains("passwd"));
}

TEST_F(HttpTransportTest, AnswerBodiesAreCappedWhetherTheirSizeIsAnnouncedOrNot) {
    configure([](auto& s) {
        s.maxBodyBytes = 1000;
        s.maxImageBytes = 4000;
    });
    EXPECT_EQ(get(peer_.url("/bytes?size=1000")).body, pattern(1000, 0)); // exactly the cap passes
    for (const char* path : {"/bytes?size=1001", "/nolength?size=5000", "/chunked?size=5000"}) {
        HttpResponse r = get(peer_.url(path));
        EXPECT_EQ(r.state, HttpState::Error) << path;
        EXPECT_EQ(r.error, "the answer is larger than the cap of 1000 bytes") << path;
        EXPECT_TRUE(r.body.empty()) << path;
    }
    // Pictures have their own cap.
    std::optional<HttpResponse> picture, tooBig;
    HttpTransport::current().fetchPicture(peer_.url("/bytes?size=3000&seed=2"), [&](HttpResponse& r) { picture = r; });
    HttpTransport::current().fetchPicture(peer_.url("/nolength?size=4001"), [&](HttpResponse& r) { tooBig = r; });
    ASSERT_TRUE(runFramesUntil([&] { return picture && tooBig; }));
    EXPECT_EQ(picture->body, pattern(3000, 2));
    EXPECT_EQ(tooBig->error, "the answer is larger than the cap of 4000 bytes");
    // A request may set its own cap.
    HttpRequest own;
    own.url = peer_.url("/bytes?size=600");
    own.maxBodyBytes = 500;
    EXPECT_EQ(fetch(own).state, HttpState::Error);
}

TEST(HttpTransportPictures, ReadsTheDeclaredSizeOfPngAndJpegHeaders) {
    auto png = [](std::uint32_t w, std::uint32_t h) {
        std::string s = "\x89PNG\r\n\x1a\n";
        s += std::string("\0\0\0\x0dIHDR", 8);
        for (std::uint32_t v : {w, h})
            for (int k = 3; k >= 0; --k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
        return s + std::string(5, '\0');
    };
    auto jpeg = [](std::uint16_t w, std::uint16_t h, std::string before = "") {
        std::string s = "\xff\xd8" + before;
        s += std::string("\xff\xc0\x00\x0b\x08", 5) + char(h >> 8) + char(h & 0xFF) + char(w >> 8) + char(w & 0xFF);
        return s + std::string("\x01\x01\x11\x00", 4);
    };
    const std::string app0 = std::string("\xff\xe0\x00\x04" "ab", 6);
    const std::string dht = std::string("\xff\xc4\x00\x03x", 5);
    struct Case {
        std::string bytes;
        bool known;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {png(640, 480), true, 640, 480},
        {png(9000, 9000), true, 9000, 9000},
        {png(640, 480).substr(0, 20), false, 0, 0},
        {jpeg(16, 8), true, 16, 8},
        {jpeg(9000, 12, app0 + dht + "\xff"), true, 9000, 12},
        {jpeg(16, 8).substr(0, 8), false, 0, 0},
        {std::string("\xff\xd8\xff\xda\x00\x02", 6), false, 0, 0},
        {"GIF89a....", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto size = HttpTransport::pictureSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.known) << c.bytes.size();
        if (c.known) {
            EXPECT_EQ(size->width, c.w);
            EXPECT_EQ(size->height, c.h);
        }
    }
}

TEST_F(HttpTransportTest, APictureDeclaringMoreThan8192PixelsASideIsRefusedBeforeDecoding) {
    LogRecorder log;
    for (const char* path : {"/image-huge.png", "/image-huge.jpg"}) {
        std::optional<HttpResponse> got;
        HttpTransport::current().fetchPicture(peer_.url(path), [&](HttpResponse& r) { got = r; });
        ASSERT_TRUE(runFramesUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->state, HttpState::Error) << path;
        EXPECT_EQ(got->error, "the picture declares 9000x9000 pixels, more than 8192 on a side") << path;
        EXPECT_TRUE(got->body.empty());
    }
    EXPECT_TRUE(log.contains("refused: the picture declares 9000x9000"));
    // Bytes that are no known picture pass through: decoding them, or not, is the caller's part.
    std::optional<HttpResponse> broken;
    HttpTransport::current().fetchPicture(peer_.url("/image-broken.png"), [&](HttpResponse& r) { broken = r; });
    ASSERT_TRUE(runFramesUntil([&] { return broken.has_value(); }));
    EXPECT_EQ(broken->status, 200);
    EXPECT_FALSE(broken->body.empty());
}

TEST_F(HttpTransportTest, APictureArrivesByteForByte) {
    std::optional<HttpResponse> png, jpg;
    HttpTransport::current().fetchPicture(peer_.url("/image.png?w=5&h=4"), [&](HttpResponse& r) { png = r; });
    HttpTransport::current().fetchPicture(peer_.url("/image.jpg?w=16&h=16"), [&](HttpResponse& r) { jpg = r; });
    ASSERT_TRUE(runFramesUntil([&] { return png && jpg; }));
    EXPECT_EQ(png->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(HttpTransport::pictureSize(png->body)->width, 5u);
    EXPECT_EQ(HttpTransport::pictureSize(jpg->body)->height, 16u);
    EXPECT_EQ(jpg->body.substr(0, 2), "\xff\xd8");
    EXPECT_EQ(jpg->body.substr(jpg->body.size() - 2), "\xff\xd9");
}

TEST_F(HttpTransportTest, AStalledAnswerEndsInTimedOutAndAConnectThatNeverCompletesInConnectionTimedOut) {
    configure([](auto& s) {
        s.requestTimeout = std::chrono::milliseconds(500);
        s.connectTimeout = std::chrono::milliseconds(500);
    });
    HttpResponse slow = get(peer_.url("/slow?delay=5"));
    EXPECT_EQ(slow.state, HttpState::TimedOut) << slow.error;
    // Also on a kept connection, where no connect happens at all.
    EXPECT_EQ(get(peer_.url("/small")).body, "ok");
    HttpResponse slowAgain = get(peer_.url("/slow?delay=5"));
    EXPECT_EQ(slowAgain.state, HttpState::TimedOut) << slowAgain.error;
    HttpResponse stalled = get(peer_.url("/cut?size=1000&send=10&hold=5"));
    EXPECT_EQ(stalled.state, HttpState::TimedOut) << stalled.error;

    HttpTransportPeer tarpit(HttpTransportPeer::Options::withTarpit());
    HttpResponse never = get(tarpit.tarpitUrl("/small"));
    EXPECT_EQ(never.state, HttpState::ConnectionTimedOut) << never.error;
}

TEST_F(HttpTransportTest, TlsPeersAreVerifiedAgainstTheStoreOrTheNamedCaFile) {
    struct Case {
        std::string names;
        bool trustIt;
        std::string says; // empty: the request succeeds
    };
    const Case cases[] = {
        {"IP:127.0.0.1", false, "SSL certificate problem"},
        {"IP:127.0.0.1", true, ""},
        {"DNS:example.org", true, "no alternative certificate subject name matches"},
        {"signed:server", true, ""},
        {"signed:expired", true, "certificate has expired"},
    };
    for (const Case& c : cases) {
        TempFolder keys;
        std::string cert = keys / "cert.pem", key = keys / "key.pem", ca = cert;
        if (c.names.rfind("signed:", 0) == 0) { // made by the test CA, trusted through its certificate
            ASSERT_TRUE(makeSignedCertificates(keys.path()));
            cert = keys / (c.names.substr(7) + ".pem");
            key = keys / (c.names.substr(7) + ".key");
            ca = keys / "ca.pem";
        } else {
            ASSERT_TRUE(makeCertificate(keys.path(), c.names));
        }
        HttpTransportPeer tls(HttpTransportPeer::Options::withTls(cert, key));
        configure([&](auto& s) { s.caFile = c.trustIt ? ca : ""; });
        HttpResponse r = get(tls.tlsUrl("/status/200?body=secret"));
        if (c.says.empty()) {
            EXPECT_EQ(r.status, 200) << c.names << ": " << r.error;
            EXPECT_EQ(r.body, "secret");
        } else {
            EXPECT_EQ(r.state, HttpState::Error) << c.names;
            EXPECT_NE(r.error.find(c.says), std::string::npos) << c.names << ": " << r.error;
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST_F(HttpTransportTest, BrokenAnswersAndRefusedConnectionsAreErrors) {
    struct Case {
        std::string url;
        std::string says;
    };
    const Case cases[] = {
        {peer_.url("/cut?size=1000&send=0"), "transfer closed with 1000 bytes remaining"},
        {peer_.url("/cut?size=1000&send=999"), "transfer closed with 1 bytes remaining"},
        {peer_.url("/close"), "Empty reply from server"},
        {peer_.url("/nothttp"), "the server's answer is malformed, not HTTP"},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", "Couldn't connect"},
    };
    LogRecorder log;
    for (const Case& c : cases) {
        HttpResponse r = get(c.url);
        EXPECT_EQ(r.state, HttpState::Error) << c.url;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.url << ": " << r.error;
        EXPECT_EQ(r.error.find("only http and https"), std::string::npos) << c.url << ": " << r.error;
    }
    EXPECT_FALSE(log.contains("refused")); // the peer's faults, not the transport's rules
}

TEST_F(HttpTransportTest, CompletionsRunInPumpNeverInsideSendAndMayStartMoreRequests) {
    std::vector<std::string> order;
    HttpTransport& t = HttpTransport::current();
    t.send(at(peer_.url("/status/200?body=first")), [&](HttpResponse& r) {
        order.push_back(r.body);
        t.send(at(peer_.url("/status/200?body=second")), [&](HttpResponse& r2) { order.push_back(r2.body); });
        EXPECT_EQ(t.pump(), 0u); // a pump inside a completion does nothing
    });
    // Even a request that fails at once completes only in a pump.
    t.send(at("http://127.0.0.1:" + std::to_string(closedPort()) + "/"),
           [&](HttpResponse& r) { order.push_back(res::httpStateName(r.state)); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(t.pending(), 2u);
    ASSERT_TRUE(runFramesUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order.back(), "second");
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_THROW(t.send(at("file:///etc/hosts"), nullptr), core::Error);
}

TEST_F(HttpTransportTest, AThrowingCompletionIsLoggedAndTheOthersStillRun) {
    LogRecorder log;
    int ran = 0;
    HttpTransport& t = HttpTransport::current();
    t.send(at(peer_.url("/small")), [&](HttpResponse&) { throw core::Error("boom in a callback"); });
    t.send(at(peer_.url("/small")), [&](HttpResponse&) { ++ran; });
    ASSERT_TRUE(runFramesUntil([&] { return ran == 1 && t.pending() == 0; }));
    EXPECT_TRUE(log.contains("boom in a callback"));
}

TEST_F(HttpTransportTest, CancelEndsARunningRequestAsAbortedInTheNextPump) {
    HttpTransport& t = HttpTransport::current();
    std::optional<HttpResponse> got;
    const res::HttpRequestId id = t.send(at(peer_.url("/slow?delay=5")), [&](HttpResponse& r) { got = r; });
    t.pump();
    EXPECT_TRUE(t.cancel(id));
    EXPECT_FALSE(t.cancel(id));
    EXPECT_FALSE(got);
    t.pump();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->state, HttpState::Aborted);
    EXPECT_FALSE(t.cancel(12345));
}

TEST_F(HttpTransportTest, ManyRequestsOverFewConnectionsEachGetTheirOwnAnswer) {
    configure([](auto& s) { s.maxHostConnections = 2; });
    constexpr int kRequests = 40;
    std::vector<std::string> bodies(kRequests);
    int done = 0;
    for (int i = 0; i < kRequests; ++i)
        HttpTransport::current().send(at(peer_.url("/status/200?body=n" + std::to_string(i))),
                                      [&, i](HttpResponse& r) {
                                          bodies[i] = r.body;
                                          ++done;
                                      });
    ASSERT_TRUE(runFramesUntil([&] { return done == kRequests; }));
    for (int i = 0; i < kRequests; ++i) EXPECT_EQ(bodies[i], "n" + std::to_string(i));
}

TEST(HttpTransportNullTest, EveryRequestFailsInAPumpAndCancelAborts) {
    res::NullHttpTransport t;
    std::vector<HttpResponse> got;
    t.send(at("http://127.0.0.1/a"), [&](HttpResponse& r) { got.push_back(r); });
    const auto second = t.send(at("http://127.0.0.1/b"), [&](HttpResponse& r) { got.push_back(r); });
    EXPECT_TRUE(t.cancel(second));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(t.pending(), 2u);
    EXPECT_EQ(t.pump(std::chrono::milliseconds(0)), 2u);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].state, HttpState::Error);
    EXPECT_EQ(got[0].error, res::NullHttpTransport::kError);
    EXPECT_EQ(got[1].state, HttpState::Aborted);
    EXPECT_THROW(t.send(at("gopher://x"), nullptr), core::Error);
}

TEST(HttpTransportProcess, TheSettingsChooseTheBackendMadeOnFirstUse) {
    res::HttpTransportSettings s;
    s.backend = "null";
    HttpTransport::install(nullptr);
    HttpTransport::configure(s);
    EXPECT_EQ(HttpTransport::Pump(), 0u); // nothing is made by a pump
    EXPECT_NE(dynamic_cast<res::NullHttpTransport*>(&HttpTransport::current()), nullptr);
    HttpTransport::install(nullptr);
    HttpTransport::configure(res::HttpTransportSettings{});
    EXPECT_NE(dynamic_cast<res::CurlTransport*>(&HttpTransport::current()), nullptr);
    HttpTransport::install(nullptr);
}
