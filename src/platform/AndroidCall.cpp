/*
 * Receives calls from the host application and passes them on, most of them to scripts through
 * CallMain and the picture upload to the image loader. Pay results, event names and login results
 * go on as they came, while NotifyServer first takes its JSON apart into two texts. No state is
 * kept between calls.
 */
#include "platform/AndroidCall.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "host/HostServices.h"
#include "platform/HostCallLog.h"
#include "res/image/ImageUpDownLoader.h"
#include "res/util/Util.h"

namespace hearth::platform {

namespace {

// Reads a member as text whether the sender wrote it as a string or a number. A missing member, or
// one that is null, a boolean, an array or an object, raises an error with its name.
std::string memberText(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) throw core::Error(std::string("NotifyServer: the JSON object has no member \"") + name + "\"");
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
    if (it->is_number_float()) {
        // A whole number written with a fraction or an exponent (12.0, 1e3) reads as its integer text.
        const double d = it->get<double>();
        // The bound lies just under 2^53, so a whole double below it is exact and fits the cast.
        // 2.5 fails the whole-number test and 1e16 the bound; both take the library's own number
        // text.
        if (std::fabs(d) < 9.0e15 && d == std::trunc(d)) return std::to_string(static_cast<std::int64_t>(d));
        return it->dump();
    }
    throw core::Error(std::string("NotifyServer: the member \"") + name + "\" is neither a text nor a number");
}

} // namespace

std::pair<std::string, std::string> AndroidCall::readNotify(const std::string& json) {
    // With exceptions turned off, malformed text comes back as a discarded value, so it ends in
    // the same core::Error as valid JSON that is no object.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw core::Error("NotifyServer: the argument is not a JSON object");
    // A braced list is evaluated from left to right: when both members are missing, the error
    // names the token.
    return {memberText(j, "token"), memberText(j, "productId")};
}

void AndroidCall::PayResult(const std::string& result) { host::HostServices::CallMain({"RechargeResult", result}); }

void AndroidCall::Call(const std::string& eventName) { host::HostServices::CallMain({eventName}); }

void AndroidCall::NotifyServer(const std::string& json) {
    auto [token, productId] = readNotify(json);
    host::HostServices::CallMain({"NotifyServerRechargeResult", std::move(token), std::move(productId)});
}

void AndroidCall::LoginResult(const std::string& json) {
    // Only the log gets the redacted copy; scripts receive the text unchanged.
    res::Util::Log(HostCallLog::redact(json));
    host::HostServices::CallMain({"LoginResult", json});
}

void AndroidCall::UploadHeadImage(const std::string& imageName) {
    res::ImageUpDownLoader* loader = res::ImageUpDownLoader::instance();
    if (!loader) throw core::Error("UploadHeadImage: there is no image cache (ImageUpDownLoader) to upload " + imageName);
    loader->UploadImage(imageName);
}

// Runs during static initialisation. Callers find the methods by these strings, so renaming one
// here breaks them without a compile error.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AndroidCall>(r, "AndroidCall")
        .base<engine::Behaviour>()
        .constructor<>()
        .staticField("diamondCount", &AndroidCall::diamondCount)
        .method("PayResult", &AndroidCall::PayResult)
        .method("Call", &AndroidCall::Call)
        .method("NotifyServer", &AndroidCall::NotifyServer)
        .method("LoginResult", &AndroidCall::LoginResult)
        .method("UploadHeadImage", &AndroidCall::UploadHeadImage);
});

} // namespace hearth::platform
