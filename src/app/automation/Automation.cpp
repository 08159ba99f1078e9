/*
 * Lets an outside client drive and inspect a run through JSON requests that carry a token.
 * Requests taken from the server pass through handle, which checks them, to perform, which answers
 * at once, queues a task or starts a step. Tasks send input or test a condition, one step per
 * beginFrame, and answer when they finish. serveHeld takes requests too and answers a finished
 * step, but moves no task forward. Replies still waiting are kept so that the destructor can
 * answer them.
 */
#include "app/automation/Automation.h"

#include <cmath>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include "app/automation/AutomationScene.h"
#include "core/Error.h"
#include "engine/asset/Texture.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformSink.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "host/HostServices.h"
#include "net/crypto/Base64.h"

namespace hearth::app {

using nlohmann::json;

namespace {

constexpr int kTouchId = 0;

// Names and script texts may hold bytes that are not valid UTF-8. The replace handler swaps them
// for the replacement character, where the default handler would throw and lose the answer. The
// indent of -1 keeps the answer on one line.
std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The body must be a JSON object. "id" and "ok" are set last, so they win over fields of the same
// name in it.
json answer(const json& id, json body) {
    body["id"] = id;
    body["ok"] = true;
    return body;
}

json failure(const json& id, const std::string& message) { return {{"id", id}, {"ok", false}, {"error", message}}; }

// A point in top-left screen pixels: "x" and "y", or the middle of a named object's rectangle.
core::Vector2 target(const json& where, bool mustBeActive) {
    // One coordinate alone is an error and does not fall back to the search by name, so a mistyped
    // point cannot hit some object instead.
    if (where.contains("x") || where.contains("y")) {
        if (!where.contains("x") || !where.contains("y") || !where["x"].is_number() || !where["y"].is_number())
            throw core::Error("a point needs the numbers \"x\" and \"y\"");
        return {where["x"].get<float>(), where["y"].get<float>()};
    }
    const engine::SceneObject& o = AutomationScene::find(where);
    if (mustBeActive && !o.activeInHierarchy()) throw core::Error("the object " + AutomationScene::path(o) + " is inactive");
    const auto r = AutomationScene::screenRect(o);
    if (!r) throw core::Error("the object " + AutomationScene::path(o) + " has no rectangle on the screen");
    // The middle of the rectangle: x 100 with width 40 gives 120.
    return {r->x + r->width / 2, r->y + r->height / 2};
}

// Callers convert when they send each touch, not when the request arrives, so the screen height of
// that frame is used.
core::Vector2 engineAt(core::Vector2 topLeft) {
    return engine::PlatformSink::fromTopLeft(topLeft.x, topLeft.y, engine::Screen::height());
}

core::Value toValue(const json& j) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    // Integers are tested before numbers in general, since is_number is true for both and would
    // turn 3 into the double 3.0.
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_array()) {
        core::Values v;
        for (const auto& e : j) v.push_back(toValue(e));
        return v;
    }
    throw core::Error("a call argument must be null, a boolean, a number, a text or an array");
}

json fromValue(const core::Value& v) {
    if (v.isNil()) return nullptr;
    if (v.isBool()) return v.asBool();
    if (v.isInteger()) return v.asInt64();
    if (v.isNumber()) {
        // Script numbers are doubles: whole ones go out as JSON integers.
        const double d = v.asNumber();
        // The bound lies just under 2^53 (about 9.007e15), up to which a double holds each whole
        // number exactly. So 3.0 goes out as 3, while 2.5 and 1e16 stay doubles. NaN and infinity
        // fail the test and are written as null by the JSON library.
        if (std::abs(d) < 9.0e15 && d == std::trunc(d)) return static_cast<std::int64_t>(d);
        return d;
    }
    if (v.isText()) return v.asText();
    if (v.isArray()) {
        json a = json::array();
        for (const auto& e : v.asArray()) a.push_back(fromValue(e));
        return a;
    }
    // Kinds with no JSON form go out as their kind name in angle brackets, which tells the client
    // what came back but cannot be passed in again as the same value.
    return std::string("<") + core::kindName(v.kind()) + ">";
}

