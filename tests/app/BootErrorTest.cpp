// A package whose script bundle cannot be used fails to boot with an error that names the bundle and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Runner.h"
#include "app/ShellBundles.h"
#include "core/Log.h"
#include "engine/asset/Packer.h"

using namespace hearth;
namespace fs = std::filesystem;

TEST(BootError, ADamagedScriptBundleIsNamedWithWhyItFailed) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("hearth-boot-error-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src" / "lua");
    std::ofstream(root / "src" / "game.json") << R"({"name": "damaged", "version": "1"})";
    std::ofstream(root / "src" / "lua" / "Main.lua") << "Engine.Application.Quit(0)";
    engine::packageGame((root / "src").string(), (root / "pkg").string(), app::shellPackageOptions());
    // Packaging has to come first, because this replaces the bundle it wrote. The new content
    // begins with the four bytes that open a zip entry and then stops, so a look at the start
    // alone would take it for an archive. The stream is a temporary and is closed at the end of
    // the statement, before the run reads the file.
    std::ofstream(root / "pkg" / "assets" / "lua.bundle", std::ios::binary | std::ios::trunc) << "PK\x03\x04 cut short";

    std::vector<std::string> errors;
    const int sink = core::Log::addSink([&](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error) errors.emplace_back(line);
    });
    app::RunOptions o;
    o.game = (root / "pkg").string();
    o.dataDir = (root / "data").string();
    o.headless = true;
    o.dt = 0.02;
    o.frames = 5;
    const int status = app::runGame(o);
    // The sink refers to the local `errors`, so it must be gone before that vector is.
    core::Log::removeSink(sink);
    fs::remove_all(root);

    EXPECT_EQ(status, 1);
    bool named = false;
    std::string all;
    for (const auto& e : errors) {
        all += e + "\n";
        // All three parts must stand in the same error line; spread over several lines they do not
        // count. `all` is gathered only to show the log when the check fails.
        named = named || (e.find("Main.lua") != std::string::npos && e.find("lua.bundle") != std::string::npos &&
                          e.find("not a zip archive") != std::string::npos);
    }
    EXPECT_TRUE(named) << all;
}
