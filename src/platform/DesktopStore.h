#pragma once
// The desktop host's sandbox store: answers a purchase request the way a phone's store flow ends, with two
// messages to the host object: "PayResult" (the purchase result for scripts) and then, for a purchase that
// went through, "NotifyServer" with {"token", "productId"}. Purchases stay unconsumed until "consume" hands
// their token back; "query" announces every unconsumed one again with "NotifyServer".
//
// The outcome comes from the setting desktop_store_outcome: "success" (default), "fail" or "cancel"; the
// result texts are {"code": 0|1|-1, "productId", "orderId"} (and "msg" on failure). The product id is the
// request's member "productId" as it was written (a number stays a number); a request that is no JSON object
// fails with code 1. Tokens are "sandbox-token-N" and never reach a log line.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hearth::platform {

class DesktopStore {
public:
    struct Purchase {
        std::string token, orderId;
        nlohmann::ordered_json productId;
    };

    explicit DesktopStore(std::string hostObject) : hostObject_(std::move(hostObject)) {}

    void charge(const std::string& request);
    // False when no unconsumed purchase has this token.
    bool consume(const std::string& token);
    void query();

    const std::vector<Purchase>& unconsumed() const { return unconsumed_; }

private:
    void notify(const Purchase& p);
    std::string hostObject_;
    std::vector<Purchase> unconsumed_;
    int purchases_ = 0;
};

} // namespace hearth::platform
