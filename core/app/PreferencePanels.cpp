/*
 * Runs the time display panel of the preferences dialog and converts the depth pop-up's items to
 * stored codes and back. TimePrefsHandler shows the record's option as radio buttons; on leaving,
 * it reads them back into the record and makes the option global. ReadTimePrefs applies the stored
 * option without a dialog. The option is the first four bytes of the record.
 */
#include "app/PreferencePanels.h"

#include "app/PreferencePanelItems.h"

#include "app/TimePreferences.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

namespace {

enum : SInt32 { kDefaultTimeOption = 2 };

const NewImageDepth kDepthItems[]
    = { { 1, 1 }, { 2, 34 }, { 4, 36 }, { 4, 4 }, { 8, 40 }, { 8, 8 }, { 16, 16 }, { 32, 32 } };

// The time display panel: radios 1 to 4 are the options.
enum : short { kTimeOptions = 4 };

// An option outside 1 to 4 turns all four radios off. ShownTimeOption then answers its fallback,
// which is the record's own value, so leaving the panel keeps such an option unchanged.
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

// The time record has no flipper: its option stays big-endian in memory too.
Handle DefaultTimeRecord()
{
    Handle record = NewHandleClear(kTimePrefSize);
    if (record)
        toolbox::StoreBE32(*record, UInt32(kDefaultTimeOption));
    return record;
}

} // namespace

// The table is indexed by item minus 1: item 3 gives depth 4 with code 36, item 4 the same depth
// with code 4. An item outside the table gives a pair of zeros.
NewImageDepth DepthOfItem(short item)
{
    if (item < 1 || item > short(std::size(kDepthItems)))
        return { 0, 0 };
    return kDepthItems[item - 1];
}

// Inverts DepthOfItem for its eight codes and also accepts 0, 2 and 33, which no item produces:
// code 2 goes to item 2, whose own code is 34.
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
    return CommonPanelMessage(kTimePrefDescriptor, message, data, DefaultTimeRecord);
}

void ReadTimePrefs()
{
    Handle record = GetDescribedPref(kTimePrefDescriptor, kUserPrefLevel);
    SInt32 option = kDefaultTimeOption;
    // A record shorter than four bytes counts as none, so option 2 stands.
    if (record && GetHandleSize(record) >= 4)
        option = toolbox::LoadSignedBE32(*record);
    if (record)
        DisposeHandle(record);
    SetGlobalTimeOption(option);
}
