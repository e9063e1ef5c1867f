#pragma once

// A USB host without hardware: the devices tests attach (a Zephra 2 box by default) are announced to the watches
// that match them, and its clock runs only when told, so that waits on it pass at once. QUORVEX_USB chooses it
// for the program: "simulated" a programmed box, followed by ":" and any of "raw" (an unprogrammed box), "busy"
// (held by another process), "failing" (its transfers fail) or "absent" (no box), separated by commas.

#include "devices/UsbHost.h"
#include "devices/UsbNotices.h"

#include <map>
#include <string>
#include <vector>

namespace devices {

class SimulatedZephraBox;

class SimulatedUsbHost : public UsbHost {
public:
    SimulatedUsbHost() = default;
    ~SimulatedUsbHost() override;
    SimulatedUsbHost(const SimulatedUsbHost&) = delete;
    SimulatedUsbHost& operator=(const SimulatedUsbHost&) = delete;

    static std::unique_ptr<SimulatedUsbHost> FromSetting(const std::string& setting);

    int Watch(uint16_t vendor, uint16_t product, Notice arrived, Notice left) override;
    void Unwatch(int watch) override;
    void Poll() override;
    int64_t NowMilliseconds() override { return itsNow; }

    void AdvanceClock(int64_t milliseconds) { itsNow += milliseconds; }
    void Attach(const std::shared_ptr<SimulatedZephraBox>& box);
    void Detach(const std::shared_ptr<SimulatedZephraBox>& box);
    // The box left with the old product and came back with its new one.
    void Reenumerate(const std::shared_ptr<SimulatedZephraBox>& box, uint16_t oldProduct);
    // The first box attached, or null.
    SimulatedZephraBox* Box() const { return itsBoxes.empty() ? nullptr : itsBoxes.front().get(); }

private:
    struct Match {
        uint16_t vendor;
        uint16_t product;
    };
    void Tell(const std::shared_ptr<SimulatedZephraBox>& box, uint16_t product, bool arrived);

    UsbNotices itsNotices;
    std::map<int, Match> itsMatches;
    std::vector<std::shared_ptr<SimulatedZephraBox>> itsBoxes;
    int64_t itsNow = 0;
};

} // namespace devices
