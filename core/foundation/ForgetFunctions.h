#pragma once

// Release an object and clear the variable that held it. The variable is cleared first, so a failure while
// releasing never leaves a dangling reference behind.

#include "toolbox/base/MacTypes.h"

void _TCLForgetHandle(Handle* h);
void _TCLForgetPtr(Ptr* p);
// Releases a resource; a handle that is not a resource, or belongs to the system file, is left alone.
void _TCLForgetResource(Handle* h);
