/*
 * Scans the machine's interfaces for one that counts as a connection, and keeps the probe's last
 * answer so that connected() repeats the scan only once that answer has expired.
 */
#include "platform/SystemNetwork.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

bool systemHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        int family = i->ifa_addr->sa_family;
        bool up = (i->ifa_flags & IFF_UP) != 0;
        bool loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        found = up && !loopback && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return found;
}

bool SystemNetwork::connected() {
    const Clock::time_point t = now_();
    // A time before askedAt_ also probes again; otherwise a clock that stepped back would keep the
    // old answer alive too long.
    if (!asked_ || t - askedAt_ >= kKeptFor || t < askedAt_) {
        connected_ = probe_();
        askedAt_ = t;
        asked_ = true;
    }
    return connected_;
}

}  // namespace platform
