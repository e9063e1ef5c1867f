// The filter-wheel manager's preference panel, in which the user gives each generic slot the real device it stands
// for, the record that keeps that choice, and the device pop-up menus of the panel and the task set-ups.

#include "CFilterwheelAutoModule.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

namespace {

constexpr UInt32 kNoDeviceID = 0x3F3F3F3F; // '????'
constexpr Size kIDsSize = CFilterwheelAutoModule::kGenericDevices * 4;
constexpr FWDeviceType kSlotKinds[CFilterwheelAutoModule::kGenericDevices]
    = { kShutterDevice, kShutterDevice, kFilterWheelDevice, kFilterWheelDevice, kFilterWheelDevice };
constexpr short kMenuItemsFromResource = 2;

bool IsGeneric(CFilterwheel* device)
{
    return dynamic_cast<MGenericFilterwheel*>(device) != nullptr;
}

// The id stored for a slot; a record too short to hold it stores none.
UInt32 StoredID(Handle record, short slot)
{
    if (!record || GetHandleSize(record) < (slot + 1) * 4)
        return kNoDeviceID;
    return toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*record) + slot * 4);
}

} // namespace

short CFilterwheelAutoModule::CountGenericDevices(FWDeviceType type)
{
    short count = 0;
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        if (device->GetDeviceType() == type && IsGeneric(device))
            ++count;
    }
    return count;
}

void CFilterwheelAutoModule::BuildDeviceMenuInItem(MenuRef menu, FWDeviceType type, bool generics)
{
    if (!menu)
        return;
    while (CountMenuItems(menu) > kMenuItemsFromResource)
        DeleteMenuItem(menu, short(CountMenuItems(menu)));
    bool previousGeneric = false;
    const unsigned char separator[] = { 1, '-' };
    const unsigned char placeholder[] = { 8, 'u', 'n', 'k', 'n', 'o', 'w', 'n', '(' };
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        const bool generic = IsGeneric(device);
        if (device->GetDeviceType() != type || (generic && !generics))
            continue;
        if (previousGeneric && !generic)
            AppendMenu(menu, separator);
        previousGeneric = generic;
        AppendMenu(menu, placeholder);
        const short item = short(CountMenuItems(menu));
        Str255 name;
        device->GetName(name);
        SetMenuItemText(menu, item, name);
        if (generic && !static_cast<MGenericFilterwheel*>(device)->GetAssignedFW())
            DisableMenuItem(menu, item);
        else
            EnableMenuItem(menu, item);
    }
    if (CountMenuItems(menu) == kMenuItemsFromResource)
        DeleteMenuItem(menu, kMenuItemsFromResource);
}

void CFilterwheelAutoModule::BuildDeviceMenuInItem(DialogRef dialog, short item, FWDeviceType type, bool generics)
{
    MenuRef menu = GetDialogPopUpMenu(dialog, item);
    if (!menu)
        return;
    BuildDeviceMenuInItem(menu, type, generics);
    BetterSetCtlMax(dialog, item, short(CountMenuItems(menu)));
}

short CFilterwheelAutoModule::FindMenuItemForDevice(CFilterwheel* device, bool generics)
{
    if (!device)
        return 0;
    const FWDeviceType type = device->GetDeviceType();
    short k = 0;
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* listed = itsDevices->NthItem(n);
        if (listed->GetDeviceType() != type || (IsGeneric(listed) && !generics))
            continue;
        ++k;
        if (listed == device) {
            const bool separator = generics && CountGenericDevices(type) > 0 && !IsGeneric(device);
            return short(k + (separator ? 3 : 2));
        }
    }
    return 0;
}

CFilterwheel* CFilterwheelAutoModule::FindNthDevice(short nth, FWDeviceType type, bool generics)
{
    const short genericCount = generics ? CountGenericDevices(type) : 0;
    if (genericCount > 0 && nth > genericCount + 1)
        --nth;
    short k = 0;
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        if (device->GetDeviceType() != type || (IsGeneric(device) && !generics))
            continue;
        if (++k == nth)
            return device;
    }
    return nullptr;
}

Handle CFilterwheelAutoModule::InitPrefs()
{
    if (Handle stored = GetDescribedPref(GetResBase(), kUserPrefLevel))
        return stored;
    Handle record = NewHandleClear(kGenericRecordSize);
    if (!record)
        Failure(memFullErr, 0);
    for (short slot = 0; slot < kGenericDevices; ++slot)
        toolbox::StoreBE32(reinterpret_cast<UInt8*>(*record) + slot * 4, kNoDeviceID);
    return record;
}

void CFilterwheelAutoModule::EnterPrefs(DialogRef dialog, short itemBase, Handle prefs)
{
    for (short slot = 0; slot < kGenericDevices; ++slot) {
        const short item = short(itemBase + slot + 1);
        // Each pop-up lists devices of its own kind: it needs a menu of its own.
        DetachDialogPopup(dialog, item);
        BuildDeviceMenuInItem(dialog, item, kSlotKinds[slot], false);
        if (!prefs) {
            SetItemValue(dialog, item, 1);
            continue;
        }
        if (CFilterwheel* device = FindDevice(StoredID(prefs, slot), kSlotKinds[slot]))
            SetItemValue(dialog, item, FindMenuItemForDevice(device, false));
    }
}

void CFilterwheelAutoModule::ExitPrefs(DialogRef dialog, short itemBase, Handle prefs)
{
    if (!prefs)
        return;
    if (GetHandleSize(prefs) < kIDsSize) {
        SetHandleSize(prefs, kGenericRecordSize);
        if (MemError() != noErr)
            return;
    }
    for (short slot = 0; slot < kGenericDevices; ++slot) {
        const long chosen = GetItemValue(dialog, short(itemBase + slot + 1));
        CFilterwheel* device = FindNthDevice(short(chosen - 2), kSlotKinds[slot], false);
        toolbox::StoreBE32(
            reinterpret_cast<UInt8*>(*prefs) + slot * 4, device ? UInt32(device->GetID()) : kNoDeviceID);
    }
}

void CFilterwheelAutoModule::PrefsUpdated(Handle)
{
    Handle record = InitPrefs();
    ScopeGuard release([record] { DisposeHandle(record); });
    for (short slot = 0; slot < kGenericDevices && size_t(slot) < itsGenericDevices.size(); ++slot) {
        MGenericFilterwheel* generic = itsGenericDevices[size_t(slot)];
        CFilterwheel* device = FindDevice(StoredID(record, slot), generic->GetDeviceType());
        generic->SetAssignedFW(device && !IsGeneric(device) ? device : nullptr);
    }
}
