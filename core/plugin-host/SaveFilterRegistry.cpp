/*
 * Keeps the save filters in one growing handle and forwards save and options requests to the
 * plug-in behind a filter. GatherFilterInfo makes the handle and must run first; RegisterFilter
 * then appends records, and the other functions look them up by number through GetFSFilterRecord.
 * Lookups work on copies, because a plug-in that registers another filter can make the handle
 * move.
 */
#include "plugin-host/SaveFilterRegistry.h"

#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

Handle gFSFilterList = nullptr;

namespace {

constexpr Size kCountSize = 2;

// Needs a registry: callers test gFSFilterList first.
short Count()
{
    SInt16 count = 0;
    std::memcpy(&count, *gFSFilterList, sizeof count);
    return count;
}

// Where record n (from 1) starts.
Ptr RecordBytes(short n)
{
    // Record 1 starts at byte 2, right after the count. The range is not checked, since
    // RegisterFilter asks for the place one past the last; the address holds only until the handle
    // moves.
    return *gFSFilterList + kCountSize + Size(n - 1) * Size(sizeof(FSFilterRecord));
}

} // namespace

// The records follow the count without alignment: each is copied out.
bool GetFSFilterRecord(short n, FSFilterRecord* record)
{
    if (!gFSFilterList || n < 1 || n > Count())
        return false;
    std::memcpy(record, RecordBytes(n), sizeof(FSFilterRecord));
    return true;
}

OSErr GatherFilterInfo()
{
    if (gFSFilterList)
        DisposeHandle(gFSFilterList);
    // Cleared memory makes the count 0, and the room for one record spares the first registration
    // a resize.
    gFSFilterList = NewHandleClear(kCountSize + Size(sizeof(FSFilterRecord)));
    if (!gFSFilterList)
        return kErrNoSaveFilterRegistry;
    // Plug-ins that offer save filters register them now, through the host's callback.
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kPlugMsgGatherSaveFilters, nullptr);
    return noErr;
}

OSErr RegisterFilter(unsigned long type, CPlugIn* plugIn, unsigned char* name, long flags)
{
    if (!gFSFilterList)
        return kErrNoSaveFilterRegistry;
    const short count = Count();
    const Size needed = kCountSize + Size(count + 1) * Size(sizeof(FSFilterRecord));
    if (GetHandleSize(gFSFilterList) < needed) {
        // This may move the block, so record addresses are worked out only afterwards. On failure
        // the count and the earlier records stay as they were.
        SetHandleSize(gFSFilterList, needed);
        if (OSErr err = MemError())
            return err;
    }
    // Zeroed first, so the option value starts at 0 and the unused end of the name is clean.
    FSFilterRecord record = {};
    record.type = OSType(type);
    record.plugIn = plugIn;
    record.flags = SInt32(flags);
    // The first byte of the name is its length: 40 is cut to 31, the most a Str31 holds, and a
    // null name gives an empty one.
    const UInt8 length = name ? std::min<UInt8>(name[0], 31) : 0;
    record.name[0] = length;
    if (length)
        std::memcpy(record.name + 1, name + 1, length);
    std::memcpy(RecordBytes(short(count + 1)), &record, sizeof record);
    const SInt16 newCount = SInt16(count + 1);
    // The count goes up last, once the record is complete.
    std::memcpy(*gFSFilterList, &newCount, sizeof newCount);
    return noErr;
}

short MatchFSIndex(unsigned long type)
{
    FSFilterRecord record;
    // The lookup fails past the last record and without a registry, which ends the loop in both
    // cases.
    for (short n = 1; GetFSFilterRecord(n, &record); ++n) {
        if (record.type == OSType(type))
            return n;
    }
    return -1;
}

unsigned long GetFSTypeIndex(short n)
{
    FSFilterRecord record;
    return GetFSFilterRecord(n, &record) ? record.type : 0;
}

CPlugIn* GetFSObjectIndex(short n)
{
    FSFilterRecord record;
    return GetFSFilterRecord(n, &record) ? record.plugIn : nullptr;
}

long GetFSFlags(short n)
{
    FSFilterRecord record;
    return GetFSFilterRecord(n, &record) ? record.flags : 0;
}

OSErr MakeFilterMenu(MenuRef menu)
{
    if (!gFSFilterList)
        return kErrNoSaveFilterRegistry;
    if (!menu)
        return paramErr;
    while (CountMenuItems(menu) > 0)
        DeleteMenuItem(menu, 1);
    // AppendMenu gives characters such as ; and ( a special meaning, so a harmless text is
    // appended and then replaced by the real name.
    static const unsigned char kPlaceholder[] = { 3, 'D', 'D', 'D' };
    FSFilterRecord record;
    for (short n = 1; GetFSFilterRecord(n, &record); ++n) {
        AppendMenu(menu, kPlaceholder);
        // The item just appended is the last one, so menu item n stands for filter n.
        SetMenuItemText(menu, short(CountMenuItems(menu)), record.name);
    }
    return noErr;
}

OSErr SendFSaveRequest(short n, FSSpec* spec, SaveFileExtraInfo* extra)
{
    // Tested separately because GetFSFilterRecord answers false for a missing registry and a bad
    // number alike.
    if (!gFSFilterList)
        return kErrNoSaveFilterRegistry;
    FSFilterRecord record;
    if (!GetFSFilterRecord(n, &record))
        return kErrSaveFilterOutOfRange;
    if (!record.plugIn)
        return kErrSaveFilterWithoutPlugIn;
    // The plug-in works on this copy, so a nonzero answer leaves the caller's file and words
    // untouched.
    FSSaveRequest request = {};
    request.spec = *spec;
    std::memcpy(request.extra, extra->words, sizeof request.extra);
    request.extra[2] = record.type;
    request.option = record.option;
    SetWatchCursor();
    OSErr answer = OSErr(record.plugIn->CallPlugIn(kPlugMsgFSSaveRequest, &request));
    if (answer != noErr)
        return answer;
    *spec = request.spec;
    // The third word comes back too, so the caller finds the filter's type there unless the
    // plug-in changed it.
    std::memcpy(extra->words, request.extra, sizeof request.extra);
    return noErr;
}

OSErr DoFSSaveOptions(short n, unsigned char* name)
{
    FSFilterRecord record;
    if (!GetFSFilterRecord(n, &record) || !record.plugIn)
        return noErr;
    FSSaveOptionsRequest request = {};
    request.option = record.option;
    request.type = record.type;
    // The length byte and its characters are at most 256 bytes, which a Str255 holds.
    if (name)
        std::memcpy(request.name, name, size_t(name[0]) + 1);
    OSErr answer = OSErr(record.plugIn->CallPlugIn(kPlugMsgFSSaveOptions, &request));
    if (answer != noErr)
        return answer;
    // The plug-in may have registered more filters meanwhile: the record is found again.
    if (gFSFilterList && n <= Count()) {
        // Only the option field is written, leaving the rest of the record as it stands now; n is
        // at least 1, as the first lookup showed.
        std::memcpy(RecordBytes(n) + offsetof(FSFilterRecord, option), &request.option, sizeof request.option);
    }
    return noErr;
}
