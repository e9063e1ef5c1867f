#pragma once

// Carbon event handlers: the least of them that code written against them needs. No handler chain exists yet, so
// passing an event on finds nobody to take it.

#include "toolbox/base/MacTypes.h"

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;

enum { eventNotHandledErr = -9874 };

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

// eventNotHandledErr: no handler further down took the event.
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
