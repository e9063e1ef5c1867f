#pragma once

// An application whose switchboard serves an event probe's events: a progress window hands it the events that are
// not its own, and with each probe it tells where the window's Stop button is, once the window shows.

#include "views/CApplication.h"

class EventProbe;

class ProbeApplication : public CApplication {
public:
    explicit ProbeApplication(EventProbe& probe);
};
