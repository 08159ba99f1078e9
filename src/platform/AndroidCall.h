#pragma once
// Calls in from the host application: a component on the scene object the host addresses, whose methods the
// host invokes by name with one text argument (engine::HostMessages). Each forwards the news to scripts
// through "MainCall" (HostServices::CallMain), directly: host messages arrive on the main thread. Before the
// script host has booted a forwarded callback is dropped.
//
//   PayResult(result)   -> "RechargeResult", result (passed through unread)
//   Call(name)          -> name alone
//   NotifyServer(json)  -> "NotifyServerRechargeResult", token, productId (both as texts; a number becomes its
//                          decimal text); a text that is no JSON object, or lacks a member, raises and nothing
//                          reaches scripts
//   LoginResult(json)   -> the JSON to the utility log (secret members masked), then "LoginResult", json
//   UploadHeadImage(name) -> the image cache uploads the picture of that name from its head folder
//
// Other platform code that has a login result (the social login) hands it to LoginResult of the AndroidCall
// component on its own scene object.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/object/Behaviour.h"

namespace hearth::platform {

class AndroidCall : public engine::Behaviour {
public:
    // Kept for scripts; the shell neither reads nor writes it.
    static inline std::int32_t diamondCount = 0;

    void PayResult(const std::string& result);
    void Call(const std::string& eventName);
    void NotifyServer(const std::string& json);
    void LoginResult(const std::string& json);
    void UploadHeadImage(const std::string& imageName);

    // The token and the product id of a "NotifyServer" text, in that order whatever the members' order;
    // core::Error naming what is wrong.
    static std::pair<std::string, std::string> readNotify(const std::string& json);
};

} // namespace hearth::platform
