/*
 * Refuses whatever it is passed with eventNotHandledErr, using neither argument.
 */
#include "toolbox/events/CarbonEvents.h"

OSStatus CallNextEventHandler(EventHandlerCallRef, EventRef)
{
    return eventNotHandledErr;
}
