#pragma once

// The Window Manager sits above the Event Manager: it hands in its pending activate and update events
// through these two functions, which it registers when the library is loaded.

#include "toolbox/events/Events.h"

namespace toolbox {

struct WindowEventSource {
    bool (*nextActivate)(EventRecord* event, bool remove) = nullptr;
    bool (*nextUpdate)(EventRecord* event) = nullptr;
};

void SetWindowEventSource(const WindowEventSource& source);

} // namespace toolbox
