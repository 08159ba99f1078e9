// A swarm of 20 bots (tests/games/swarm_bot) against the game server peer: every bot finishes, each one knows
// its own index (its echo count is 2 + index % 4), and what the summary says they sent and received is what
// the server counted on its side.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

TEST(Swarm, TwentyBotsAllFinishAndTheirCountsMatchTheServers) {
    const fs::path work = fs::temp_directory_path() / ("hearth-swarm-test-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string source = HEARTH_SOURCE_DIR;
    const std::string peerCommand = "/usr/bin/python3 " + source + "/tests/peers/game_server.py --lifetime 120 --stats-file " +
                                    (work / "peer.json").string();
    FILE* peer = ::popen(peerCommand.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    int port = 0, pid = 0;
    ASSERT_EQ(std::fscanf(peer, "PORT %d PID %d", &port, &pid), 2);
    ::setenv("PEER_PORT", std::to_string(port).c_str(), 1);

    const std::string swarm = std::string(HEARTH_BINARY_DIR) + "/src/app/hearth swarm " + source +
                              "/tests/games/swarm_bot -n 20 --concurrency 8 --dir " + (work / "bots").string() +
                              " --json " + (work / "summary.json").string() + " > " + (work / "out.txt").string() + " 2>&1";
    const int status = std::system(swarm.c_str());

    // The server counts a connection when its end has gone through on its side, which may come a little
    // after the bot saw the close: wait for all twenty, bounded.
    nlohmann::json counted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        counted = readJson(work / "peer.json");
        if (counted.is_object() && counted.value("closed", 0) >= 20) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGTERM);
    ::pclose(peer);

    std::ifstream outFile(work / "out.txt");
    std::stringstream out;
    out << outFile.rdbuf();
    ASSERT_EQ(status, 0) << out.str();
    const nlohmann::json summary = readJson(work / "summary.json");
    ASSERT_TRUE(summary.is_object()) << out.str();
    EXPECT_EQ(summary["clients"], 20);
    EXPECT_EQ(summary["finished"], 20);
    EXPECT_EQ(summary["failed"], 0);

    std::uint64_t expected = 0;
    std::set<long> indices;
    for (const auto& bot : summary["bots"]) {
        const long index = bot["index"];
        indices.insert(index);
        EXPECT_EQ(bot["status"], "exit 0") << index;
        EXPECT_EQ(bot["sent"], 2 + index % 4) << "bot " << index << " did not run as its own index";
        EXPECT_EQ(bot["received"], 2 + index % 4) << index;
        EXPECT_TRUE(fs::exists(bot["log"].get<std::string>())) << index;
        // The table names every bot's log.
        EXPECT_NE(out.str().find(bot["log"].get<std::string>()), std::string::npos) << index;
        expected += 2 + index % 4;
    }
    EXPECT_EQ(indices.size(), 20u);
    EXPECT_EQ(summary["sent"], expected);
    EXPECT_EQ(summary["received"], expected);

    ASSERT_TRUE(counted.is_object());
    EXPECT_EQ(counted["closed"], 20);
    EXPECT_EQ(counted["received"], summary["sent"]);
    EXPECT_EQ(counted["sent"], summary["received"]);
    fs::remove_all(work);
}
