/*
 * Checks the network queries against what the operating system reports, so the expected values
 * follow the machine that runs the tests. One snapshot from getifaddrs gives both the addresses
 * that may be returned and the reachability flag. The host name test takes its expected address
 * from the hosts file instead, and is skipped if the name has no IPv4 entry there.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "res/util/Util.h"

using hearth::res::Util;

namespace {
bool isDottedIpv4(const std::string& s) {
    in_addr a{};
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

// The machine's interfaces as the test sees them: IPv4 addresses of interfaces that are up, loopback apart.
struct Seen {
    std::vector<std::string> addresses;
    bool loopbackUp = false;
    bool otherUpWithAddress = false;
};
Seen seen() {
    Seen s;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return s;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface can be listed with a null address, so that is tested before the family is
        // read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP)) continue;
        const bool loopback = a->ifa_flags & IFF_LOOPBACK;
        if (a->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
            if (loopback)
                s.loopbackUp = true;
            else
                s.addresses.push_back(text);
        }
        // IPv6 counts here and the link must be running, so this flag can be true while addresses
        // is empty, or false while it is not.
        if (!loopback && (a->ifa_flags & IFF_RUNNING) &&
            (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            s.otherUpWithAddress = true;
    }
    freeifaddrs(list);
    return s;
}
} // namespace

TEST(UtilNetwork, GetIPIsTheFirstInterfaceAddress) {
    const Seen s = seen();
    const std::string ip = Util::GetIP();
    // The branches follow the order of preference: another interface first, loopback as the
    // fallback, then the empty text.
    if (!s.addresses.empty())
        EXPECT_EQ(ip, s.addresses.front());
    else if (s.loopbackUp)
        EXPECT_EQ(ip, "127.0.0.1");
    else
        EXPECT_EQ(ip, "");
    if (!ip.empty()) {
        EXPECT_TRUE(isDottedIpv4(ip)) << ip;
    }
}

TEST(UtilNetwork, ReachabilityFollowsTheInterfaces) {
    const Seen s = seen();
    EXPECT_EQ(Util::NetAvailable(), s.otherUpWithAddress);
    // A local-area link is one kind of reachability.
    if (Util::IsWifi()) {
        EXPECT_TRUE(Util::NetAvailable());
    }
}

TEST(UtilNetwork, GetLocalIpResolvesTheHostName) {
    // Only where the host name is answered from the hosts file, so the test never asks a name server.
    char host[256] = {};
    // The last byte is held back and stays zero, so a cut-off name is still terminated.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::ifstream hosts("/etc/hosts");
    std::string line, listed;
    while (std::getline(hosts, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string address, name;
        words >> address;
        while (words >> name)
            if (name == host && listed.empty() && isDottedIpv4(address)) listed = address;
    }
    if (listed.empty()) GTEST_SKIP() << "host name not in /etc/hosts";
    EXPECT_EQ(Util::GetLocalIp(), listed);
}
