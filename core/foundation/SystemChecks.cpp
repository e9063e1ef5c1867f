#include "foundation/SystemChecks.h"

#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Resources.h"

#include <cstdio>

dllFlags gImportFlags = {};

namespace {

enum : UInt16 { kNewestClassicSystem = 0x0FFF };

SInt32 GestaltValue(OSType selector)
{
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr ? response : 0;
}

} // namespace

void CheckDynamicLinking(dllFlags* flags)
{
    flags->dragAvailable = 1;
    flags->libraryFlag2 = 1;
    flags->libraryFlag3 = 1;
    flags->systemVersion = UInt16(GestaltValue(gestaltSystemVersion));
    flags->carbonVersion = UInt16(GestaltValue(gestaltCarbonVersion));
    flags->onMacOSX = flags->systemVersion > kNewestClassicSystem ? 1 : 0;
    flags->aquaMenuLayout = UInt8(GestaltValue(gestaltMenuMgrAttr) & gestaltMenuMgrAquaLayoutMask);
}

UInt32 PackHIToolboxVersion(const char* version)
{
    unsigned major = 0;
    unsigned minor = 0;
    unsigned third = 0;
    if (!version || std::sscanf(version, "%u.%u.%u", &major, &minor, &third) < 1)
        return 0;
    return (major << 8) + (minor << 4) + third;
}

UInt32 GetHIToolboxVersion()
{
    static UInt32 kept = 0;
    if (kept)
        return kept;
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR("com.apple.HIToolbox"));
    if (!bundle)
        return kept;
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleShortVersionString"));
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return kept;
    char text[64] = {};
    if (CFStringGetCString(CFStringRef(value), text, sizeof text, kCFStringEncodingASCII))
        kept = PackHIToolboxVersion(text);
    return kept;
}

Handle GetDetachedResource(ResType type, short id)
{
    Handle resource = GetResource(type, id);
    if (resource)
        DetachResource(resource);
    return resource;
}

Boolean IsKeyDown(int keyCode)
{
    KeyMap keys;
    GetKeys(keys);
    return (reinterpret_cast<const UInt8*>(keys)[keyCode / 8] & (1u << (keyCode % 8))) != 0;
}

UInt16 GetModifiers()
{
    const std::pair<int, UInt16> modifierKeys[]
        = { { 55, cmdKey }, { 56, shiftKey }, { 57, alphaLock }, { 58, optionKey }, { 59, controlKey } };
    UInt16 modifiers = 0;
    for (auto [code, modifier] : modifierKeys) {
        if (IsKeyDown(code))
            modifiers |= modifier;
    }
    if (!Button())
        modifiers |= btnState;
    return modifiers;
}
