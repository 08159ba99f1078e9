// The utility service's network facts, read from the machine's own interfaces (getifaddrs) and host name
// (getaddrinfo). Nothing here sends a packet.
//
// Reachability as a desktop or server sees it: the network is available when an interface other than the
// loopback is up, running and has an address; it counts as a local-area network (Wi-Fi or cable) unless every
// such interface is a mobile-data link (a WWAN device, a point-to-point or a raw-IP link).
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

#include "res/util/Util.h"

namespace hearth::res {

namespace {

#ifndef ARPHRD_RAWIP
constexpr unsigned short ARPHRD_RAWIP = 519; // raw IP links of cellular modems (the kernel's number)
#endif

struct Interfaces {
    ifaddrs* list = nullptr;
    Interfaces() {
        if (getifaddrs(&list) != 0) list = nullptr;
    }
    ~Interfaces() {
        if (list) freeifaddrs(list);
    }
    Interfaces(const Interfaces&) = delete;
    Interfaces& operator=(const Interfaces&) = delete;
};

bool usable(const ifaddrs* a) {
    const unsigned flags = a->ifa_flags;
    return (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
}

std::string ipv4Text(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return {};
    return text;
}

// Whether the named interface is a mobile-data link: the kernel marks WWAN modems in the device type; cellular
// links without one show as point-to-point or raw-IP.
bool isMobileLink(const std::string& name, const std::set<std::string>& pointToPoint) {
    if (pointToPoint.count(name)) return true;
    std::ifstream uevent("/sys/class/net/" + name + "/uevent");
    std::string line;
    while (std::getline(uevent, line))
        if (line == "DEVTYPE=wwan") return true;
    return false;
}

struct Reachability {
    bool any = false;
    bool local = false;
};

Reachability reachability() {
    Interfaces interfaces;
    Reachability r;
    if (!interfaces.list) return r;
    // Link-layer kinds first (they come as AF_PACKET entries), then the interfaces that carry an address.
    std::set<std::string> pointToPoint;
    std::set<std::string> withAddress;
    for (const ifaddrs* a = interfaces.list; a; a = a->ifa_next) {
        if (!a->ifa_name || !usable(a)) continue;
        if (a->ifa_flags & IFF_POINTOPOINT) pointToPoint.insert(a->ifa_name);
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            if (link->sll_hatype == ARPHRD_NONE || link->sll_hatype == ARPHRD_PPP || link->sll_hatype == ARPHRD_RAWIP)
                pointToPoint.insert(a->ifa_name);
        } else if (family == AF_INET || family == AF_INET6) {
            withAddress.insert(a->ifa_name);
        }
    }
    for (const std::string& name : withAddress) {
        r.any = true;
        if (!isMobileLink(name, pointToPoint)) r.local = true;
    }
    return r;
}

} // namespace

bool Util::NetAvailable() { return reachability().any; }

bool Util::IsWifi() { return reachability().local; }

std::string Util::GetIP() {
    // The first IPv4 address in the order the system lists the interfaces, skipping interfaces that are down;
    // the loopback's address only when no other interface has one, since a game asking for "the device's
    // address" wants the one others can reach.
    Interfaces interfaces;
    if (!interfaces.list) return {};
    std::string loopback;
    for (const ifaddrs* a = interfaces.list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        std::string text = ipv4Text(a->ifa_addr);
        if (text.empty()) continue;
        if (a->ifa_flags & IFF_LOOPBACK) {
            if (loopback.empty()) loopback = std::move(text);
            continue;
        }
        return text;
    }
    return loopback;
}

std::string Util::GetLocalIp() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || !answer) return {};
    std::string text;
    for (const addrinfo* a = answer; a && text.empty(); a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addr) text = ipv4Text(a->ai_addr);
    freeaddrinfo(answer);
    return text;
}

} // namespace hearth::res
