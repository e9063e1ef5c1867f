#pragma once

// Core Foundation: the reference-counted object types the system holds strings, URLs, bundles, numbers,
// data and collections in.
//
// The Create/Copy rule: a call whose name contains "Create" or "Copy" returns a reference the caller owns
// and must give back with CFRelease; any other call that returns an object ("Get") lends it, and the
// caller retains it to keep it. Reference counts are thread-safe. Constants (CFSTR strings, the booleans,
// the allocators) are immortal: retaining and releasing them changes nothing.
//
// Calls given null or an object of the wrong type answer null, zero or false and change nothing.

#include "toolbox/base/MacTypes.h"

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    return CFRange { location, length };
}

enum { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 };

typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef CFTypeRef CFPropertyListRef;

// Objects are always allocated from the process heap; an allocator argument is accepted and ignored.
// kCFAllocatorDefault is null, as on the Mac.
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeID CFAllocatorGetTypeID();
CFAllocatorRef CFGetAllocator(CFTypeRef cf);

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFHashCode CFHash(CFTypeRef cf);
CFStringRef CFCopyDescription(CFTypeRef cf);
