#pragma once

#include "toolbox/base/MacTypes.h"

// Shows simple message alerts and, as a last resort, the message for missing resources.
class CError {
public:
    CError() = default;
    virtual ~CError() = default;
    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    // Alert 128 with ^0 = item index of 'STR#' strListID.
    virtual void PostAlert(short strListID, short index);

    // Tells the user that the application's resources are missing, then quits. Needs no instance.
    [[noreturn]] static void MissingResources();
};

extern CError* gError;
