/*
 * Keeps the notices of each watch under its number and a queue of device events, which Deliver
 * hands over in order to the watches still present.
 */
#include "devices/UsbNotices.h"

#include <utility>

namespace devices {

int UsbNotices::Add(UsbHost::Notice arrived, UsbHost::Notice left)
{
    const int watch = itsNextWatch++;
    itsWatches[watch] = Watcher { std::move(arrived), std::move(left) };
    return watch;
}

void UsbNotices::Remove(int watch)
{
    itsWatches.erase(watch);
}

void UsbNotices::Queue(int watch, const std::shared_ptr<UsbDevice>& device, bool arrived)
{
    itsEvents.push_back(Event { watch, device, arrived });
}

void UsbNotices::Tell(int watch, const std::shared_ptr<UsbDevice>& device, bool arrived) const
{
    const auto found = itsWatches.find(watch);
    if (found == itsWatches.end())
        return;
    // A copy: the notice may end its own watch.
    const UsbHost::Notice notice = arrived ? found->second.arrived : found->second.left;
    if (notice)
        notice(device);
}

void UsbNotices::Deliver()
{
    while (!itsEvents.empty()) {
        // The event is copied and popped before Tell runs, because a notice may call back and
        // queue, remove or clear. Events queued meanwhile go out in this same loop.
        const Event event = itsEvents.front();
        itsEvents.pop_front();
        Tell(event.watch, event.device, event.arrived);
    }
}

void UsbNotices::Clear()
{
    itsEvents.clear();
    itsWatches.clear();
}

} // namespace devices
