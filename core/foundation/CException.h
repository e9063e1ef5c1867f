#pragma once

#include "toolbox/base/MacTypes.h"

// What `Failure` throws: the error number and the message reference of one failure. A plain record, thrown
// by value; handlers usually catch everything and read `gLastError` and `gLastMessage` instead.
struct CException {
    SInt32 error;
    SInt32 message;
};
