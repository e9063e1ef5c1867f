#pragma once

// Holds one lock of an image's pixels for the length of a block, optionally with the image's port current.

#include "toolbox/quickdraw/QuickDraw.h"

class CGWorld;

class CGWLocker {
public:
    CGWLocker(const CGWorld* image, unsigned char setPort);
    CGWLocker(const CGWorld& image, unsigned char setPort);
    virtual ~CGWLocker();
    CGWLocker(const CGWLocker&) = delete;
    CGWLocker& operator=(const CGWLocker&) = delete;

    void Lock();
    void Unlock();

private:
    const CGWorld* fWorld;
    unsigned char fSetPort;
    GWorldPtr fSavedPort;
    GDHandle fSavedDevice;
    unsigned char fLocked;
};
