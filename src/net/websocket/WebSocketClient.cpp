/*
 * Carries commands between scripts and a WebSocket, and turns what the socket reports into
 * "Socket" messages. Outgoing, Send asks the scripts whether to encrypt, builds the frame and
 * hands it to the socket; incoming, OnBinaryRecv decodes the frame, asks again, decrypts if told
 * to and posts the result. Opening, closing and errors go through OnOpen, OnClosed and OnError,
 * which post a negative status code in the command's place, with no payload. A socket that was
 * replaced while still connecting can report too, so the closing and error handlers carry the
 * socket they belong to.
 */
#include "net/websocket/WebSocketClient.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "net/crypto/AESUtil.h"
#include "net/websocket/GameFrame.h"
#include "net/websocket/Protocal.h"
#include "net/websocket/WsCounters.h"
#include "net/websocket/WsTransport.h"
#include "res/util/Util.h"

namespace hearth::net {

namespace {

bool ask(const char* question, std::int32_t command) {
    const std::optional<core::Values> answer = host::HostServices::CallMain({core::Value(question), core::Value(command)});
    // Yes is the default in both directions, so without a script host payloads are encrypted on
    // sending and decrypted on arrival. Values after the first are ignored.
    if (!answer || answer->empty()) return true; // no script host, no MainCall, or no values: yes
    const core::Value& first = answer->front();
    if (!first.isBool())
        throw core::Error(std::string("MainCall(\"") + question + "\", " + std::to_string(command) +
                          ") must answer a boolean, got " + (first.isNumber() ? "number" : first.kindName()));
    return first.asBool();
}

} // namespace

// Clearing the handlers also breaks the cycle made in attach(), where the socket's own handlers
// hold the socket.
WebSocketClient::~WebSocketClient() { Close(_webSocket); }

void WebSocketClient::Connect(const std::string& url) {
    // Only an open socket counts as connected: calling this again with the same address while the
    // first attempt is still connecting starts another socket.
    if (IsConnected() && !_url.empty() && url == _url) {
        res::Util::Log("当前连接正常，不需要重新连接");
        return;
    }
    _url = url;
    ReConnect();
}

void WebSocketClient::ReConnect(const std::string& url) {
    // Unlike Connect, this replaces an open connection even when the address is the same.
    _url = url;
    ReConnect();
}

void WebSocketClient::ReConnect() {
    // With no address there is nothing to open, and a socket already in place is left untouched.
    if (_url.empty()) return;
    // An open socket is replaced silently: its handlers go first, so its closing posts nothing. One that is
    // still connecting is left as it is and reports on its own.
    if (_webSocket && _webSocket->isOpen()) Close(_webSocket);
    res::Util::Log("连接服务器地址：" + _url);
    _webSocket = WsTransport::current().create(_url); // keep-alive pings are on for every connection
    // Handlers go on before open(), so that no event of the new socket can find them missing.
    attach(_webSocket);
    _webSocket->open();
}

void WebSocketClient::attach(const std::shared_ptr<WebSocket>& socket) {
    // Weak, because the client owns the socket and the socket owns these handlers: a strong
    // pointer would keep all of them alive for good. shared_from_this() requires the client to be
    // owned by a shared_ptr.
    std::weak_ptr<WebSocketClient> weak = std::static_pointer_cast<WebSocketClient>(shared_from_this());
    // The handlers hold their socket, so a socket this client has moved on from lives until it reports its
    // end (when the handlers are detached and the cycle goes).
    WebSocketHandlers h;
    h.onOpen = [weak] {
        if (auto c = weak.lock()) c->OnOpen();
    };
    h.onBinary = [weak](std::string message) {
        if (auto c = weak.lock()) c->OnBinaryRecv(std::move(message));
    };
    // The captured socket is the one that reported, which need not be _webSocket any more. When
    // the client is gone, the handlers are still detached so that the socket can be freed.
    h.onClosed = [weak, socket](int, std::string) {
        if (auto c = weak.lock()) c->OnClosed(socket);
        else Unsubscribe(socket);
    };
    h.onError = [weak, socket](const WebSocketError& e) {
        if (auto c = weak.lock()) c->OnError(socket, e);
        else Close(socket);
    };
    socket->setHandlers(std::move(h));
}

void WebSocketClient::DisConnectServer() {
    if (_webSocket) _webSocket->close(); // handlers stay: the close arrives as -3
}

void WebSocketClient::Send(std::int32_t command, ByteSource msg) {
    // Tested before the payload, so a nil payload raises an error only while the socket is open;
    // otherwise the call just returns.
    if (!_webSocket || !_webSocket->isOpen()) return;
    if (msg.null) throw core::Error("WebSocketClient.Send: the payload is nil");
    // Only the payload is encrypted. The command is given to the frame as it is, since the
    // receiving side needs it to decide whether to decrypt.
    if (NeedEncrypted(command)) {
        const std::string encrypted = AESEncrypted(msg.bytes);
        _webSocket->send(GameFrame::encode(command, encrypted));
    } else {
        _webSocket->send(GameFrame::encode(command, msg.bytes));
    }
    // Reached only when the question, the encryption and the send have not thrown, so a failed
    // Send is not counted.
    WsCounters::countSent();
}

bool WebSocketClient::IsConnected() const { return _webSocket && _webSocket->isOpen(); }

void WebSocketClient::Close(const std::shared_ptr<WebSocket>& socket) {
    if (!socket) return;
    // Must come before close(): the closed event that follows then finds no handler, and scripts
    // get no -3 for a socket closed from here.
    socket->clearHandlers();
    socket->close();
}

void WebSocketClient::Unsubscribe(const std::shared_ptr<WebSocket>& socket) {
    if (socket) socket->clearHandlers();
}

bool WebSocketClient::NeedEncrypted(std::int32_t command) { return ask("NeedEncrypted", command); }
bool WebSocketClient::NeedDecrypted(std::int32_t command) { return ask("NeedDecrypted", command); }
std::string WebSocketClient::AESEncrypted(std::string_view msgBytes) { return AESUtil::Encrypt(msgBytes); }
std::string WebSocketClient::AESDecrypted(std::string_view msgBytes) { return AESUtil::Decrypt(msgBytes); }

void WebSocketClient::post(int command, const std::string* payload) {
    core::Values v;
    v.reserve(3);
    v.emplace_back(std::static_pointer_cast<WebSocketClient>(shared_from_this()));
    v.emplace_back(static_cast<std::int32_t>(command));
    // The pointer decides, not the length: status messages pass null and carry an empty Value,
    // while a received frame with a zero-length payload still goes through Value::bytes.
    v.emplace_back(payload ? core::Value::bytes(*payload) : core::Value());
    host::MessageCenter::Post("Socket", std::move(v));
}

void WebSocketClient::OnOpen() {
    res::Util::Log("WebScoket OnOpen");
    post(Protocal::Connected, nullptr);
}

void WebSocketClient::OnBinaryRecv(std::string message) {
    // A frame that cannot be read, a question the scripts answer wrongly or a payload that does not decrypt
    // loses that frame only: it is logged and the connection goes on.
    WsCounters::countReceived();
    GameFrame frame;
    try {
        frame = GameFrame::decode(std::move(message));
    } catch (const std::exception& e) {
        res::Util::LogError(std::string("WebSocket frame dropped: ") + e.what());
        return;
    }
    res::Util::Log("收到command: " + std::to_string(frame.command));
    // A second try block, because the command is known by now and the log can name it.
    try {
        if (NeedDecrypted(frame.command)) frame.payload = AESDecrypted(frame.payload);
    } catch (const std::exception& e) {
        res::Util::LogError("WebSocket frame of command " + std::to_string(frame.command) + " dropped: " + e.what());
        return;
    }
    // Outside the try blocks, so an error raised while the message is being posted is not logged
    // as a dropped frame; it passes on to the transport's pump.
    post(frame.command, &frame.payload);
}

void WebSocketClient::OnClosed(const std::shared_ptr<WebSocket>& socket) {
    res::Util::Log("WebScoket OnClosed");
    // _webSocket is not reset here. A closed socket stays in place until the next ReConnect, and
    // IsConnected() answers false because it is no longer open.
    Unsubscribe(socket);
    post(Protocal::Disconnect, nullptr);
}

void WebSocketClient::OnError(const std::shared_ptr<WebSocket>& socket, const WebSocketError& error) {
    res::Util::Log("WebScoket OnError");
    std::string text = error.message;
    // A refused upgrade says more than the transport's message and replaces it: status 403 with
    // "Forbidden" logs "Status Code from Server: 403 and Message: Forbidden".
    if (error.hasResponse)
        text = "Status Code from Server: " + std::to_string(error.statusCode) + " and Message: " + error.statusMessage;
    res::Util::Log("Error Msg: " + text);
    Close(socket); // handlers gone first: an error is never followed by a -3
    post(Protocal::Exception, nullptr);
}

namespace {

// Scripts hold no transport sockets: Close and Unsubscribe take nil from them and ignore it.
void ignoreSocket(const core::Value& socket) {
    if (!socket.isNil()) throw core::Error("WebSocketClient: scripts have no socket object to pass here");
}

std::string_view needBytes(const ByteSource& s, const char* op) {
    if (s.null) throw core::Error(std::string("WebSocketClient.") + op + ": the bytes are nil");
    return s.bytes;
}

const core::Registration registration([](core::TypeRegistry& r) {
    // The casts pick one ReConnect overload each. The static helpers are wrapped in lambdas that
    // take a client and ignore it, so that scripts can call them as methods.
    core::ClassBuilder<WebSocketClient>(r, "WebSocketClient")
        .constructor<>()
        .constant("LENGTH", WebSocketClient::LENGTH)
        .method("Connect", &WebSocketClient::Connect)
        .method("ReConnect", static_cast<void (WebSocketClient::*)(const std::string&)>(&WebSocketClient::ReConnect))
        .method("ReConnect", static_cast<void (WebSocketClient::*)()>(&WebSocketClient::ReConnect))
        .method("DisConnectServer", &WebSocketClient::DisConnectServer)
        .method("Send", &WebSocketClient::Send)
        .method("IsConnected", &WebSocketClient::IsConnected)
        .method("NeedEncrypted", +[](WebSocketClient&, std::int32_t c) { return WebSocketClient::NeedEncrypted(c); })
        .method("NeedDecrypted", +[](WebSocketClient&, std::int32_t c) { return WebSocketClient::NeedDecrypted(c); })
        .method("AESEncrypted", +[](WebSocketClient&, ByteSource s) {
            return ByteArray::make(WebSocketClient::AESEncrypted(needBytes(s, "AESEncrypted")));
        })
        .method("AESDecrypted", +[](WebSocketClient&, ByteSource s) {
            return ByteArray::make(WebSocketClient::AESDecrypted(needBytes(s, "AESDecrypted")));
        })
        .method("Close", +[](WebSocketClient&, const core::Value& socket) { ignoreSocket(socket); })
        .method("Unsubscribe", +[](WebSocketClient&, const core::Value& socket) { ignoreSocket(socket); });
});

} // namespace

} // namespace hearth::net
