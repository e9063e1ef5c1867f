/*
 * Turns libusb's hot-plug callbacks into notices for the watches. A callback goes through
 * HotPlugged to Heard, which only queues, and the queue is delivered at the end of Watch or in
 * Poll, outside libusb's own call. One map keeps a device object per libusb device, so that
 * watches share it.
 */
#include "devices/LibUsbHost.h"

#include "devices/LibUsbDevice.h"

#include <libusb.h>

#include <chrono>
#include <utility>

namespace devices {

namespace {

struct CallbackData {
    LibUsbHost* host;
    int watch;
};

int LIBUSB_CALL HotPlugged(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* data)
{
    auto* about = static_cast<CallbackData*>(data);
    about->host->Heard(about->watch, device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    return 0;
}

} // namespace

LibUsbHost::~LibUsbHost()
{
    // Unwatch erases the entry it was given, which ends the loop. The context must outlive all of
    // this: deregistering uses it, and each device object holds a libusb reference.
    while (!itsHandles.empty())
        Unwatch(itsHandles.begin()->first);
    itsNotices.Clear();
    itsDevices.clear();
    if (itsContext)
        libusb_exit(itsContext);
}

int LibUsbHost::Watch(uint16_t vendor, uint16_t product, Notice arrived, Notice left)
{
    if (!itsContext) {
        if (const int started = libusb_init(&itsContext); started < 0) {
            // A null context makes the next Watch try the start again.
            itsContext = nullptr;
            return started;
        }
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return LIBUSB_ERROR_NOT_SUPPORTED;
    // The watch must exist before registering, because the enumeration calls Heard with its number
    // from inside that call.
    const int watch = itsNotices.Add(std::move(arrived), std::move(left));
    auto* data = new CallbackData { this, watch };
    int handle = 0;
    const int registered = libusb_hotplug_register_callback(itsContext,
        libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        LIBUSB_HOTPLUG_ENUMERATE, vendor, product, LIBUSB_HOTPLUG_MATCH_ANY, HotPlugged, data, &handle);
    if (registered < 0) {
        delete data;
        itsNotices.Remove(watch);
        return registered;
    }
    itsHandles[watch] = handle;
    // The devices attached already were heard during the registration.
    itsNotices.Deliver();
    return watch;
}

void LibUsbHost::Unwatch(int watch)
{
    const auto found = itsHandles.find(watch);
    if (found == itsHandles.end())
        return;
    // The registration holds the only pointer to the callback data, so it is fetched before
    // deregistering and freed after.
    auto* data = static_cast<CallbackData*>(libusb_hotplug_get_user_data(itsContext, found->second));
    libusb_hotplug_deregister_callback(itsContext, found->second);
    delete data;
    itsHandles.erase(found);
    itsNotices.Remove(watch);
}

void LibUsbHost::Heard(int watch, libusb_device* device, bool arrived)
{
    // Queued before the erase, so that a departure finds the object still in the map.
    itsNotices.Queue(watch, DeviceFor(device), arrived);
    if (!arrived)
        itsDevices.erase(device);
}

std::shared_ptr<UsbDevice> LibUsbHost::DeviceFor(libusb_device* device)
{
    std::shared_ptr<UsbDevice>& known = itsDevices[device];
    if (!known)
        known = std::make_shared<LibUsbDevice>(device);
    return known;
}

void LibUsbHost::Poll()
{
    if (!itsContext)
        return;
    // A zero timeout handles what is pending and returns without waiting.
    timeval none { 0, 0 };
    libusb_handle_events_timeout_completed(itsContext, &none, nullptr);
    itsNotices.Deliver();
}

int64_t LibUsbHost::NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace devices
