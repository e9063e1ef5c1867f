#include "toolbox/base/Gestalt.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

SInt32 PhysicalMemory()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return SInt32(std::min<SInt64>(SInt64(pages) * pageSize, INT32_MAX));
}

std::map<OSType, SInt32> BuiltInAnswers()
{
    return {
        { gestaltSystemVersion, 0x1049 },
        { gestaltCarbonVersion, 0x0160 },
        // present, Aqua layout, several items per command, icon references, bounds to the definition,
        // more than five levels, image titles
        { gestaltMenuMgrAttr, 0x7F },
        // Apple events, scripting support, object support library
        { gestaltAppleEventsAttr, 0x07 },
        { gestaltAliasMgrAttr, 0x01 },
        { gestaltHelpMgrAttr, 0x01 },
        // launch can return, full file specs, launch control, temporary memory (real, tracked), IPC,
        // native Process Manager
        { gestaltOSAttr, 0xFE | (1 << 19) },
        { gestaltScriptCount, 1 },
        { gestaltAppearanceAttr, 1 << gestaltAppearanceExists },
        { gestaltAppearanceVersion, 0x0110 },
        // present, floating windows, drag library, image support, drags from floating windows, image updates
        { gestaltDragMgrAttr, 0x3F },
        { gestaltMachineType, 406 },
        // present, folder descriptors, follows aliases, extended calls, domains, FSRef calls
        { gestaltFindFolderAttr, 0x3F },
        { gestaltQuickdrawVersion, gestaltMacOSXQD },
        // present, specific match, threads library
        { gestaltThreadMgrAttr, 0x07 },
        { gestaltQuickTimeVersion, 0x07168000 },
        { gestaltSysArchitecture, gestaltIntel },
        { gestaltPhysicalRAMSize, PhysicalMemory() },
        { gestaltVMAttr, 1 << gestaltVMPresent },
    };
}

struct GestaltTable {
    std::mutex mutex;
    std::map<OSType, SInt32> answers = BuiltInAnswers();
};

GestaltTable& Table()
{
    static GestaltTable table;
    return table;
}

// Sets a selector's answer when its presence is as required.
OSErr Store(OSType selector, SInt32 value, bool mustExist, bool mustBeNew)
{
    GestaltTable& table = Table();
    std::lock_guard lock(table.mutex);
    bool exists = table.answers.count(selector) != 0;
    if (mustExist && !exists)
        return gestaltUndefSelectorErr;
    if (mustBeNew && exists)
        return gestaltDupSelectorErr;
    table.answers[selector] = value;
    return noErr;
}

} // namespace

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (!response)
        return paramErr;
    GestaltTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.answers.find(selector);
    if (found == table.answers.end())
        return gestaltUndefSelectorErr;
    *response = found->second;
    return noErr;
}

OSErr NewGestaltValue(OSType selector, SInt32 newValue)
{
    return Store(selector, newValue, false, true);
}

OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue)
{
    return Store(selector, replacementValue, true, false);
}

OSErr SetGestaltValue(OSType selector, SInt32 newValue)
{
    return Store(selector, newValue, false, false);
}

OSErr DeleteGestaltValue(OSType selector)
{
    GestaltTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.answers.erase(selector) ? OSErr(noErr) : OSErr(gestaltUndefSelectorErr);
}

namespace toolbox {

void ResetGestalt()
{
    GestaltTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.answers = BuiltInAnswers();
}

} // namespace toolbox
