#pragma once
// The `--host FILE` format: messages the host application would send, replayed by frame. The host talks to
// the game the way the platform does — a named message with one text argument, sent to a scene object by
// name — so each line names the object, the method and the text:
//
//   {"frame": 30, "object": "AndroidCall", "method": "PayResult", "arg": "ok"}
//
// "arg" may be left out (the empty text). Every component of that object whose class has a method of that name
// receives it, in component order. Lines are one JSON object each; blank lines and lines starting with "#"
// are skipped; a bad line stops the run with FILE:LINE: reason.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::app {

class ScriptedHost {
public:
    struct Message {
        std::int64_t frame = 0;
        int line = 0;
        std::string object, method, arg;
    };

    static ScriptedHost load(const std::string& path);
    static ScriptedHost parse(std::string_view text, std::string_view fileName);

    // Sends every message due by `frame`, in file order within a frame.
    void deliver(std::int64_t frame);
    const std::vector<Message>& messages() const { return messages_; }

    // Sends one message through the engine's send-message mechanism (engine::HostMessages::send): false (and a
    // warning in the log) when no object of that name or no component with that method exists.
    static bool send(const std::string& object, const std::string& method, const std::string& arg);

private:
    std::vector<Message> messages_;
    std::size_t next_ = 0;
};

} // namespace hearth::app
