#pragma once

// What a USB host owes its watches: each watch's two notices, and the device events heard for them, told in the
// order they came when the host is polled. A watch that is gone is told nothing more.

#include "devices/UsbHost.h"

#include <deque>
#include <map>

namespace devices {

class UsbNotices {
public:
    // A new watch's number.
    int Add(UsbHost::Notice arrived, UsbHost::Notice left);
    void Remove(int watch);
    bool Has(int watch) const { return itsWatches.count(watch) != 0; }
    void Queue(int watch, const std::shared_ptr<UsbDevice>& device, bool arrived);
    // Tells one device to a watch now.
    void Tell(int watch, const std::shared_ptr<UsbDevice>& device, bool arrived) const;
    void Deliver();
    void Clear();

private:
    struct Watcher {
        UsbHost::Notice arrived;
        UsbHost::Notice left;
    };
    struct Event {
        int watch;
        std::shared_ptr<UsbDevice> device;
        bool arrived;
    };

    std::map<int, Watcher> itsWatches;
    std::deque<Event> itsEvents;
    int itsNextWatch = 1;
};

} // namespace devices
