// A run makes its data folder at boot but opens the preferences database only when the game first uses it,
// and then in that folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "app/ShellBundles.h"
#include "engine/asset/Packer.h"
#include "engine/object/Engine.h"
#include "engine/platform/Preferences.h"

using namespace hearth;
namespace fs = std::filesystem;

TEST(BootPreferences, TheDatabaseOpensOnFirstUseInTheRunsDataFolder) {
    struct Case {
        const char* name;
        const char* main;
        bool fileAfterRun;
    };
    // The quiet script touches no preference, so no file may appear. The second only reads, and
    // still the file must exist afterwards; a wrong default turns into exit status 3. The third
    // stores a value that is read back from the run's own folder.
    const Case cases[] = {
        {"quiet", "Engine.Application.Quit(0)", false},
        {"reads", "Engine.Application.Quit(Engine.Preferences.GetInt('missing', 7) == 7 and 0 or 3)", true},
        {"writes", "Engine.Preferences.SetInt('runs', 4) Engine.Application.Quit(0)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root =
            fs::temp_directory_path() / ("hearth-boot-prefs-" + std::to_string(::getpid()) + "-" + c.name);
        fs::remove_all(root);
        fs::create_directories(root / "src" / "lua");
        std::ofstream(root / "src" / "game.json") << R"({"name": "boot_prefs", "version": "1"})";
        std::ofstream(root / "src" / "lua" / "Main.lua") << c.main;
        engine::packageGame((root / "src").string(), (root / "pkg").string(), app::shellPackageOptions());
        // A database left open by an earlier run in this process must not be the one this run uses.
        engine::Preferences::open((root / "elsewhere").string());
        app::RunOptions o;
        o.game = (root / "pkg").string();
        o.dataDir = (root / "data").string();
        o.headless = true;
        o.frames = 2;
        const int status = app::runGame(o);
        // The runs share one process and one engine instance, so it is reset before the next case.
        engine::Engine::instance().reset();
        const fs::path file = root / "data" / engine::Preferences::kFileName;
        // Folder and file are checked before the test opens the database itself; otherwise the
        // test could have made the file it is looking for.
        const bool folder = fs::is_directory(root / "data");
        const bool written = fs::exists(file);
        // -1 means the database was not opened again, and 0 that it was opened but holds no
        // "runs", so the two differ in a failure message.
        int runs = -1;
        if (c.fileAfterRun) {
            engine::Preferences::open((root / "data").string());
            runs = engine::Preferences::GetInt("runs", 0);
        }
        // Closed before its folder is removed, so that no open database points at deleted files.
        engine::Preferences::close();
        fs::remove_all(root);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(folder);
        EXPECT_EQ(written, c.fileAfterRun);
        if (std::string(c.name) == "writes") EXPECT_EQ(runs, 4);
    }
}
