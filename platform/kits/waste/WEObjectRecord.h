#pragma once

// An object embedded in the text: its type, its data (owned) and its size; the global table of the handlers
// that make, free, draw and click objects of a type.

#include "kits/waste/WASTE.h"

#include <memory>

struct WEObjectRecord {
    FourCharCode type = 0;
    Handle data = nullptr;
    Point size = { 32, 32 }; // v height, h width
    WEObjectRecord() = default;
    WEObjectRecord(const WEObjectRecord&) = delete;
    WEObjectRecord& operator=(const WEObjectRecord&) = delete;
    // Frees the data through the type's 'free' handler, or disposes of it.
    ~WEObjectRecord();
};

WEObjectHandlerProcPtr WEFindObjectHandler(FourCharCode type, WESelector selector);
// A new object over data; a size of (0, 0) is asked of the 'new ' handler.
std::shared_ptr<WEObjectRecord> WEMakeObject(FourCharCode type, Handle data, Point size, OSErr* err);
// A copy of an object with its own copy of the data.
std::shared_ptr<WEObjectRecord> WECopyObject(const WEObjectRecord& object, OSErr* err);
