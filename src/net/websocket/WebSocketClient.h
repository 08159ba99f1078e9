#pragma once
// The binary connection between the game scripts and their server. Scripts make one, connect it to a ws or
// wss address and send commands with payloads; each travels in an 18-byte frame (GameFrame), encrypted with
// the AES session key when the scripts say so ("NeedEncrypted"). Every frame that comes back and every change
// of the connection's state reaches scripts as the message "Socket" (client, command or status, payload)
// through the message center. The client never reconnects by itself.
//
// Main thread only: its handlers run from the transport's pump.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Object.h"
#include "net/buffer/ByteArray.h"
#include "net/websocket/WebSocket.h"

namespace hearth::net {

class WebSocketClient final : public core::Object {
public:
    static constexpr int LENGTH = 16;

    WebSocketClient() = default;
    ~WebSocketClient() override;

    void Connect(const std::string& url);
    void ReConnect(const std::string& url);
    void ReConnect();
    void DisConnectServer();
    // Dropped without a word when there is no socket or it is not open.
    void Send(std::int32_t command, ByteSource msg);
    bool IsConnected() const;

    static void Close(const std::shared_ptr<WebSocket>& socket);
    static void Unsubscribe(const std::shared_ptr<WebSocket>& socket);
    // Ask the scripts' MainCall; no answer at all means yes, a first answer that is not a boolean is an error.
    static bool NeedEncrypted(std::int32_t command);
    static bool NeedDecrypted(std::int32_t command);
    static std::string AESEncrypted(std::string_view msgBytes);
    static std::string AESDecrypted(std::string_view msgBytes);

    const std::shared_ptr<WebSocket>& socket() const { return _webSocket; }
    const std::string& url() const { return _url; }

private:
    void attach(const std::shared_ptr<WebSocket>& socket);
    void OnOpen();
    void OnBinaryRecv(std::string message);
    void OnClosed(const std::shared_ptr<WebSocket>& socket);
    void OnError(const std::shared_ptr<WebSocket>& socket, const WebSocketError& error);
    void post(int command, const std::string* payload);

    std::shared_ptr<WebSocket> _webSocket;
    std::string _url;
};

} // namespace hearth::net
