#pragma once
// The platform bridges' local peer (tests/peers/platform_peer.py: a social graph and an analytics collector),
// an HTTP server on 127.0.0.1 like the others, so the same helper starts it on a free port and stops it when
// the helper goes (and it stops by itself when the test dies).
#include "../res/HttpPeerTestSupport.h"

namespace hearth::testing::platform {

class PlatformPeer : public http::HttpTransportPeer {
public:
    PlatformPeer() : HttpTransportPeer(options()) {}

private:
    static Options options() {
        Options o;
        o.script = "platform_peer.py";
        return o;
    }
};

} // namespace hearth::testing::platform
