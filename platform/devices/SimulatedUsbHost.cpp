/*
 * Keeps the attached boxes and the watches, and matches one against the other by vendor and
 * product. Watch tells of present boxes immediately, while Attach, Detach and Reenumerate only
 * queue notices that go out at the next Poll. Each attached box holds a plain pointer back to this
 * host, set and cleared here.
 */
#include "devices/SimulatedUsbHost.h"

#include "devices/SimulatedZephraBox.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace devices {

SimulatedUsbHost::~SimulatedUsbHost()
{
    // A box may be shared with others and outlive the host, so its pointer back is cleared.
    for (const auto& box : itsBoxes)
        box->PlugInto(nullptr);
}

std::unique_ptr<SimulatedUsbHost> SimulatedUsbHost::FromSetting(const std::string& setting)
{
    auto host = std::make_unique<SimulatedUsbHost>();
    bool raw = false, busy = false, failing = false, absent = false;
    const size_t colon = setting.find(':');
    // "simulated:raw,busy" gives the words raw and busy; without a colon there are none, which
    // leaves a programmed, working box. Unknown words are ignored.
    std::istringstream words(colon == std::string::npos ? "" : setting.substr(colon + 1));
    for (std::string word; std::getline(words, word, ',');) {
        raw = raw || word == "raw";
        busy = busy || word == "busy";
        failing = failing || word == "failing";
        absent = absent || word == "absent";
    }
    if (absent)
        return host;
    auto box = std::make_shared<SimulatedZephraBox>(!raw);
    box->SetBusyOpens(busy ? -1 : 0);
    box->SetFailing(failing);
    host->Attach(box);
    return host;
}

int SimulatedUsbHost::Watch(uint16_t vendor, uint16_t product, Notice arrived, Notice left)
{
    const int watch = itsNotices.Add(std::move(arrived), std::move(left));
    itsMatches[watch] = Match { vendor, product };
    // The devices attached already, as libusb enumerates them: at once.
    const std::vector<std::shared_ptr<SimulatedZephraBox>> present = itsBoxes;
    for (const auto& box : present) {
        if (box->VendorID() == vendor && box->ProductID() == product)
            itsNotices.Tell(watch, box, true);
    }
    return watch;
}

void SimulatedUsbHost::Unwatch(int watch)
{
    itsNotices.Remove(watch);
    itsMatches.erase(watch);
}

// The product is passed in because a box that has just changed already answers with its new one,
// while the departure must reach the watches of the old.
void SimulatedUsbHost::Tell(const std::shared_ptr<SimulatedZephraBox>& box, uint16_t product, bool arrived)
{
    for (const auto& [watch, match] : itsMatches) {
        if (match.vendor == box->VendorID() && match.product == product)
            itsNotices.Queue(watch, box, arrived);
    }
}

void SimulatedUsbHost::Attach(const std::shared_ptr<SimulatedZephraBox>& box)
{
    box->PlugInto(this);
    itsBoxes.push_back(box);
    Tell(box, box->ProductID(), true);
}

void SimulatedUsbHost::Detach(const std::shared_ptr<SimulatedZephraBox>& box)
{
    const auto found = std::find(itsBoxes.begin(), itsBoxes.end(), box);
    if (found == itsBoxes.end())
        return;
    itsBoxes.erase(found);
    box->PlugInto(nullptr);
    Tell(box, box->ProductID(), false);
}

void SimulatedUsbHost::Reenumerate(const std::shared_ptr<SimulatedZephraBox>& box, uint16_t oldProduct)
{
    // The departure is queued ahead of the arrival. The box itself stays in the list and plugged
    // in throughout.
    Tell(box, oldProduct, false);
    Tell(box, box->ProductID(), true);
}

void SimulatedUsbHost::Poll()
{
    itsNotices.Deliver();
}

} // namespace devices
