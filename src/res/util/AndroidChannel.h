#pragma once
// The distribution channel id of this build, read and written through Util.GetChannelId/SetChannelId and
// by the host application bridge.
#include <string>

namespace hearth::res {

struct AndroidChannel {
    static inline std::string id = "GooglePlay";
};

} // namespace hearth::res
