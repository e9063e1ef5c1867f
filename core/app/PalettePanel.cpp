// The palette panel: how the palettes' icon views are arranged, their depth and their background pattern; and the
// background pattern as the palettes read it.

#include "app/CDoranthApp.h"
#include "app/PreferencePanelItems.h"
#include "app/PreferencePanels.h"
#include "controls/CDocker.h"
#include "controls/PaletteBackground.h"
#include "foundation/Preferences.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Windows.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"
#include "views/PatternMenus.h"

#include <iterator>

// The pattern now chosen, 0 for none. Enter loads it, ChoosePattern changes it, and the box's
// drawing and Leave read it.
SInt16 gCurBkPatIndex = 0;

namespace {

// The arrangement radios are items 1 to 3, and the item number itself is the value stored in the
// record.
enum : short { kArrangements = 3, kFirstFrame = 5, kDepthPopUp = 6, kPatternCheckBox = 8, kPatternBox = 9 };
enum : short { kSecondFrame = 10 };
enum : size_t { kArrangement = 0, kDepth = 2, kPatternIndex = kPaletteRecordPatternIndex };
// Pop-up item n stands for entry n - 1, so item 3 is depth 16. The order must match the menu's.
const SInt16 kDepths[] = { 4, 8, 16, 32 };

// The drawing procedure receives only the dialog and item, so it finds its panel here between
// Enter and Leave.
PrefPanelRecord sShownPanel {};

short ItemOfDepth(SInt16 depth)
{
    for (short item = 1; item <= short(std::size(kDepths)); ++item) {
        if (kDepths[item - 1] == depth)
            return item;
    }
    // No item matches, so the pop-up shows none; Leave then keeps the record's own depth.
    return 0;
}

SInt16 DepthOfPopUpItem(short item)
{
    return item >= 1 && item <= short(std::size(kDepths)) ? kDepths[item - 1] : 0;
}

// The pattern box, dimmed while no background pattern is chosen.
void PatternBoxUserItem(DialogRef dialog, DialogItemIndex item)
{
    bool on = PanelValue(dialog, &sShownPanel, kPatternCheckBox) != 0;
    Rect box = DialogItemBox(dialog, item);
    DrawPatternPopUpBox(&box, kPalettePatternList, gCurBkPatIndex, false,
        on && IsWindowHilited(GetDialogWindow(dialog)));
    if (!on) {
        Pattern grey;
        GetQDGlobalsGray(&grey);
        PenState pen;
        GetPenState(&pen);
        // Painting grey with patBic clears the pixels under the pattern's black dots, which thins
        // out the box just drawn. The pen is saved and restored around it, as later drawing shares
        // it.
        PenPat(&grey);
        PenMode(patBic);
        PaintRect(&box);
        SetPenState(&pen);
    }
}

void ShowArrangement(DialogRef dialog, void* panel, SInt16 arrangement)
{
    // A value outside 1 to 3 leaves all three radios off.
    for (short item = 1; item <= kArrangements; ++item)
        SetPanelValue(dialog, panel, item, item == arrangement ? 1 : 0);
}

void Enter(DialogRef dialog, void* panel, Handle record)
{
    // A copy: the caller's panel record does not outlive this message.
    sShownPanel = *static_cast<PrefPanelRecord*>(panel);
    ShowArrangement(dialog, panel, RecordField(record, kArrangement));
    SetPanelValue(dialog, panel, kDepthPopUp, ItemOfDepth(RecordField(record, kDepth)));
    gCurBkPatIndex = RecordField(record, kPatternIndex);
    SetPanelValue(dialog, panel, kPatternCheckBox, gCurBkPatIndex != 0 ? 1 : 0);
    SetUniversalUserItem(dialog, PanelItem(panel, kFirstFrame), FrameGrayRectUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kSecondFrame), FrameGrayRectUserItem);
    SetUniversalUserItem(dialog, PanelItem(panel, kPatternBox), PatternBoxUserItem);
}

