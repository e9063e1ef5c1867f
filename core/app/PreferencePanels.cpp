#include "app/PreferencePanels.h"

#include "app/CDoranthApp.h"
#include "app/Preferences.h"
#include "app/TimePreferences.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

namespace {

enum : OSType { kPaletteRecord = 'PAL*', kAcquisitionManager = 'VMGR', kPatternList = 'PPT#' };
enum : SInt16 { kPaletteRecordID = 128, kPalettePatternList = 129 };
enum : short { kGetVideoFrameMessage = 10917 };
enum : SInt32 { kDefaultTimeOption = 2 };

const NewImageDepth kDepthItems[]
    = { { 1, 1 }, { 2, 34 }, { 4, 36 }, { 4, 4 }, { 8, 40 }, { 8, 8 }, { 16, 16 }, { 32, 32 } };

Handle gColourPrefs = nullptr;
SInt16 gPaletteBackPatID = -1;

// A new record of big-endian 16-bit fields from offset 0, the rest zero; null when memory is short.
Handle MakeRecord(Size size, std::initializer_list<UInt16> fields)
{
    Handle record = NewHandleClear(size);
    if (!record)
        return nullptr;
    size_t offset = 0;
    for (UInt16 field : fields) {
        toolbox::StoreBE16(*record + offset, field);
        offset += 2;
    }
    return record;
}

Handle DefaultNewWindowRecord()
{
    // Two flag bytes (both set), then width, height, depth, depth code and the window-frame, ask and size fields.
    return MakeRecord(kNewWindowPrefSize, { 0x0101, 512, 384, 0, 0, 0, 1, 0, 4 });
}

Handle DefaultColourRecord()
{
    return MakeRecord(kColourPrefSize,
        { 0xBBBB, 0xBBBB, 0xBBBB, 0x6666, 0xFFFF, 0xCCCC, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 1, 0, 0, 0, 128 });
}

Handle DefaultPaletteRecord()
{
    return MakeRecord(kPalettePrefSize, { 2, 32, 129, 2 });
}

Handle DefaultTimeRecord()
{
    return MakeRecord(kTimePrefSize, { 0, UInt16(kDefaultTimeOption) });
}

// What every panel answers to describing itself and to making its default record; -50 for what it leaves to
// the panel's items.
short CommonMessage(SInt16 descriptorID, short message, void* data, Handle (*makeDefault)())
{
    switch (message) {
    case kPrefActionDescribe:
        return data ? GetPrefDescriptor(descriptorID, static_cast<prefInfo*>(data)) : short(paramErr);
    case kPrefActionInit: {
        if (!data)
            return paramErr;
        Handle record = makeDefault();
        *static_cast<Handle*>(data) = record;
        return record ? short(noErr) : short(memFullErr);
    }
    case kPrefActionUpdated:
        return noErr;
    }
    return paramErr;
}

// The control of a panel's item (numbered from the panel's item base), or null outside a shown panel.
ControlRef PanelControl(DialogRef dialog, void* data, short item)
{
    auto* panel = static_cast<PrefPanelRecord*>(data);
    ControlRef control = nullptr;
    if (!dialog || !panel
        || GetDialogItemAsControl(dialog, DialogItemIndex(panel->descriptor.itemBase + item), &control) != noErr)
        return nullptr;
    return control;
}

// The time display panel: radios 1 to 4 are the options.
enum : short { kTimeOptions = 4 };

void ShowTimeOption(DialogRef dialog, void* data, SInt32 option)
{
    for (short item = 1; item <= kTimeOptions; ++item) {
        if (ControlRef radio = PanelControl(dialog, data, item))
            SetControlValue(radio, item == option ? 1 : 0);
    }
}

SInt32 ShownTimeOption(DialogRef dialog, void* data, SInt32 otherwise)
{
    for (short item = 1; item <= kTimeOptions; ++item) {
        ControlRef radio = PanelControl(dialog, data, item);
        if (radio && GetControlValue(radio) != 0)
            return item;
    }
    return otherwise;
}

} // namespace

NewImageDepth DepthOfItem(short item)
{
    if (item < 1 || item > short(std::size(kDepthItems)))
        return { 0, 0 };
    return kDepthItems[item - 1];
}

short ItemOfDepthCode(SInt16 code)
{
    switch (code) {
    case 0:
    case 32:
        return 8;
    case 1:
    case 33:
        return 1;
    case 2:
    case 34:
        return 2;
    case 4:
        return 4;
    case 8:
        return 6;
    case 16:
        return 7;
    case 36:
        return 3;
    case 40:
        return 5;
    }
    return 0;
}

