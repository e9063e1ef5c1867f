/*
 * Keeps the clipboard as a list of scraps in which the last is current and the earlier ones are
 * emptied husks. Callers get a reference from GetCurrentScrap, put flavours on it and read them
 * back by type. Clearing appends a fresh scrap, so calls that take a reference compare it with the
 * current one before touching its flavours. After a clear, the caller must fetch the reference
 * again.
 */
#include "toolbox/ui/Scrap.h"

#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

struct OpaqueScrapRef {
    struct Flavor {
        ScrapFlavorType type;
        ScrapFlavorFlags flags;
        std::vector<UInt8> data;
    };
    std::vector<Flavor> flavors;
};

namespace {

// Every scrap ever made stays allocated, so that a stale reference is recognised rather than followed.
std::list<OpaqueScrapRef>& Scraps()
{
    // It starts with one empty scrap, so back() is valid from the first call. A list keeps its
    // elements in place as it grows, which matters because their addresses are the references
    // handed out.
    static std::list<OpaqueScrapRef> scraps(1);
    return scraps;
}

OpaqueScrapRef& Current()
{
    return Scraps().back();
}

bool IsCurrent(ScrapRef scrap)
{
    // Only addresses are compared, so a null or stale reference is refused without being read.
    return scrap == &Current();
}

const OpaqueScrapRef::Flavor* FindFlavor(ScrapRef scrap, ScrapFlavorType type)
{
    // The pointer returned points into the flavour vector and lasts only until the next put or
    // clear.
    auto found = std::find_if(scrap->flavors.begin(), scrap->flavors.end(),
        [type](const OpaqueScrapRef::Flavor& flavor) { return flavor.type == type; });
    return found == scrap->flavors.end() ? nullptr : &*found;
}

// The flavour of that type on a current scrap, or the error that says why there is none.
OSStatus LookUp(ScrapRef scrap, ScrapFlavorType type, const OpaqueScrapRef::Flavor** flavor)
{
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    *flavor = FindFlavor(scrap, type);
    return *flavor ? OSStatus(noErr) : OSStatus(scrapFlavorNotFoundErr);
}

} // namespace

OSStatus LoadScrap()
{
    return noErr;
}

OSStatus UnloadScrap()
{
    return noErr;
}

OSStatus GetCurrentScrap(ScrapRef* scrap)
{
    if (!scrap)
        return paramErr;
    *scrap = &Current();
    return noErr;
}

OSStatus ClearCurrentScrap()
{
    // The old scrap's bytes are released before the new one is appended, since Current() names the
    // new one from then on.
    Current().flavors.clear();
    Current().flavors.shrink_to_fit();
    Scraps().emplace_back();
    return noErr;
}

OSStatus PutScrapFlavor(
    ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize, const void* flavorData)
{
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    // An empty flavour is allowed, and its data pointer may then be null.
    if (flavorSize < 0 || (flavorSize > 0 && !flavorData))
        return paramErr;
    if (FindFlavor(scrap, flavorType))
        return duplicateScrapFlavorErr;
    auto bytes = static_cast<const UInt8*>(flavorData);
    try {
        // The bytes are copied, so the caller keeps its buffer. If memory runs out the scrap is
        // left as it was.
        scrap->flavors.push_back({ flavorType, flavorFlags, std::vector<UInt8>(bytes, bytes + flavorSize) });
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags)
{
    const OpaqueScrapRef::Flavor* flavor = nullptr;
    if (!flavorFlags)
        return paramErr;
    OSStatus status = LookUp(scrap, flavorType, &flavor);
    if (status == noErr)
        *flavorFlags = flavor->flags;
    return status;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount)
{
    const OpaqueScrapRef::Flavor* flavor = nullptr;
    if (!byteCount)
        return paramErr;
    OSStatus status = LookUp(scrap, flavorType, &flavor);
    *byteCount = status == noErr ? Size(flavor->data.size()) : 0;
    return status;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination)
{
    const OpaqueScrapRef::Flavor* flavor = nullptr;
    if (!byteCount || *byteCount < 0 || (*byteCount > 0 && !destination))
        return paramErr;
    OSStatus status = LookUp(scrap, flavorType, &flavor);
    if (status != noErr) {
        *byteCount = 0;
        return status;
    }
    // A short buffer is no error: for a 10-byte flavour and room for 4, the first 4 bytes are
    // copied and the count returned is 4. GetScrapFlavorSize gives the full length.
    Size count = std::min(*byteCount, Size(flavor->data.size()));
    if (count > 0)
        std::memcpy(destination, flavor->data.data(), size_t(count));
    *byteCount = count;
    return noErr;
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount)
{
    if (!infoCount)
        return paramErr;
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    *infoCount = UInt32(scrap->flavors.size());
    return noErr;
}

OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[])
{
    if (!infoCount || (*infoCount > 0 && !info))
        return paramErr;
    if (!IsCurrent(scrap))
        return badScrapRefErr;
    UInt32 count = std::min(*infoCount, UInt32(scrap->flavors.size()));
    for (UInt32 i = 0; i < count; ++i)
        info[i] = { scrap->flavors[i].type, scrap->flavors[i].flags };
    *infoCount = count;
    return noErr;
}