// What "wait" waits for, checked at every frame start.
std::function<bool()> condition(const json& r) {
    // Each test returned below holds its own copy of the request, as it outlives the call, and
    // searches the scene afresh each time, so it keeps no pointer to an object that may be
    // destroyed between frames. An unknown word throws here, before any task is queued.
    const std::string what = r.value("until", "exists");
    if (what == "exists") return [r] { return !AutomationScene::findAll(r).empty(); };
    if (what == "gone") return [r] { return AutomationScene::findAll(r).empty(); };
    if (what == "active")
        return [r] {
            auto found = AutomationScene::findAll(r);
            return !found.empty() && found.front()->activeInHierarchy();
        };
    if (what == "inactive")
        return [r] {
            auto found = AutomationScene::findAll(r);
            // A missing object does not count as inactive; only "gone" is met by an empty search.
            // Where several objects match, the first one decides.
            return !found.empty() && !found.front()->activeInHierarchy();
        };
    if (what == "interactable")
        return [r] {
            auto found = AutomationScene::findAll(r);
            return !found.empty() && AutomationScene::describe(*found.front(), false)["interactable"] == true;
        };
    if (what == "text") {
        if (!r.contains("text") || !r["text"].is_string()) throw core::Error("wait until \"text\" needs \"text\"");
        return [r] {
            auto found = AutomationScene::findAll(r);
            return !found.empty() && AutomationScene::describe(*found.front(), false)["text"] == r["text"];
        };
    }
    throw core::Error("wait until \"" + what + "\" is not known: exists, gone, active, inactive, interactable or text");
}

} // namespace

Automation::Automation(int port, std::string token, engine::PlatformSink& sink)
    : server_(port), token_(std::move(token)), sink_(sink) {
    // An empty token would match nothing in sameToken, so a random one takes its place.
    if (token_.empty()) token_ = randomToken();
}

// Answers whatever is still open, so that a client is not left waiting. The id is null because
// only the reply is kept, not the request.
Automation::~Automation() {
    for (auto& reply : open_) reply->answer(text(failure(nullptr, "the run ended")));
    if (stepReply_) stepReply_->answer(text(failure(nullptr, "the run ended")));
}

bool Automation::sameToken(const std::string& given, const std::string& expected) {
    // The lengths are no secret worth keeping (a random token's is known); the bytes are compared in full.
    if (given.size() != expected.size() || expected.empty()) return false;
    // Unlike memcmp, this takes the same time wherever the first difference lies, so the time does
    // not show how many leading bytes were right.
    return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string Automation::randomToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw core::Error("automation: no random bytes from the system for the token");
    static const char* hex = "0123456789abcdef";
    std::string t;
    // Two hex digits per byte, high half first: 0xa7 becomes "a7", and 16 bytes make 32
    // characters.
    for (unsigned char b : bytes) {
        t += hex[b >> 4];
        t += hex[b & 15];
    }
    return t;
}

// New requests are handled before the tasks run, so a tap that arrives now sends its touch in this
// same frame.
void Automation::beginFrame() {
    for (const auto& request : server_.take()) handle(request);
    if (stepping()) --stepsLeft_;
    // One step of every task; those that have answered leave.
    std::vector<Task> still;
    // A task returns true once it has answered. Nothing may add to tasks_ during this loop: that
    // could invalidate the iteration, and the assignment below would drop the addition. Only
    // perform queues tasks, and it has finished by now.
    for (auto& task : tasks_)
        if (!task()) still.push_back(std::move(task));
    tasks_ = std::move(still);
    for (auto it = open_.begin(); it != open_.end();) it = (*it)->answered() ? open_.erase(it) : it + 1;
}

void Automation::serveHeld() {
    // The finished step is answered before new requests are taken, so a client's next "step" finds
    // stepReply_ free. A tap or wait that arrives here is queued and starts with the next
    // beginFrame.
    if (stepReply_ && stepsLeft_ == 0) {
        stepAnswer_();
        stepReply_.reset();
    }
    for (const auto& request : server_.take()) handle(request);
}

void Automation::handle(const AutomationServer::Request& request) {
    const json r = json::parse(request.text, nullptr, false);
    // Text that does not parse gives a discarded value, which is no object either, so this one
    // test covers both cases.
    if (!r.is_object()) {
        request.reply->answer(text(failure(nullptr, "a request must be a JSON object")));
        return;
    }
    const json id = r.contains("id") ? r["id"] : json(nullptr);
    if (!r.contains("token") || !r["token"].is_string() || !sameToken(r["token"].get<std::string>(), token_)) {
        request.reply->answer(text(failure(id, "a wrong or missing token")));
        return;
    }
    // Errors thrown while a request is read, including the JSON library's own for a field of the
    // wrong type, become a failed answer with the client's id. Queued tasks run outside this
    // handler, so perform checks the fields before it queues them.
    try {
        perform(r, request.reply);
    } catch (const std::exception& e) {
        request.reply->answer(text(failure(id, e.what())));
    }
}

