// The new-window panel: size and depth of a new image, whether to ask for the size, and the window frame.

#include "app/PreferencePanelItems.h"
#include "app/PreferencePanels.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Controls.h"
#include "views/DialogUtils.h"

#include <algorithm>

// Follows the two ask radios as soon as one is clicked, before Leave writes the choice to the
// record.
Boolean gAskNewEnabled = false;

namespace {

// The panel's items.
enum : short {
    // Numbers within the panel; PanelItem turns them into items of the whole dialog.
    kSecondFlagBox = 2,
    kDontAskRadio = 4,
    kWidthText = 5,
    kHeightText = 6,
    kScreenDepthRadio = 9,
    kChosenDepthRadio = 10,
    kDepthPopUp = 11,
    kRulersBox = 14,
    kAskRadio = 15,
    kSizePopUp = 16,
    kFirstFlagBox = 17
};
// The record's fields.
enum : size_t {
    // Byte offsets. The two flags are single bytes, read and written directly; the others are
    // 16-bit values that go through RecordField and SetRecordField.
    kFirstFlag = 0,
    kSecondFlag = 1,
    kWidth = 2,
    kHeight = 4,
    kDepth = 6,
    kDepthCode = 8,
    kRulers = 10,
    kAskForSize = 14,
    kStandardSize = 16
};
// Items 1 to 7 of the size pop-up are standard sizes read from list 128; item 8 stands for the
// current video dimensions.
enum : short { kVideoSize = 8, kStandardSizes = 128 };

// What the panel showed when it was entered, to tell a real change from choosing the shown item again.
short sShownSize = 1;
NewImageDepth sShownDepth { 0, 0 };

void ShowNumber(DialogRef dialog, void* panel, short item, long value)
{
    Str255 text;
    NumToString(value, text);
    BetterSetIText(dialog, PanelItem(panel, item), text);
}

// A size typed in a field, kept to what an image can have.
SInt16 ShownSize(DialogRef dialog, void* panel, short item)
{
    // An empty field counts as 0 and so becomes 1; 40000 becomes 32767, the largest value SInt16
    // holds.
    Str255 text;
    BetterGetIText(dialog, PanelItem(panel, item), text);
    long value = 0;
    if (text[0] > 0)
        StringToNum(text, &value);
    return SInt16(std::clamp<long>(value, 1, 32767));
}

void EnableSizeTexts(DialogRef dialog, void* panel, bool enabled)
{
    EnablePanelItem(dialog, panel, kWidthText, enabled);
    EnablePanelItem(dialog, panel, kHeightText, enabled);
    // The range 0 to 32767 selects the whole text, so typing replaces the width at once.
    if (enabled)
        SelectDialogItemText(dialog, PanelItem(panel, kWidthText), 0, 32767);
}

void ShowSize(DialogRef dialog, void* panel, SInt16 width, SInt16 height)
{
    ShowNumber(dialog, panel, kWidthText, width);
    ShowNumber(dialog, panel, kHeightText, height);
}

// The standard size of a width and height (1-7), 0 when it is none of them.
short StandardSizeOf(SInt16 width, SInt16 height)
{
    // The first match wins when two standard sizes are equal.
    for (short size = 1; size < kVideoSize; ++size) {
        SInt16 standardWidth = 0, standardHeight = 0;
        GetIndVSize(kStandardSizes, size, &standardWidth, &standardHeight);
        if (standardWidth == width && standardHeight == height)
            return size;
    }
    return 0;
}

// The pop-up names the standard size the texts hold, or none: it never shows a size the new image will not have.
void ShowStandardSizeOfTexts(DialogRef dialog, void* panel)
{
    // While the video size is shown the texts are disabled and hold its dimensions, so the pop-up
    // must not be renamed after them.
    if (PanelValue(dialog, panel, kSizePopUp) == kVideoSize)
        return;
    // The remembered item moves along with the pop-up. If item 3 is shown and the width is edited
    // to match nothing, this becomes 0, so choosing item 3 again counts as a change and fills the
    // texts anew.
    sShownSize = StandardSizeOf(ShownSize(dialog, panel, kWidthText), ShownSize(dialog, panel, kHeightText));
    SetPanelValue(dialog, panel, kSizePopUp, sShownSize);
}

// Sets every control from the record. It may also change the record: with the video size selected,
// width and height are brought up to the current dimensions.
void Enter(DialogRef dialog, void* panel, Handle record)
{
    SetPanelValue(dialog, panel, kFirstFlagBox, (*record)[kFirstFlag] ? 1 : 0);
    SetPanelValue(dialog, panel, kSecondFlagBox, (*record)[kSecondFlag] ? 1 : 0);
    SetPanelValue(dialog, panel, kRulersBox, RecordField(record, kRulers) ? 1 : 0);
    bool ask = RecordField(record, kAskForSize) != 0;
    SetPanelValue(dialog, panel, kAskRadio, ask ? 1 : 0);
    SetPanelValue(dialog, panel, kDontAskRadio, ask ? 0 : 1);

    SInt16 size = RecordField(record, kStandardSize);
    SInt16 videoWidth = 0, videoHeight = 0;
    bool video = GetCurrentVideoDimensions(&videoWidth, &videoHeight);
    // Without video dimensions item 8 can't be chosen, and a record that asks for it is treated as
    // an ordinary size.
    if (!video) {
        if (MenuRef sizes = GetDialogPopUpMenu(dialog, PanelItem(panel, kSizePopUp)))
            DisableMenuItem(sizes, kVideoSize);
        // Any value but 8 would do, since the next step works the item out from the stored width
        // and height.
        if (size == kVideoSize)
            size = 1;
    }
    // The stored width and height decide, not the stored item: a record with item 4 but a size
    // that matches no standard one shows item 0.
    if (size != kVideoSize)
        size = StandardSizeOf(RecordField(record, kWidth), RecordField(record, kHeight));
    // The pop-up may name no size at all, when the texts hold none of the standard ones.
    if (ControlRef sizes = PanelControl(dialog, panel, kSizePopUp))
        SetControlMinimum(sizes, 0);
    sShownSize = size;
    SetPanelValue(dialog, panel, kSizePopUp, size);
    bool videoSized = video && size == kVideoSize;
    if (videoSized) {
        // The video dimensions may differ from those saved earlier, so the record takes the
        // present ones before the texts are filled from it.
        SetRecordField(record, kWidth, videoWidth);
        SetRecordField(record, kHeight, videoHeight);
    }
    ShowSize(dialog, panel, RecordField(record, kWidth), RecordField(record, kHeight));
    SetEditFieldType(dialog, PanelItem(panel, kWidthText), kFieldDigits);
    SetEditFieldType(dialog, PanelItem(panel, kHeightText), kFieldDigits);
    EnablePanelItem(dialog, panel, kSizePopUp, !ask);
    // The texts can be edited only when the size is not asked for later and does not follow the
    // video.
    EnableSizeTexts(dialog, panel, !ask && !videoSized);

    sShownDepth = { RecordField(record, kDepth), RecordField(record, kDepthCode) };
    // A depth of 0 means the screen's depth; the pop-up then shows no item and is disabled.
    bool chosen = sShownDepth.depth != 0;
    SetPanelValue(dialog, panel, kChosenDepthRadio, chosen ? 1 : 0);
    SetPanelValue(dialog, panel, kScreenDepthRadio, chosen ? 0 : 1);
    SetPanelValue(dialog, panel, kDepthPopUp, chosen ? ItemOfDepthCode(sShownDepth.code) : 0);
    EnablePanelItem(dialog, panel, kDepthPopUp, chosen);
}

void SetAsk(DialogRef dialog, void* panel, bool ask)
{
    gAskNewEnabled = ask;
    SetPanelValue(dialog, panel, kAskRadio, ask ? 1 : 0);
    SetPanelValue(dialog, panel, kDontAskRadio, ask ? 0 : 1);
    EnablePanelItem(dialog, panel, kSizePopUp, !ask);
    // Turning the question off must not open the texts while the pop-up still shows the video
    // size.
    bool videoSized = PanelValue(dialog, panel, kSizePopUp) == kVideoSize;
    EnableSizeTexts(dialog, panel, !ask && !videoSized);
}

// Like the other hit functions, answers noErr when something changed and paramErr when nothing
// did.
short ChooseSize(DialogRef dialog, void* panel)
{
    short size = PanelValue(dialog, panel, kSizePopUp);
    if (size == sShownSize)
        return paramErr;
    SInt16 width = 0, height = 0;
    if (size == kVideoSize) {
        if (!GetCurrentVideoDimensions(&width, &height)) {
            // The pop-up already shows the new item, so it is set back to the last size that could
            // be used.
            SetPanelValue(dialog, panel, kSizePopUp, sShownSize);
            return paramErr;
        }
    } else {
        GetIndVSize(kStandardSizes, size, &width, &height);
    }
    sShownSize = size;
    ShowSize(dialog, panel, width, height);
    // The ask setting needs no test here, because the pop-up is disabled while asking is on.
    EnableSizeTexts(dialog, panel, size != kVideoSize);
    return noErr;
}

short ChooseDepth(DialogRef dialog, void* panel)
{
    NewImageDepth depth = DepthOfItem(PanelValue(dialog, panel, kDepthPopUp));
    // Both parts are compared, since two items could share a depth and differ in their code.
    if (depth.depth == sShownDepth.depth && depth.code == sShownDepth.code)
        return paramErr;
    sShownDepth = depth;
    return noErr;
}

short ChooseScreenDepth(DialogRef dialog, void* panel, bool screen)
{
    SetPanelValue(dialog, panel, kScreenDepthRadio, screen ? 1 : 0);
    SetPanelValue(dialog, panel, kChosenDepthRadio, screen ? 0 : 1);
    EnablePanelItem(dialog, panel, kDepthPopUp, !screen);
    // Coming from the screen's depth the pop-up may show nothing; the item of code 0 is selected
    // so that Leave finds a depth to store.
    if (!screen && PanelValue(dialog, panel, kDepthPopUp) == 0)
        SetPanelValue(dialog, panel, kDepthPopUp, ItemOfDepthCode(0));
    return noErr;
}

// Leaves the record alone: changes stay in the controls until Leave collects them.
short Hit(DialogRef dialog, void* panel, Handle, short item)
{
    switch (item) {
    case kAskRadio:
    case kDontAskRadio:
        SetAsk(dialog, panel, item == kAskRadio);
        return noErr;
    case kWidthText:
    case kHeightText:
        ShowStandardSizeOfTexts(dialog, panel);
        return noErr;
    case kScreenDepthRadio:
    case kChosenDepthRadio:
        return ChooseScreenDepth(dialog, panel, item == kScreenDepthRadio);
    case kDepthPopUp:
        return ChooseDepth(dialog, panel);
    case kSizePopUp:
        return ChooseSize(dialog, panel);
    }
    // The remaining items that matter are the two flag boxes and the rulers box; a hit on anything
    // else answers paramErr.
    return TogglePanelCheckBox(dialog, panel, item) ? short(noErr) : short(paramErr);
}

void Leave(DialogRef dialog, void* panel, Handle record)
{
    (*record)[kFirstFlag] = PanelValue(dialog, panel, kFirstFlagBox) ? 1 : 0;
    (*record)[kSecondFlag] = PanelValue(dialog, panel, kSecondFlagBox) ? 1 : 0;
    SetRecordField(record, kRulers, PanelValue(dialog, panel, kRulersBox) ? 1 : 0);
    SetRecordField(record, kAskForSize, PanelValue(dialog, panel, kAskRadio) ? 1 : 0);
    // A size that is none of the standard ones leaves the standard size the record held.
    if (short size = PanelValue(dialog, panel, kSizePopUp); size > 0)
        SetRecordField(record, kStandardSize, size);
    // ShownSize limits both values to 1 through 32767, so a field left empty is stored as 1, never
    // as 0.
    SetRecordField(record, kWidth, ShownSize(dialog, panel, kWidthText));
    SetRecordField(record, kHeight, ShownSize(dialog, panel, kHeightText));
    // Stays zero when the screen's depth is chosen, which is how Enter recognises that choice.
    NewImageDepth depth { 0, 0 };
    if (PanelValue(dialog, panel, kChosenDepthRadio))
        depth = DepthOfItem(PanelValue(dialog, panel, kDepthPopUp));
    SetRecordField(record, kDepth, depth.depth);
    SetRecordField(record, kDepthCode, depth.code);
}

// Each value fills two bytes: 512 lands at offset 2, 384 at 4, the ask field's 1 at 14 and the
// standard size 4 at 16. A new field must keep this order in step with the offsets above.
Handle DefaultNewWindowRecord()
{
    // Two flag bytes (both set), then width, height, depth, depth code and the window-frame, ask and size fields.
    return MakePanelRecord(kNewWindowPrefSize, { 0x0101, 512, 384, 0, 0, 0, 1, 0, 4 });
}

} // namespace

short WindowPrefsHandler(DialogRef dialog, short item, short message, Handle record, void* data)
{
    static const PanelSteps steps { kNewWindowPrefSize, Enter, Hit, Leave };
    short answer = noErr;
    // True means that the message was one of the panel's own steps and the answer is set; other
    // messages go on below.
    if (RunPanelStep(steps, dialog, item, message, record, data, &answer))
        return answer;
    if (message == kPrefActionUpdated) {
        Handle fresh = GetDescribedPref(kNewWindowPrefDescriptor, kUserPrefLevel);
        if (gNewWinPrefsH)
            DisposeHandle(gNewWinPrefsH);
        // The global owns the fresh handle from here on. The old one has been disposed of, so a
        // copy of it kept across a saved change is no longer valid.
        gNewWinPrefsH = fresh;
        return noErr;
    }
    return CommonPanelMessage(kNewWindowPrefDescriptor, message, data, DefaultNewWindowRecord);
}
