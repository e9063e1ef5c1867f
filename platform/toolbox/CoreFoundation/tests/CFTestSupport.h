#pragma once

// Helpers shared by the Core Foundation tests.

#include "toolbox/CoreFoundation/CoreFoundation.h"

#include <string>

namespace cf_test {

// Owns one Core Foundation reference for the length of a test.
class Owned {
public:
    explicit Owned(CFTypeRef ref = nullptr)
        : mRef(ref)
    {
    }
    ~Owned()
    {
        if (mRef)
            CFRelease(mRef);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    CFTypeRef get() const { return mRef; }
    // The reference as a typed (possibly mutable) reference.
    template <class T> T as() const { return static_cast<T>(const_cast<void*>(mRef)); }

private:
    CFTypeRef mRef;
};

inline std::string Utf8(CFTypeRef string)
{
    return toolbox::CFStringGetUtf8(static_cast<CFStringRef>(string));
}

} // namespace cf_test