// Each op answers through done, queues a task with later, stores the reply for a step, or throws
// and leaves the answer to handle. A new op must do one of these, or its client waits until the
// run ends.
void Automation::perform(const json& r, const std::shared_ptr<AutomationServer::Reply>& reply) {
    const json id = r.contains("id") ? r["id"] : json(nullptr);
    const std::string op = r.value("op", "");
    // Holds the reply and the id by value, because tasks call it frames after the request is gone.
    auto done = [reply, id](json body) { reply->answer(text(answer(id, std::move(body)))); };
    auto later = [this, reply](Task task) {
        open_.push_back(reply);
        tasks_.push_back(std::move(task));
    };

    if (op == "info") {
        done({{"frame", engine::Time::frameCount}, {"time", engine::Time::unscaledTime}, {"paused", paused_},
              {"width", engine::Screen::width()}, {"height", engine::Screen::height()},
              {"game", engine::Application::gameName()}});
    } else if (op == "find") {
        json objects = json::array();
        for (auto* o : AutomationScene::findAll(r)) objects.push_back(AutomationScene::describe(*o, false));
        done({{"objects", std::move(objects)}});
    } else if (op == "get") {
        done({{"object", AutomationScene::describe(AutomationScene::find(r), true)}});
    } else if (op == "tap") {
        // The point is worked out once, now: if the object moves before the touch, the touch does
        // not follow it.
        const core::Vector2 at = target(r, true);
        // The count is shared through a pointer so that the task can advance it although its
        // captures are const. Press, release and answer take three successive frames, so the
        // client hears back only after the frame with the release has begun and passed.
        auto frame = std::make_shared<int>(0);
        later([this, at, frame, done] {
            switch ((*frame)++) {
            case 0: sink_.touch(engine::TouchPhase::Began, kTouchId, engineAt(at)); return false;
            case 1: sink_.touch(engine::TouchPhase::Ended, kTouchId, engineAt(at)); return false;
            default: done({{"x", at.x}, {"y", at.y}, {"frame", engine::Time::frameCount}}); return true;
            }
        });
    } else if (op == "drag") {
        if (!r.contains("from") || !r.contains("to")) throw core::Error("drag needs \"from\" and \"to\"");
        // The object a drag starts on must be active; the one it ends on may be inactive.
        const core::Vector2 from = target(r["from"], true), to = target(r["to"], false);
        const int moves = r.value("frames", 10);
        if (moves < 1 || moves > 10000) throw core::Error("drag \"frames\" must be 1 to 10000");
        auto frame = std::make_shared<int>(0);
        later([this, from, to, moves, frame, done] {
            const int f = (*frame)++;
            if (f == 0) sink_.touch(engine::TouchPhase::Began, kTouchId, engineAt(from));
            else if (f <= moves) {
                // With 10 moves from x 100 to 200, step 3 gives 130 and step 10 exactly 200. The
                // press is step 0, the release step 11 and the answer step 12. At least one move
                // is required above, so this never divides by zero.
                const float t = static_cast<float>(f) / static_cast<float>(moves);
                sink_.touch(engine::TouchPhase::Moved, kTouchId,
                            engineAt({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}));
            } else if (f == moves + 1) sink_.touch(engine::TouchPhase::Ended, kTouchId, engineAt(to));
            else {
                done({{"frame", engine::Time::frameCount}});
                return true;
            }
            return false;
        });
    } else if (op == "type") {
        if (!r.contains("text") || !r["text"].is_string()) throw core::Error("type needs \"text\"");
        const std::string typed = r["text"];
        auto frame = std::make_shared<int>(0);
        later([this, typed, frame, done] {
            // The text goes in on the first step and the answer on the second, so the frame that
            // received it has had its turn.
            if ((*frame)++ == 0) {
                sink_.text(typed);
                return false;
            }
            done({{"frame", engine::Time::frameCount}});
            return true;
        });
    } else if (op == "key") {
        if (!r.contains("code") || !r["code"].is_number_integer()) throw core::Error("key needs the key code \"code\"");
        const int code = r["code"];
        auto frame = std::make_shared<int>(0);
        later([this, code, frame, done] {
            switch ((*frame)++) {
            case 0: sink_.keyDown(code); return false;
            case 1: sink_.keyUp(code); return false;
            default: done({{"frame", engine::Time::frameCount}}); return true;
            }
        });
    } else if (op == "wait") {
        const double timeout = r.value("timeout", 10.0);
        if (!(timeout >= 0)) throw core::Error("wait \"timeout\" must be a number of seconds, 0 or more");
        auto met = condition(r);
        // The result is dropped: the call is made for its error, which can still reach handle from
        // here.
        AutomationScene::findAll(r); // a request that names no object fails now
        const double start = engine::Time::unscaledTime;
        const std::string what = r.value("until", "exists");
        // A condition that already holds is answered at once, without waiting for a frame, even
        // with a timeout of 0.
        if (met()) {
            done({{"frame", engine::Time::frameCount}, {"waited", 0.0}});
            return;
        }
        later([met, start, timeout, what, done, reply, id] {
            // The condition is tested before the clock, so one that comes true on the deadline
            // frame still succeeds. With a timeout of 0 an unmet condition fails at the task's
            // first step. Time is only checked when beginFrame runs.
            if (met()) {
                done({{"frame", engine::Time::frameCount}, {"waited", engine::Time::unscaledTime - start}});
                return true;
            }
            if (engine::Time::unscaledTime - start >= timeout) {
                reply->answer(text(failure(id, "timed out after " + std::to_string(timeout) +
                                                   " s of game time waiting until " + what)));
                return true;
            }
            return false;
        });
    } else if (op == "call") {
        if (!r.contains("function") || !r["function"].is_string()) throw core::Error("call needs \"function\"");
        core::Values args;
        if (r.contains("args")) {
            if (!r["args"].is_array()) throw core::Error("call \"args\" must be an array");
            for (const auto& a : r["args"]) args.push_back(toValue(a));
        }
        // Runs straight away, not as a task. If callFunction gives no value, "results" is null; an
        // empty list of results goes out as [].
        const auto results = host::HostServices::callFunction(r["function"].get<std::string>(), args);
        json out = nullptr;
        if (results) {
            out = json::array();
            for (const auto& v : *results) out.push_back(fromValue(v));
        }
        done({{"results", std::move(out)}});
    } else if (op == "capture") {
        // Draws anew for the request, so a capture also works while the run is held. The PNG is
        // sent as Base64 because JSON text cannot carry raw bytes.
        const engine::RendererFrame& frame = engine::Renderer::instance().render();
        const std::string png = frame.toTexture()->encodePng();
        done({{"width", frame.width}, {"height", frame.height}, {"png", net::Base64::encode(png)}});
    } else if (op == "pause") {
        paused_ = true;
        done({{"frame", engine::Time::frameCount}});
    } else if (op == "resume") {
        paused_ = false;
        // Clears steps not yet run, so that a later pause does not begin with some left over.
        stepsLeft_ = 0;
        done({{"frame", engine::Time::frameCount}});
    } else if (op == "step") {
        if (!paused_) throw core::Error("step needs a paused run (op \"pause\" first)");
        // There is one slot for a waiting step, and a second request would overwrite the first
        // one's reply.
        if (stepReply_) throw core::Error("a step is already under way");
        const long frames = r.value("frames", 1L);
        if (frames < 1 || frames > 1000000) throw core::Error("step \"frames\" must be 1 to 1000000");
        // beginFrame counts this down and serveHeld answers once it is 0. The answer is built at
        // that point, so it reports the frame reached, not the one the request came in on.
        stepsLeft_ = frames;
        stepReply_ = reply;
        stepAnswer_ = [done] { done({{"frame", engine::Time::frameCount}}); };
    } else if (op == "quit") {
        const int code = r.value("code", 0);
        if (code < 0 || code > 255) throw core::Error("quit \"code\" must be 0 to 255");
        // The answer is given before Quit, so that the client gets a normal reply to its request.
        done({{"frame", engine::Time::frameCount}});
        engine::Application::Quit(code);
    } else {
        throw core::Error("unknown op \"" + op + "\"");
    }
}

} // namespace hearth::app