short WindowPrefsHandler(DialogRef, short, short message, Handle, void* data)
{
    if (message == kPrefActionUpdated) {
        Handle fresh = GetDescribedPref(kNewWindowPrefDescriptor, kUserPrefLevel);
        if (gNewWinPrefsH)
            DisposeHandle(gNewWinPrefsH);
        gNewWinPrefsH = fresh;
        return noErr;
    }
    return CommonMessage(kNewWindowPrefDescriptor, message, data, DefaultNewWindowRecord);
}

short ColourPrefsHandler(DialogRef, short, short message, Handle, void* data)
{
    if (message == kPrefActionExit)
        ForgetColourPref();
    return CommonMessage(kColourPrefDescriptor, message, data, DefaultColourRecord);
}

short PalettePrefsHandler(DialogRef, short, short message, Handle, void* data)
{
    if (message == kPrefActionUpdated)
        ForgetPaletteBackPatID();
    return CommonMessage(kPalettePrefDescriptor, message, data, DefaultPaletteRecord);
}

short TimePrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    bool hasRecord = record && GetHandleSize(record) >= 4;
    switch (message) {
    case kPrefActionEnter:
        if (hasRecord)
            ShowTimeOption(dialog, data, toolbox::LoadSignedBE32(*record));
        return noErr;
    case kPrefActionClick:
        if (item >= 1 && item <= kTimeOptions)
            ShowTimeOption(dialog, data, item);
        return noErr; // every hit counts as a change
    case kPrefActionExit:
        if (!hasRecord)
            return paramErr;
        {
            SInt32 option = ShownTimeOption(dialog, data, toolbox::LoadSignedBE32(*record));
            toolbox::StoreBE32(*record, UInt32(option));
            SetGlobalTimeOption(option);
        }
        return noErr;
    }
    return CommonMessage(kTimePrefDescriptor, message, data, DefaultTimeRecord);
}

Handle GetColourPref(SInt16 descriptorID)
{
    if (descriptorID != kColourPrefDescriptor)
        return GetDescribedPref(descriptorID, kUserPrefLevel);
    if (!gColourPrefs) {
        gColourPrefs = GetDescribedPref(kColourPrefDescriptor, kUserPrefLevel);
        if (!gColourPrefs)
            gColourPrefs = DefaultColourRecord();
        if (!gColourPrefs)
            Failure(memFullErr, 0);
    }
    Handle copy = gColourPrefs;
    if (HandToHand(&copy) != noErr)
        Failure(memFullErr, 0);
    return copy;
}

void ForgetColourPref()
{
    if (gColourPrefs)
        DisposeHandle(gColourPrefs);
    gColourPrefs = nullptr;
}

SInt16 GetPaletteBackPatID()
{
    if (gPaletteBackPatID >= 0)
        return gPaletteBackPatID;
    Handle record = GetPrefResource(kPaletteRecord, kPaletteRecordID, kUserPrefLevel);
    if (!record)
        return 0;
    SInt16 index = GetHandleSize(record) >= 8 ? toolbox::LoadSignedBE16(*record + 6) : 0;
    DisposeHandle(record);
    SInt16 pattern = 0;
    Handle list = GetResource(kPatternList, kPalettePatternList);
    // The list: a count, then that many pattern ids.
    if (list && index >= 1 && GetHandleSize(list) >= 2 * (index + 1) && index <= toolbox::LoadSignedBE16(*list))
        pattern = toolbox::LoadSignedBE16(*list + 2 * index);
    gPaletteBackPatID = pattern;
    return pattern;
}

void ForgetPaletteBackPatID()
{
    gPaletteBackPatID = -1;
}

void ReadTimePrefs()
{
    Handle record = GetDescribedPref(kTimePrefDescriptor, kUserPrefLevel);
    SInt32 option = kDefaultTimeOption;
    if (record && GetHandleSize(record) >= 4)
        option = toolbox::LoadSignedBE32(*record);
    if (record)
        DisposeHandle(record);
    SetGlobalTimeOption(option);
}

Boolean GetCurrentVideoDimensions(SInt16* width, SInt16* height)
{
    *width = *height = 0;
    auto* app = dynamic_cast<CDoranthApp*>(gApplication);
    CPlugInManager* manager = app ? app->GetPlugInManager() : nullptr;
    CPlugIn* acquisition = manager ? manager->GetPlugInSignature(kAcquisitionManager) : nullptr;
    if (!acquisition)
        return false;
    Rect frame { 0, 0, 0, 0 };
    if (acquisition->CallPlugIn(kGetVideoFrameMessage, &frame) != noErr || EmptyRect(&frame))
        return false;
    *width = SInt16(frame.right - frame.left);
    *height = SInt16(frame.bottom - frame.top);
    return true;
}
