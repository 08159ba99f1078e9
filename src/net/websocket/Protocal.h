#pragma once
// The connection status codes that stand in place of a command number in "Socket" messages.
namespace hearth::net {

struct Protocal {
    static constexpr int Connected = -1;  // the socket has opened
    static constexpr int Exception = -2;  // the socket reported an error (and has been closed)
    static constexpr int Disconnect = -3; // the socket has closed
};

} // namespace hearth::net
