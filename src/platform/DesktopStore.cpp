/*
 * Simulates a phone store's purchase flow in memory. A charge numbers the purchase, posts its
 * result and, if it went through, announces it and keeps it in unconsumed_. From there query
 * announces it again until consume removes it by its token. The list and the counter live in the
 * object alone, so they start afresh with each new store.
 */
#include "platform/DesktopStore.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Settings.h"

namespace hearth::platform {

void DesktopStore::charge(const std::string& request) {
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(request, nullptr, false);
    const std::string outcome = engine::Settings::getString("desktop_store_outcome", "success");
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    // A malformed request is answered before the counter moves, so it uses up no order number.
    if (j.is_discarded() || !j.is_object()) {
        result["code"] = 1;
        result["msg"] = "the purchase request is not a JSON object";
        core::Log::warning("sandbox store: the purchase request is not a JSON object");
        engine::HostMessages::post({hostObject_, "PayResult", result.dump()});
        return;
    }
    // Kept as a JSON value, so a product id 7 goes back as 7 and not as "7". A request without one
    // gets an empty text.
    const nlohmann::ordered_json productId = j.contains("productId") ? j["productId"] : nlohmann::ordered_json("");
    // Refused and cancelled purchases take a number as well. If the first fails and the second
    // succeeds, the second has order "SANDBOX.2" and token "sandbox-token-2".
    const int n = ++purchases_;
    const std::string orderId = "SANDBOX." + std::to_string(n);
    if (outcome == "fail" || outcome == "cancel") {
        result["code"] = outcome == "fail" ? 1 : -1;
        result["productId"] = productId;
        result["orderId"] = orderId;
        if (outcome == "fail") result["msg"] = "the sandbox store refused the purchase";
        core::Log::info("sandbox store: purchase " + orderId + " of " + productId.dump() + " ends with " + outcome);
        engine::HostMessages::post({hostObject_, "PayResult", result.dump()});
        return;
    }
    if (outcome != "success")
        core::Log::warning("sandbox store: desktop_store_outcome is \"" + outcome + "\" (success, fail or cancel); taken as success");
    Purchase p{"sandbox-token-" + std::to_string(n), orderId, productId};
    result["code"] = 0;
    result["productId"] = productId;
    result["orderId"] = orderId;
    core::Log::info("sandbox store: purchase " + orderId + " of " + productId.dump() + " went through");
    engine::HostMessages::post({hostObject_, "PayResult", result.dump()});
    // Comes after the PayResult message, the order the host object is to receive, and before the
    // move below, which empties `p`.
    notify(p);
    unconsumed_.push_back(std::move(p));
}

// A token works once: a second consume finds no entry and returns false. The order id is logged
// before the erase, which invalidates `it`.
bool DesktopStore::consume(const std::string& token) {
    const auto it = std::find_if(unconsumed_.begin(), unconsumed_.end(), [&](const Purchase& p) { return p.token == token; });
    if (it == unconsumed_.end()) {
        core::Log::warning("sandbox store: consume of a token that no unconsumed purchase has");
        return false;
    }
    core::Log::info("sandbox store: purchase " + it->orderId + " consumed");
    unconsumed_.erase(it);
    return true;
}

// Announces in order of purchase, oldest first, and removes nothing, so repeated queries repeat
// the messages.
void DesktopStore::query() {
    core::Log::info("sandbox store: " + std::to_string(unconsumed_.size()) + " unconsumed purchase(s)");
    for (const Purchase& p : unconsumed_) notify(p);
}

void DesktopStore::notify(const Purchase& p) {
    nlohmann::ordered_json n = nlohmann::ordered_json::object();
    n["token"] = p.token;
    n["productId"] = p.productId;
    engine::HostMessages::post({hostObject_, "NotifyServer", n.dump()});
}

} // namespace hearth::platform
