#include "toolbox/CarbonEvents.h"

OSStatus CallNextEventHandler(EventHandlerCallRef, EventRef)
{
    return eventNotHandledErr;
}
