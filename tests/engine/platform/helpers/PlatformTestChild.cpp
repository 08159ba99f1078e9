// Started by the platform tests as a separate process.
//   platform_test_child prefs DIR      sets int, float and string preferences in DIR, printing "set N" after each
//                                      Set has returned, until it is killed (it gives up after 60 s)
//   platform_test_child device-id DIR  prints the device id computed without a machine id, stored in DIR
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"

using namespace hearth::engine;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s prefs|device-id DIR\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], dir = argv[2];
    if (mode == "device-id") {
        std::printf("%s\n", Application::computeDeviceId({}, dir).c_str());
        return 0;
    }
    if (mode != "prefs") return 2;
    Preferences::open(dir);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; std::chrono::steady_clock::now() < giveUp; ++i) {
        Preferences::SetInt("int." + std::to_string(i), i);
        Preferences::SetFloat("float." + std::to_string(i), i + 0.5f);
        Preferences::SetString("it's \"" + std::to_string(i) + "\"; DROP TABLE prefs; --", "v" + std::to_string(i));
        // Only after all three Sets have returned does the parent hear of them.
        std::printf("set %d\n", i);
        std::fflush(stdout);
        if (i > 100000) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 3;
}
