// A swarm of 20 bots (tests/games/swarm_bot) against the game server peer: every bot finishes, each one knows
// its own index (its echo count is 2 + index % 4), and what the summary says they sent and received is what
// the server counted on its side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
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

namespace {

struct SwarmRun {
    int status = 0;
    std::string out;
    nlohmann::json summary;
};

SwarmRun runSwarm(const fs::path& work, const std::string& arguments) {
    const std::string command = std::string(HEARTH_BINARY_DIR) + "/src/app/hearth swarm " + arguments + " --dir " +
                                (work / "bots").string() + " --json " + (work / "summary.json").string() + " > " +
                                (work / "out.txt").string() + " 2>&1";
    SwarmRun r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(work / "out.txt");
    std::stringstream s;
    s << in.rdbuf();
    r.out = s.str();
    r.summary = readJson(work / "summary.json");
    return r;
}

} // namespace

// Bots whose server is not there fail: the table and the JSON say so, and so does the swarm's exit status.
TEST(Swarm, FailedClientsAreCountedAndTheSwarmFails) {
    const fs::path work = fs::temp_directory_path() / ("hearth-swarm-fail-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    ::setenv("PEER_PORT", "1", 1); // nothing listens on port 1
    const SwarmRun r = runSwarm(work, std::string(HEARTH_SOURCE_DIR) + "/tests/games/swarm_bot -n 3");
    EXPECT_EQ(r.status, 1) << r.out;
    ASSERT_TRUE(r.summary.is_object()) << r.out;
    EXPECT_EQ(r.summary["finished"], 0);
    EXPECT_EQ(r.summary["failed"], 3);
    for (const auto& bot : r.summary["bots"]) EXPECT_EQ(bot["status"], "exit 1") << r.out;
    EXPECT_NE(r.out.find("swarm: 3 clients, 0 finished, 3 failed"), std::string::npos) << r.out;
    fs::remove_all(work);
}

// While clients run, a summary line comes every second; at most C run at once.
TEST(Swarm, ALiveLineShowsRunningClientsWithinTheConcurrency) {
    const fs::path work = fs::temp_directory_path() / ("hearth-swarm-live-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const SwarmRun r = runSwarm(work, std::string(HEARTH_SOURCE_DIR) + "/tests/games/automation_widgets -n 3 "
                                                                       "--concurrency 2 --seconds 1.3");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 running, 0 finished, 0 failed, 1 waiting; 0.0 msg/s sent, 0.0 msg/s received"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("3 running"), std::string::npos) << r.out;
    ASSERT_TRUE(r.summary.is_object()) << r.out;
    EXPECT_EQ(r.summary["finished"], 3);
    fs::remove_all(work);
}
