#pragma once
// One libcurl easy handle set up with the transport's rules, shared by the request transport (on a multi
// handle) and the background downloads (on worker threads): http and https only, for redirects too; at most 5
// redirects; TLS peers verified (against the settings' CA file when one is named); no signals; the connect
// time-out; the status line of the final answer kept with its reason phrase; answer bytes handed to a sink
// under a byte cap that holds for announced and unannounced sizes alike.
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "res/http/HttpTransport.h"
#include "res/http/HttpTransportSettings.h"

namespace hearth::res {

class CurlEasy {
public:
    // Receives answer bytes; false stops the transfer (a write error).
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    // Makes the handle with the rules applied and `settings`' connect time-out. Raises core::Error when
    // libcurl cannot make one.
    explicit CurlEasy(const HttpTransportSettings& settings);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* handle() const { return curl_; }

    void setUrl(const std::string& url);
    void setConnectTimeout(std::chrono::milliseconds t);
    // The whole transfer, connect included; zero: none.
    void setTimeout(std::chrono::milliseconds t);
    // Answer bytes beyond `cap` end the transfer with an error saying so; zero: no cap.
    void setCap(std::size_t cap);
    // Where answer bytes go; without a sink they are kept and taken with takeBody().
    void setSink(Sink sink);
    std::string takeBody() { return std::move(body_); }

    // Status code and reason phrase of the last status line received (the final answer after redirects).
    long status() const { return status_; }
    const std::string& statusMessage() const { return reason_; }
    bool capExceeded() const { return capExceeded_; }

    // The state a transfer that ended with `code` is in, and a text saying what went wrong (empty for CURLE_OK).
    HttpState stateFor(CURLcode code) const;
    std::string errorFor(CURLcode code) const;
    // Whether `code` comes from the transport's rules (scheme, redirects, cap) rather than from the network
    // or the peer.
    bool isPolicyRefusal(CURLcode code) const;

    // Reads an HTTP/1.x or HTTP/2 status line ("HTTP/1.1 404 Not Found\r\n"): true with the code and the
    // reason phrase (empty when absent) for a status line, false for any other header line.
    static bool parseStatusLine(std::string_view line, long& code, std::string& reason);

    // libcurl's process-wide start, once, before any handle is made.
    static void globalInit();

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);
    static int onConnected(void* self, char*, char*, int, int);
    // For CURLE_UNSUPPORTED_PROTOCOL: the address's scheme was refused (rather than the answer not being HTTP).
    bool schemeRefused() const;

    CURL* curl_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    Sink sink_;
    std::string body_;
    std::size_t cap_ = 0;
    std::size_t received_ = 0;
    bool capExceeded_ = false;
    bool connected_ = false; // a connection was made or reused: a time-out now is the request's, not the connect's
    long status_ = 0;
    std::string reason_;
};

} // namespace hearth::res
