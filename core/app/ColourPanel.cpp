// The colour panel: the colours and pattern of the selection outline and the background pattern of image
// windows.

#include "app/PreferencePanelItems.h"
#include "app/PreferencePanels.h"
#include "foundation/ColourPreference.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"
#include "views/PatternMenus.h"

#include <cstring>

namespace {

enum : short { kFrameItem = 1, kForegroundBox = 3, kPatternBox = 4, kBackgroundBox = 5, kExampleItem = 6 };
enum : size_t {
    kForeground = 12,
    kBackground = 18,
    kWindowPattern = 26,
    kForegroundItem = 30,
    kBackgroundItem = 32,
    kOutlinePattern = 34
};
enum : short { kColourTable = 132, kWindowPatternList = 128, kFirstOutline = 128, kLastOutline = 130 };
enum : short { kOutlineWidth = 3 };

// The record of the shown panel and where its items start, for the user items' drawing.
Handle sShownRecord = nullptr;
PrefPanelRecord sShownPanel {};

// The record's colours are three 16-bit values in the processor's order, as an RGBColor is.
RGBColor ColourAt(Handle record, size_t offset)
{
    RGBColor colour;
    std::memcpy(&colour, *record + offset, sizeof colour);
    return colour;
}

void StoreColour(Handle record, size_t offset, const RGBColor& colour)
{
    std::memcpy(*record + offset, &colour, sizeof colour);
}

bool Active(DialogRef dialog)
{
    return IsWindowHilited(GetDialogWindow(dialog));
}

void ColourBoxUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (!sShownRecord)
        return;
    size_t offset = item == PanelItem(&sShownPanel, kForegroundBox) ? kForeground : kBackground;
    RGBColor colour = ColourAt(sShownRecord, offset);
    Rect box = DialogItemBox(dialog, item);
    DrawStandardColourSelector(&box, &colour, false, Active(dialog));
}

void PatternBoxUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (!sShownRecord)
        return;
    Rect box = DialogItemBox(dialog, item);
    DrawPatternPopUpBox(&box, kWindowPatternList, RecordField(sShownRecord, kWindowPattern), false, Active(dialog));
}

// The selection outline as it will look: its pattern in the two outline colours, grey without the pattern.
void ExampleUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (!sShownRecord)
        return;
    Rect box = DialogItemBox(dialog, item);
    EraseRect(&box);
    PenState pen;
    GetPenState(&pen);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    ScopeGuard restore([&] {
        SetPenState(&pen);
        RGBForeColor(&fore);
        RGBBackColor(&back);
    });
    PenSize(kOutlineWidth, kOutlineWidth);
    if (PatHandle pattern = GetPattern(RecordField(sShownRecord, kOutlinePattern))) {
        RGBColor outlineFore = ColourAt(sShownRecord, kForeground);
        RGBColor outlineBack = ColourAt(sShownRecord, kBackground);
        RGBForeColor(&outlineFore);
        RGBBackColor(&outlineBack);
        PenPat(*pattern);
    } else {
        Pattern grey;
        GetQDGlobalsGray(&grey);
        PenPat(&grey);
    }
    FrameRect(&box);
}

void Redraw(DialogRef dialog, short item)
{
    UpdateDialogItem(dialog, PanelItem(&sShownPanel, item));
}

void Enter(DialogRef dialog, void* panel, Handle record)
{
    sShownRecord = record;
    // A copy: the caller's panel record does not outlive this message.
    sShownPanel = *static_cast<PrefPanelRecord*>(panel);
    SetUniversalUserItem(dialog, PanelItem(panel, kFrameItem), FrameGrayRectUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kForegroundBox), ColourBoxUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kBackgroundBox), ColourBoxUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kPatternBox), PatternBoxUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kExampleItem), ExampleUserItem);
}

void Leave(DialogRef dialog, void* panel, Handle)
{
    for (short item : { kFrameItem, kForegroundBox, kBackgroundBox, kPatternBox, kExampleItem }) {
        if (DialogItemIndex index = PanelItem(panel, item))
            DisposeUserItem(dialog, index);
    }
    sShownRecord = nullptr;
    sShownPanel = {};
}

short ChooseColour(DialogRef dialog, void* panel, Handle record, short item)
{
    size_t colourAt = item == kForegroundBox ? kForeground : kBackground;
    size_t itemAt = item == kForegroundBox ? kForegroundItem : kBackgroundItem;
    RGBColor chosen = ColourAt(record, colourAt);
    long choice = PopUpColourPalette(PanelPopUpPoint(dialog, panel, item), kColourTable, &chosen, RecordField(record, itemAt));
    if ((choice >> 16) != kColourPopUpMenuID || short(choice & 0xFFFF) <= 0)
        return paramErr;
    StoreColour(record, colourAt, chosen);
    SetRecordField(record, itemAt, short(choice & 0xFFFF));
    Redraw(dialog, item);
    Redraw(dialog, kExampleItem);
    return noErr;
}

short ChooseWindowPattern(DialogRef dialog, void* panel, Handle record)
{
    long choice = PopUpCPatternMenu(PanelPopUpPoint(dialog, panel, kPatternBox), kWindowPatternList,
        RecordField(record, kWindowPattern));
    if ((choice >> 16) != kPatternMenuID || short(choice & 0xFFFF) <= 0)
        return paramErr;
    SetRecordField(record, kWindowPattern, short(choice & 0xFFFF));
    Redraw(dialog, kPatternBox);
    return noErr;
}

short StepOutlinePattern(DialogRef dialog, Handle record)
{
    SInt16 pattern = RecordField(record, kOutlinePattern);
    SetRecordField(record, kOutlinePattern, pattern >= kFirstOutline && pattern < kLastOutline ? pattern + 1 : kFirstOutline);
    Redraw(dialog, kExampleItem);
    return noErr;
}

short Hit(DialogRef dialog, void* panel, Handle record, short item)
{
    switch (item) {
    case kForegroundBox:
    case kBackgroundBox:
        return ChooseColour(dialog, panel, record, item);
    case kPatternBox:
        return ChooseWindowPattern(dialog, panel, record);
    case kExampleItem:
        return StepOutlinePattern(dialog, record);
    }
    return TogglePanelCheckBox(dialog, panel, item) ? short(noErr) : short(paramErr);
}

} // namespace

short ColourPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    static const PanelSteps steps { kColourPrefSize, Enter, Hit, Leave };
    if (message == kPrefActionExit)
        ForgetColourPref();
    short answer = noErr;
    if (RunPanelStep(steps, dialog, item, message, record, data, &answer))
        return answer;
    return CommonPanelMessage(kColourPrefDescriptor, message, data, DefaultColourRecord);
}
