/*
 * Holds one pixel lock on an image while the object lives and, on request, makes the image's port
 * current, putting the old port back at the end.
 */
#include "image/CGWLocker.h"

#include "image/CGWorld.h"

CGWLocker::CGWLocker(const CGWorld* image, unsigned char setPort)
    : fWorld(image)
    , fSetPort(setPort)
    , fSavedPort(nullptr)
    , fSavedDevice(nullptr)
    , fLocked(false)
{
    Lock();
}

CGWLocker::CGWLocker(const CGWorld& image, unsigned char setPort)
    : CGWLocker(&image, setPort)
{
}

CGWLocker::~CGWLocker()
{
    try {
        Unlock();
    } catch (...) {
        // A destructor must not end the program; the lock count has already been corrected by Unlock.
    }
}

void CGWLocker::Lock()
{
    if (fLocked)
        return;
    fWorld->Lock();
    fLocked = true;
    if (fSetPort) {
        try {
            fWorld->SetPortToGW(&fSavedPort, &fSavedDevice);
        } catch (...) {
            fLocked = false;
            fWorld->Unlock();
            throw;
        }
    }
}

void CGWLocker::Unlock()
{
    if (!fLocked)
        return;
    // The old port returns before the lock goes, because the last unlock takes the address out of
    // the image's pixel map.
    if (fSetPort)
        SetGWorld(fSavedPort, fSavedDevice);
    fLocked = false;
    fWorld->Unlock();
}
