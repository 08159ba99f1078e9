// A run without a window draws no frame of its own: only the one a screenshot asks for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Runner.h"
#include "app/ShellBundles.h"
#include "engine/asset/Packer.h"
#include "engine/render/Renderer.h"

using namespace hearth;
namespace fs = std::filesystem;

TEST(HeadlessFrames, OnlyTheCapturedFrameIsDrawn) {
    const fs::path root = fs::temp_directory_path() / ("hearth-headless-frames-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src" / "lua");
    std::ofstream(root / "src" / "game.json") << R"({"name": "headless_frames", "version": "1"})";
    // Thirty frames go by, then one capture, then ten more frames.
    std::ofstream(root / "src" / "lua" / "Main.lua") << R"(
function MainCall(...) return nil end
StartCoroutine(function()
    while Engine.Time.frameCount < 30 do WaitForEndOfFrame() end
    local done = false
    Util.CaptureScreen(function() done = true end)
    while not done and Engine.Time.time < 5 do WaitForEndOfFrame() end
    local stop = Engine.Time.frameCount + 10
    while Engine.Time.frameCount < stop do WaitForEndOfFrame() end
    Engine.Application.Quit(done and 0 or 3)
end)
)";
    engine::packageGame((root / "src").string(), (root / "pkg").string(), app::shellPackageOptions());
    app::RunOptions o;
    o.game = (root / "pkg").string();
    o.dataDir = (root / "data").string();
    o.headless = true;
    o.dt = 0.02;
    // The script normally quits soon after frame 40. If the capture never finishes, this cap ends
    // the run first: at 0.02 seconds a frame, the script's own limit of 5 seconds lies at frame
    // 250.
    o.frames = 200;
    o.width = 64;
    o.height = 48;
    // The renderer is shared by the whole process and its count may already be above zero, so the
    // test measures the difference over the run.
    const long before = engine::Renderer::instance().framesRendered();
    const int status = app::runGame(o);
    const long drawn = engine::Renderer::instance().framesRendered() - before;
    // Has to be looked up before the folder is removed in the next step.
    const bool written = fs::exists(root / "data" / "ScreenShot.png");
    fs::remove_all(root);
    // The script quits with 0 only if the capture callback ran, and with 3 otherwise.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(written);
    // About forty frames pass without a capture, so a renderer that drew each of them would give a
    // far larger number than 1.
    EXPECT_EQ(drawn, 1);
}
