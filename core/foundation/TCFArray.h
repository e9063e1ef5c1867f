#pragma once

// A held Core Foundation array of values of type T: made empty and mutable, or adopting any array (which then
// counts as immutable). Releases the array when it goes away.

#include "foundation/LCFObject.h"
#include "toolbox/CoreFoundation/CFArray.h"

template <typename T> class TCFArray : public LCFObject {
public:
    TCFArray()
    {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        HoldCreated(array);
        mMutableArray = array;
    }

    // Refuses (cf_bad_type) anything but an array.
    void AdoptTypeRef(const void* typeRef) override
    {
        if (typeRef && CFGetTypeID(typeRef) != CFArrayGetTypeID())
            throw cf_bad_type();
        LCFObject::AdoptTypeRef(typeRef);
        mMutableArray = nullptr;
    }

    // Appends to the array this holder made; an adopted array cannot change (cf_bad_change).
    void Append(T value)
    {
        if (!mMutableArray)
            throw cf_bad_change();
        CFArrayAppendValue(mMutableArray, value);
    }

    CFIndex GetCount() const { return GetArrayRef() ? CFArrayGetCount(GetArrayRef()) : 0; }
    CFArrayRef GetArrayRef() const { return static_cast<CFArrayRef>(GetTypeRef()); }

private:
    CFMutableArrayRef mMutableArray = nullptr;
};
