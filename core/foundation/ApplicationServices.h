#pragma once

// What the services at the bottom ask of the application object, which lies above them: its memory reserve,
// quitting, and the phase of the run. The application installs itself here while it lives.

#include "toolbox/base/MacTypes.h"

class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;
    // Sets and clears the can-fail flag; answers the previous flag.
    virtual Boolean RequestMemory(Boolean canFail) = 0;
    virtual void SetCriticalOperation(Boolean critical) = 0;
    // Frees reserve memory for a shortage; whether any was freed.
    virtual Boolean GrowMemory(long bytesNeeded) = 0;
    virtual void Exit() = 0;
    virtual short GetPhase() const = 0;
    virtual short GetAppResFile() const = 0;
};

// The application's signature, the creator of the files it makes.
extern OSType gSignature;

// The living application's services; null before there is one and after it has gone.
extern ApplicationServices* gApplicationServices;
