/*
 * Simulates rewarded videos with a queue of events. Registering or showing a placement only
 * appends events, and pump() takes one off per call and passes it to the listeners. The ready_ map
 * ties the two ends together: show() clears a placement's flag and the Loaded event sets it again
 * when pump() reaches it. init() must come before registration, which looks at its result.
 */
#include "platform/SandboxAdvertSdk.h"

#include <algorithm>
#include <cctype>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/Settings.h"

namespace hearth::platform {

namespace {

using Kind = AdvertEvent::Kind;

// An empty text gives no pieces, but empty pieces between bars are kept: "a||b" gives "a", "" and
// "b". For the last piece bar is npos, and substr cuts the oversized count at the end of the text.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        out.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

} // namespace

SandboxAdvertSettings SandboxAdvertSettings::fromSettings() {
    using engine::Settings;
    SandboxAdvertSettings s;
    s.unfilled = splitBars(Settings::getString("advert_sandbox_unfilled", ""));
    const auto outcomes = splitBars(Settings::getString("advert_sandbox_outcomes", "reward"));
    for (const std::string& o : outcomes)
        if (o != "reward" && o != "close" && o != "fail")
            throw core::Error("advert_sandbox_outcomes: \"" + o + "\" is none of reward, close, fail");
    // show() indexes this list up to size() - 1, so it must not be empty; an empty setting keeps
    // the default "reward".
    if (!outcomes.empty()) s.outcomes = outcomes;
    s.click = Settings::getBool("advert_sandbox_click", false);
    s.registerError = Settings::getString("advert_sandbox_register_error", "");
    return s;
}

bool SandboxAdvertSdk::validCredentials(const std::string& appId, const std::string& appKey) {
    if (appId.size() != 14 || appKey.size() != 32) return false;
    // The character type matters: isalnum and isxdigit are undefined for negative values, which a
    // plain char may hold.
    for (unsigned char c : appId)
        if (!std::isalnum(c)) return false;
    for (unsigned char c : appKey)
        if (!std::isxdigit(c)) return false;
    return true;
}

void SandboxAdvertSdk::init(const std::string& appId, const std::string& appKey) {
    initialised_ = validCredentials(appId, appKey);
    if (!initialised_)
        core::Log::error("advert sandbox: the application id or key (settings advert_app_id, advert_app_key) is "
                         "missing or malformed: an id of 14 letters and digits and a key of 32 hexadecimal digits "
                         "are expected; no advert will load");
    else if (debugLog_)
        core::Log::info("advert sandbox: initialised for the channel " + channel_);
}

void SandboxAdvertSdk::addAutoLoadPlacements(const std::vector<std::string>& placementIds) {
    // Throws before anything is recorded, so a refused registration changes neither registrations_
    // nor ready_.
    if (!settings_.registerError.empty()) throw core::Error(settings_.registerError);
    for (const std::string& id : placementIds) {
        registrations_.push_back(id);
        if (ready_.count(id)) continue; // already auto-loading
        ready_[id] = false;
        const auto& unfilledIds = settings_.unfilled;
        const bool unfilled = std::find(unfilledIds.begin(), unfilledIds.end(), id) != unfilledIds.end();
        // Decided here and not at delivery; a missing initialisation takes precedence over the
        // unfilled list.
        if (!initialised_)
            events_.push_back({Kind::LoadFailed, id, {}, {"2002", "the SDK is not initialised"}});
        else if (unfilled)
            events_.push_back({Kind::LoadFailed, id, {}, {"4001", "no fill"}});
        else
            events_.push_back({Kind::Loaded, id, {}, {}});
    }
}

bool SandboxAdvertSdk::hasReadyAd(const std::string& placementId) {
    const auto it = ready_.find(placementId);
    return it != ready_.end() && it->second;
}

void SandboxAdvertSdk::show(const std::string& placementId) {
    if (!hasReadyAd(placementId)) return;
    // Stays false until pump() reaches the Loaded event queued last below, so a second show()
    // before then does nothing.
    ready_[placementId] = false;
    // The count of earlier showings is the index, held at the last word: with "close|reward" the
    // first three showings take indexes 0, 1 and 1. The increment follows, so the first record is
    // sandbox-imp-1.
    const std::string& outcome = settings_.outcomes[std::min(showings_, settings_.outcomes.size() - 1)];
    ++showings_;
    AdvertRecord record;
    record["id"] = "sandbox-imp-" + std::to_string(showings_);
    record["placement_id"] = placementId;
    record["network_name"] = "sandbox";
    record["channel"] = channel_;
    if (outcome == "fail") {
        events_.push_back({Kind::Failed, placementId, record, {"5001", "video failed to play"}});
    } else {
        events_.push_back({Kind::Started, placementId, record, {}});
        if (settings_.click) events_.push_back({Kind::Clicked, placementId, record, {}});
        if (outcome == "reward") {
            events_.push_back({Kind::Ended, placementId, record, {}});
            events_.push_back({Kind::Rewarded, placementId, record, {}});
        }
        events_.push_back({Kind::Closed, placementId, record, {}});
    }
    // Auto-load: the next advert of the placement.
    events_.push_back({Kind::Loaded, placementId, {}, {}});
}

void SandboxAdvertSdk::pump() {
    if (events_.empty()) return;
    // Moved out and popped before delivery, because a listener may call show(), which appends to
    // the same queue.
    const AdvertEvent e = std::move(events_.front());
    events_.pop_front();
    // Set before the listeners run, so a loaded handler already finds hasReadyAd() true.
    if (e.kind == Kind::Loaded) ready_[e.placementId] = true;
    deliverAdvertEvent(listeners_, e);
}

} // namespace hearth::platform
