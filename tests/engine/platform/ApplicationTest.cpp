/*
 * Tests what the engine reports about its machine and process: device id, network interfaces, data
 * folders, quit requests and screen size. Several cases set a value through the static C++
 * functions and read it back by name through the type registry, or the other way round. Those
 * settings do not belong to a fixture object, so the engine is reset after each test, while every
 * test gets a temporary folder of its own. The device id cases also start child processes on that
 * folder, to show that separate processes agree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "PlatformTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/object/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace hearth;
using engine::Application;
using engine::NetworkInterface;
using engine::Reachability;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Engine::instance().reset();
        for (auto& [name, value] : savedEnv) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    // A null value removes the variable. This member hides the C function of the same name, so the
    // calls inside need the leading ::.
    void setenv(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, since the pointer from getenv may not survive
        // it. nullopt records that the variable was not set, which differs from set but empty.
        savedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }
    void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
    test::TempDir dir;
};

// Exactly 40 lower-case hex digits; an upper-case digit fails.
bool isDeviceId(const std::string& id) {
    return id.size() == 40 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Both names must be registered, as the lookups are dereferenced directly. A static property has
// no object to read from, hence the null instance.
core::Value readStatic(const char* cls, const char* name) {
    return core::TypeRegistry::instance().find(cls)->findStaticProperty(name)->read(nullptr);
}

} // namespace

TEST_F(ApplicationTest, DeviceIdWithoutMachineIdIsStoredOnceAndSharedAcrossProcesses) {
    // The listed file does not exist, so an id is made and stored in the folder. The next call has
    // no candidates at all and must find that stored id.
    const std::string first = Application::computeDeviceId({dir.path() / "no-machine-id"}, dir.path());
    EXPECT_TRUE(isDeviceId(first)) << first;
    EXPECT_EQ(Application::computeDeviceId({}, dir.path()), first);

    // The child gets the same folder as an argument and prints its id as its first line.
    test::ChildProcess child({test::childProgram(), "device-id", dir.str()});
    std::string line;
    ASSERT_TRUE(child.readLine(line));
    EXPECT_EQ(line, first);
    EXPECT_EQ(child.wait(), 0);

    // Another data folder on a machine without an id gets another id.
    test::TempDir other;
    EXPECT_NE(Application::computeDeviceId({}, other.path()), first);
}

TEST_F(ApplicationTest, TheFirstProcessToStoreTheIdWins) {
    // Two processes that start together on a fresh folder agree on one id.
    test::ChildProcess a({test::childProgram(), "device-id", dir.str()});
    // Started before anything is read from the first child, so the two can overlap. Either may
    // store its id first, so the test compares the ids and expects no particular one.
    test::ChildProcess b({test::childProgram(), "device-id", dir.str()});
    std::string idA, idB;
    ASSERT_TRUE(a.readLine(idA));
    ASSERT_TRUE(b.readLine(idB));
    EXPECT_TRUE(isDeviceId(idA)) << idA;
    EXPECT_EQ(idA, idB);
    EXPECT_EQ(Application::computeDeviceId({}, dir.path()), idA);
}

TEST_F(ApplicationTest, DeviceIdFromTheMachineIdIsAHashOfIt) {
    const auto empty = dir.path() / "empty-id", machine = dir.path() / "machine-id", other = dir.path() / "other-id";
    // A file with only white space counts as having no id, and the next candidate is used. That is
    // why {empty, machine} and {machine} give the same result below.
    writeFile(empty, "  \n");
    writeFile(machine, "0123456789abcdef0123456789abcdef\n");
    writeFile(other, "fedcba9876543210fedcba9876543210\n");
    const std::string id = Application::computeDeviceId({empty, machine}, dir.path());
    EXPECT_TRUE(isDeviceId(id)) << id;
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos); // the machine id itself never shows
    EXPECT_EQ(Application::computeDeviceId({machine}, dir.path()), id);
    EXPECT_NE(Application::computeDeviceId({other}, dir.path()), id);
    // Nothing was stored: the machine id was enough.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "device-id"));

    Application::setDataDirectory(dir.str());
    // This id depends on the machine running the test, so only its form and its stability are
    // checked.
    const std::string machineWide = Application::deviceUniqueIdentifier();
    EXPECT_TRUE(isDeviceId(machineWide));
    EXPECT_EQ(Application::deviceUniqueIdentifier(), machineWide);
}

TEST_F(ApplicationTest, ReachabilityComesFromInterfacesThatAreUpWithAnAddress) {
    auto iface = [](std::string name, bool up, bool loopback, std::vector<std::string> v4, std::vector<std::string> v6) {
        NetworkInterface i;
        i.name = std::move(name);
        i.up = up;
        i.loopback = loopback;
        i.ipv4 = std::move(v4);
        i.ipv6 = std::move(v6);
        return i;
    };
    const auto lo = iface("lo", true, true, {"127.0.0.1"}, {"::1"});
    const auto eth = iface("eth0", true, false, {"10.1.2.3"}, {});
    const auto ethDown = iface("eth0", false, false, {"10.1.2.3"}, {});
    // A link-local address (fe80::) reaches no further than its own link, so it does not count as
    // being connected, unlike the IPv6 address of wlan6.
    const auto linkLocalOnly = iface("wlan0", true, false, {}, {"fe80::1%wlan0"});
    const auto wlan6 = iface("wlan0", true, false, {}, {"2001:db8::5"});
    const auto wwan = iface("wwan0", true, false, {"100.64.0.9"}, {});
    const auto noAddress = iface("eth1", true, false, {}, {});
    // Loopback, an interface that is down and one without an address add nothing. With both kinds
    // present the local network wins over the carrier, even when the carrier is listed first.
    const std::vector<std::pair<std::vector<NetworkInterface>, Reachability>> cases = {
        {{}, Reachability::NotReachable},
        {{lo}, Reachability::NotReachable},
        {{lo, ethDown}, Reachability::NotReachable},
        {{lo, linkLocalOnly, noAddress}, Reachability::NotReachable},
        {{lo, eth}, Reachability::ReachableViaLocalArea},
        {{wlan6}, Reachability::ReachableViaLocalArea},
        {{lo, wwan}, Reachability::ReachableViaCarrier},
        {{wwan, eth}, Reachability::ReachableViaLocalArea},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Application::reachabilityOf(cases[i].first), cases[i].second) << "case " << i;

    // The override takes precedence over the machine's real interfaces, so the result is the same
    // wherever the test runs.
    Application::setReachabilityOverride(Reachability::NotReachable);
    EXPECT_EQ(Application::internetReachability(), Reachability::NotReachable);
    EXPECT_EQ(readStatic("Engine.Application", "internetReachability").asInt64(), 0);
}

TEST_F(ApplicationTest, ListsTheMachinesInterfacesWithTheirAddresses) {
    const auto interfaces = Application::networkInterfaces();
    auto lo = std::find_if(interfaces.begin(), interfaces.end(), [](const NetworkInterface& i) { return i.loopback; });
    // Must be an ASSERT: lo is dereferenced below, which would be invalid at end().
    ASSERT_NE(lo, interfaces.end());
    EXPECT_TRUE(lo->up);
    EXPECT_NE(std::find(lo->ipv4.begin(), lo->ipv4.end(), "127.0.0.1"), lo->ipv4.end());
    // Each interface appears once, however many addresses it has.
    for (const auto& i : interfaces)
        EXPECT_EQ(std::count_if(interfaces.begin(), interfaces.end(), [&](auto& j) { return j.name == i.name; }), 1);
    EXPECT_FALSE(Application::hostName().empty());
}

TEST_F(ApplicationTest, TheDataDirectoryFollowsTheOptionThenXdgThenHomeAndIsCreatedOnDemand) {
    // The slash would split the name into two folders, so it becomes an underscore: "Star/Quest"
    // gives Star_Quest.
    Application::setGameName("Star/Quest");
    setenv("XDG_DATA_HOME", dir.str().c_str());
    const auto xdgPath = dir.path() / "hearth" / "Star_Quest";
    // persistentDataFolder only works out the path; persistentDataPath also creates the directory.
    // The existence checks around the second call show the difference.
    EXPECT_EQ(Application::persistentDataFolder(), xdgPath);
    EXPECT_FALSE(std::filesystem::exists(xdgPath));
    EXPECT_EQ(Application::persistentDataPath(), xdgPath.string());
    EXPECT_TRUE(std::filesystem::is_directory(xdgPath));

    // A relative XDG_DATA_HOME does not count.
    setenv("XDG_DATA_HOME", "relative/path");
    setenv("HOME", dir.str().c_str());
    EXPECT_EQ(Application::persistentDataFolder(), dir.path() / ".local" / "share" / "hearth" / "Star_Quest");

    // An explicit directory wins over both variables and is used as it stands, with no "hearth" or
    // game name added.
    Application::setDataDirectory((dir.path() / "explicit").string());
    EXPECT_EQ(Application::persistentDataPath(), (dir.path() / "explicit").string());
    EXPECT_EQ(readStatic("Engine.Application", "persistentDataPath").asText(), (dir.path() / "explicit").string());

    // A data directory that cannot be made is an error naming it.
    writeFile(dir.path() / "file", "x");
    // No directory can be made below a regular file, whatever rights the test runs with, so
    // creation is sure to fail.
    Application::setDataDirectory((dir.path() / "file" / "sub").string());
    try {
        Application::persistentDataPath();
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find((dir.path() / "file" / "sub").string()), std::string::npos);
    }
}

TEST_F(ApplicationTest, QuitReachesTheHandlerAndIsRemembered) {
    const core::ClassInfo* app = core::TypeRegistry::instance().find("Engine.Application");
    ASSERT_NE(app, nullptr);
    // Quit without an argument stands for code 0, and it works with no handler set.
    app->findStatic("Quit")->call(nullptr, core::Values{});
    EXPECT_EQ(Application::quitRequested(), 0);
    std::vector<int> codes;
    Application::setQuitHandler([&](int code) { codes.push_back(code); });
    // The number arrives as the double 3.0 and reaches the handler as the int 3. The handler sees
    // only this call, not the earlier one made before it was set.
    app->findStatic("Quit")->call(nullptr, core::Values{core::Value(3.0)});
    EXPECT_EQ(codes, std::vector<int>{3});
    EXPECT_EQ(Application::quitRequested(), 3);
}

TEST_F(ApplicationTest, ScriptsReadTheApplicationAndScreen) {
    Application::setPackagePath("/games/demo.hpk");
    EXPECT_EQ(readStatic("Engine.Application", "platform").asText(), "LinuxPlayer");
    // Until a data path is set, dataPath gives the package path.
    EXPECT_EQ(readStatic("Engine.Application", "dataPath").asText(), "/games/demo.hpk");
    Application::setDataPath("/games/demo-data");
    EXPECT_EQ(readStatic("Engine.Application", "dataPath").asText(), "/games/demo-data");

    auto& registry = core::TypeRegistry::instance();
    registry.find("Engine.Application")->findStaticProperty("runInBackground")->write(nullptr, core::Value(true));
    EXPECT_TRUE(Application::runInBackground());
    EXPECT_TRUE(readStatic("Engine.Application", "deviceUniqueIdentifier").isText());

    // No size has been set in this test, so these are the defaults.
    EXPECT_EQ(readStatic("Engine.Screen", "width").asInt64(), 1280);
    EXPECT_EQ(readStatic("Engine.Screen", "height").asInt64(), 720);
    const auto never = readStatic("Engine.SleepTimeout", "NeverSleep");
    registry.find("Engine.Screen")->findStaticProperty("sleepTimeout")->write(nullptr, never);
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    // width can be read through the registry but not written: the attempt throws.
    EXPECT_THROW(registry.find("Engine.Screen")->findStaticProperty("width")->write(nullptr, core::Value(5)),
                 core::Error);
    EXPECT_EQ(readStatic("Engine.Reachability", "ReachableViaLocalArea").asInt64(), 2);
}

TEST_F(ApplicationTest, ScreenSizesParseFromWidthByHeight) {
    EXPECT_EQ(engine::Screen::parseSize("800x600"), std::make_pair(800, 600));
    EXPECT_EQ(engine::Screen::parseSize("1X1"), std::make_pair(1, 1));
    // These cover missing sides, a zero or negative size, trailing text, an exponent and a number
    // that is too large. Parsing must refuse the whole text, not accept a valid beginning such as
    // 800x600 in "800x600x2".
    for (const char* bad : {"", "800", "x600", "800x", "0x600", "-5x5", "800x600x2", "8e2x600", "99999x10"})
        EXPECT_THROW(engine::Screen::parseSize(bad), core::Error) << bad;
    EXPECT_THROW(engine::Screen::setSize(0, 10), core::Error);
    engine::Screen::setSize(640, 480);
    EXPECT_EQ(readStatic("Engine.Screen", "height").asInt64(), 480);
}