short ChoosePattern(DialogRef dialog, void* panel, Handle record)
{
    // Clicks on the dimmed box do nothing until the check box is on.
    if (PanelValue(dialog, panel, kPatternCheckBox) == 0)
        return paramErr;
    long choice = PopUpCPatternMenu(PanelPopUpPoint(dialog, panel, kPatternBox), kPalettePatternList, gCurBkPatIndex);
    // The high word is the menu and the low word the item: item 5 gives index 5. Another menu or
    // item 0 means nothing was picked.
    if ((choice >> 16) != kPatternMenuID || short(choice & 0xFFFF) <= 0)
        return paramErr;
    gCurBkPatIndex = short(choice & 0xFFFF);
    // The pattern and the arrangement reach the record at once, whereas a new depth waits for
    // Leave.
    SetRecordField(record, kPatternIndex, gCurBkPatIndex);
    UpdateDialogItem(dialog, PanelItem(panel, kPatternBox));
    return noErr;
}

short Hit(DialogRef dialog, void* panel, Handle record, short item)
{
    if (item >= 1 && item <= kArrangements) {
        ShowArrangement(dialog, panel, item);
        SetRecordField(record, kArrangement, item);
        return noErr;
    }
    switch (item) {
    case kDepthPopUp:
        return DepthOfPopUpItem(PanelValue(dialog, panel, kDepthPopUp)) != RecordField(record, kDepth) ? short(noErr)
                                                                                              : short(paramErr);
    case kPatternBox:
        return ChoosePattern(dialog, panel, record);
    case kPatternCheckBox:
        TogglePanelCheckBox(dialog, panel, item);
        // The box is dimmed according to the check box, so it has to be redrawn after each toggle.
        UpdateDialogItem(dialog, PanelItem(panel, kPatternBox));
        return noErr;
    }
    return TogglePanelCheckBox(dialog, panel, item) ? short(noErr) : short(paramErr);
}

void Leave(DialogRef dialog, void* panel, Handle record)
{
    // Zero means that no listed depth is shown; the record's value is then left as it was.
    if (SInt16 depth = DepthOfPopUpItem(PanelValue(dialog, panel, kDepthPopUp)))
        SetRecordField(record, kDepth, depth);
    // Switching the pattern off stores 0, but the index is kept while the panel is open, so
    // switching it on again brings back the same pattern.
    SetRecordField(record, kPatternIndex, PanelValue(dialog, panel, kPatternCheckBox) ? gCurBkPatIndex : 0);
    // The pattern box draws with sShownPanel, so the user items go before that copy is cleared.
    for (short item : { short(kFirstFrame), short(kSecondFrame), short(kPatternBox) })
        DisposeUserItem(dialog, PanelItem(panel, item));
    sShownPanel = {};
}

// The palettes follow a saved record at once.
void ApplySavedRecord()
{
    // Comes before the docks are refreshed, so that they are not redrawn with the earlier pattern.
    ForgetPaletteBackPatID();
    Handle record = GetPrefResource(kPaletteRecord, kPaletteRecordID, kUserPrefLevel);
    // With no application, or one of another class, the cast gives null, and only the record's
    // disposal remains to be done.
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    CDocker* docker = application ? application->GetDocker() : nullptr;
    // Two bytes are enough, as only the arrangement at offset 0 is read.
    if (record && docker && GetHandleSize(record) >= 2) {
        docker->ArrangeIconViews(RecordField(record, kArrangement));
        docker->RefreshDocks();
    }
    // The handle belongs to this function and is released whether or not it was applied.
    if (record)
        DisposeHandle(record);
}

Handle DefaultPaletteRecord()
{
    // Arrangement 2 and depth 32 come first, at offsets 0 and 2.
    return MakePanelRecord(kPalettePrefSize, { 2, 32, 129, 2 });
}

} // namespace

short PalettePrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    static const PanelSteps steps { kPalettePrefSize, Enter, Hit, Leave };
    short answer = noErr;
    if (RunPanelStep(steps, dialog, item, message, record, data, &answer))
        return answer;
    // The message still goes on to CommonPanelMessage after the palettes have been updated.
    if (message == kPrefActionUpdated)
        ApplySavedRecord();
    return CommonPanelMessage(kPalettePrefDescriptor, message, data, DefaultPaletteRecord);
}
