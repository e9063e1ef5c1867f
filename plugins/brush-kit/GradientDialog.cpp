/*
 * Runs the modal dialog that edits a gradient's type, angle, colour count and key colours, with a
 * live preview. GradientDialog works on a copy of the caller's record and registers it in a map
 * under the dialog, which is how the drawing callbacks, given just a dialog and an item, reach it.
 * Each hit goes through TakeHit, which changes the copy and redraws the items that depend on it.
 * The caller's record is written only after OK. The remaining functions translate between pop-up
 * items, typed angles and stored values.
 */
#include "GradientDialog.h"

#include "GradientFill.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>

namespace {

constexpr short kStandardColours = 8;
constexpr short kWholeText = 32767;
constexpr Point kPreviewClick { 50, 50 };
// The type of each item of the type pop-up, from item 1.
constexpr short kTypeOfItem[] = { 3, 4, 1, 2, 5, 7, 8, 6, 9, 10 };
// The companions shown and hidden with swatches 6, 7 and 8.
constexpr DialogItemIndex kCompanionOf[] = { 11, 12, 19 };

// The record each open gradient dialog edits: the user items find it here.
std::map<DialogRef, Handle>& EditedRecords()
{
    static std::map<DialogRef, Handle> records;
    return records;
}

// Returns null when the dialog has no registered record or its handle is empty, and the drawing
// callbacks then draw nothing. The pointer leads into the handle's block, so it is valid only
// while that block stays allocated and in place.
PaintParamRec* EditedRecord(DialogRef dialog)
{
    const auto found = EditedRecords().find(dialog);
    if (found == EditedRecords().end() || !found->second || !*found->second)
        return nullptr;
    return reinterpret_cast<PaintParamRec*>(*found->second);
}

ControlRef ControlOf(DialogRef dialog, DialogItemIndex item)
{
    ControlRef control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}

bool AngleApplies(short type)
{
    return type == 5 || type == 6;
}

// The first two swatches are never touched, as a gradient has at least two colours here.
// kCompanionOf is indexed from the third colour, so it needs an entry for every count from 3 to
// kMaxGradientColours.
void ShowSwatches(DialogRef dialog, short colours)
{
    for (short n = 3; n <= kMaxGradientColours; ++n) {
        const DialogItemIndex swatch = DialogItemIndex(kGradientFirstSwatch + n - 1);
        const DialogItemIndex companion = kCompanionOf[n - 3];
        if (n <= colours) {
            ShowDialogItem(dialog, swatch);
            ShowDialogItem(dialog, companion);
        } else {
            HideDialogItem(dialog, swatch);
            HideDialogItem(dialog, companion);
        }
    }
}

// The angle field is an edit text, not a control: it is greyed by disabling the item, which also gives up the
// keyboard focus, and when enabled again its whole text is selected.
void GreyAngleUnlessUsed(DialogRef dialog, short type)
{
    DialogItemType kind = 0;
    Handle item = nullptr;
    Rect box;
    GetDialogItem(dialog, kGradientAngleField, &kind, &item, &box);
    const bool wasEnabled = !(kind & itemDisable);
    const bool enable = AngleApplies(type);
    // Leaving early when nothing changes keeps the user's selection in the field when switching
    // between two types that both use the angle.
    if (wasEnabled == enable)
        return;
    // Item handle and box go back as they were read; only the disable bit differs.
    SetDialogItem(
        dialog, kGradientAngleField, DialogItemType(enable ? kind & ~itemDisable : kind | itemDisable), item, &box);
    if (enable)
        SelectDialogItemText(dialog, kGradientAngleField, 0, kWholeText);
}

void StoreAngle(DialogRef dialog, PaintParamRec* params)
{
    Str255 text;
    BetterGetIText(dialog, kGradientAngleField, text);
    long typed = 0;
    StringToNum(text, &typed);
    params->gradAngle = StoredGradientAngle(typed);
}

void SetUpItems(DialogRef dialog, const PaintParamRec& params)
{
    Str255 angle;
    NumToString(params.gradAngle, angle);
    BetterSetIText(dialog, kGradientAngleField, angle);
    SelectDialogItemText(dialog, kGradientAngleField, 0, kWholeText);
    SetGradientTypeToCtl(ControlOf(dialog, kGradientTypePopUp), params.gradType);
    // The count pop-up starts at two colours, so item 1 means 2 and item 4 means 5. TakeHit adds
    // the 1 back.
    if (ControlRef count = ControlOf(dialog, kGradientCountPopUp))
        SetControlValue(count, short(params.numColours - 1));
    ShowSwatches(dialog, params.numColours);
    GreyAngleUnlessUsed(dialog, params.gradType);
}

void InstallUserItems(DialogRef dialog)
{
    SetUniversalUserItem(dialog, kGradientPreview, GradientPreviewUserItem);
    SetUniversalUserItem(dialog, kGradientFrame, FrameGrayRectUserItem);
    for (DialogItemIndex item = kGradientFirstSwatch; item <= kGradientLastSwatch; ++item)
        SetUniversalUserItem(dialog, item, GradientColourUserItem);
    SetUniversalUserItem(dialog, kGradientFieldDecoration, EditFieldDecorator);
}

void RemoveUserItems(DialogRef dialog)
{
    DisposeUserItem(dialog, kGradientPreview);
    DisposeUserItem(dialog, kGradientFrame);
    for (DialogItemIndex item = kGradientFirstSwatch; item <= kGradientLastSwatch; ++item)
        DisposeUserItem(dialog, item);
    DisposeUserItem(dialog, kGradientFieldDecoration);
}

// Lets the user choose a key colour from the palette popped up at the swatch's lower left corner.
// The record and the preview change only if a colour was really chosen.
void PickSwatchColour(DialogRef dialog, DialogItemIndex swatch, PaintParamRec* params)
{
    const short key = short(swatch - kGradientFirstSwatch);
    SetPortDialogPort(dialog);
    Rect box = DialogItemBox(dialog, swatch);
    // The swatch stays inverted while the palette is up; the second call below inverts it back, so
    // the two must stay paired on every path.
    InvertStandardColourSelector(&box);
    Point where { short(box.bottom - 1), short(box.left + 1) };
    LocalToGlobal(&where);
    // The palette works on a local copy, so a dismissed palette leaves the record's colour alone.
    RGBColor chosen = params->colours[key];
    const long choice = PopUpColourPalette(where, kStandardColours, &chosen, params->colourIndex[key]);
    SetPortDialogPort(dialog);
    InvertStandardColourSelector(&box);
    // The low word of the result is the colour's index, stored beside the colour and handed to the
    // palette next time as the current choice.
    const short index = short(choice & 0xFFFF);
    if (choice == 0 || index == 0)
        return;
    params->colours[key] = chosen;
    params->colourIndex[key] = index;
    UpdateDialogItem(dialog, swatch);
    UpdateDialogItem(dialog, kGradientPreview);
}

// One item hit of the running dialog; the edited record follows it.
void TakeHit(DialogRef dialog, DialogItemIndex hit, PaintParamRec* params)
{
    // Only swatches within the current colour count respond; hits on those beyond it fall to the
    // switch and are ignored.
    if (hit >= kGradientFirstSwatch && hit < kGradientFirstSwatch + params->numColours) {
        PickSwatchColour(dialog, hit, params);
        return;
    }
    switch (hit) {
    case kGradientTypePopUp:
        // The fall-through is deliberate: a new type also needs the angle stored and the preview
        // redrawn.
        params->gradType = GetGradientTypeFromCtl(ControlOf(dialog, kGradientTypePopUp));
        GreyAngleUnlessUsed(dialog, params->gradType);
        [[fallthrough]];
    case kGradientAngleField:
        StoreAngle(dialog, params);
        UpdateDialogItem(dialog, kGradientPreview);
        break;
    case kGradientCountPopUp:
        if (ControlRef count = ControlOf(dialog, kGradientCountPopUp)) {
            params->numColours = short(GetControlValue(count) + 1);
            ShowSwatches(dialog, params->numColours);
            UpdateDialogItem(dialog, kGradientPreview);
        }
        break;
    default:
        break;
    }
}

} // namespace

// Item 3 gives type 1, for example; an item outside the table gives kGradientNone.
short GradientTypeOfItem(short item)
{
    return item >= 1 && item <= short(std::size(kTypeOfItem)) ? kTypeOfItem[item - 1] : short(kGradientNone);
}

// The inverse search of the same table: type 6 is found at item 8, and an unlisted type gives 0.
short GradientItemOfType(short type)
{
    for (short item = 1; item <= short(std::size(kTypeOfItem)); ++item) {
        if (kTypeOfItem[item - 1] == type)
            return item;
    }
    return 0;
}

void SetGradientTypeToCtl(ControlRef control, short type)
{
    if (control)
        SetControlValue(control, GradientItemOfType(type));
}

short GetGradientTypeFromCtl(ControlRef control)
{
    return control ? GradientTypeOfItem(GetControlValue(control)) : short(kGradientNone);
}

short StoredGradientAngle(long typed)
{
    // The remainder keeps the sign of what was typed: 270 is stored as 90, 180 as 0 and -190 as
    // -10.
    return short(typed % 180);
}

void GradientColourUserItem(DialogRef dialog, DialogItemIndex item)
{
    const PaintParamRec* params = EditedRecord(dialog);
    if (!params || item < kGradientFirstSwatch || item > kGradientLastSwatch)
        return;
    const Rect box = DialogItemBox(dialog, item);
    DrawStandardColourSelector(&box, &params->colours[item - kGradientFirstSwatch], false, true);
}

// Renders the working record with CalcFillImage into an offscreen image and copies that into the
// item, inside a one-pixel margin left for the frame. If no image can be made it beeps, and the
// frame is still drawn.
void GradientPreviewUserItem(DialogRef dialog, DialogItemIndex item)
{
    const PaintParamRec* params = EditedRecord(dialog);
    if (!params)
        return;
    Rect frame = DialogItemBox(dialog, item);
    Rect preview = frame;
    InsetRect(&preview, 1, 1);
    toolbox::OwnedRegion area;
    RectRgn(area.get(), &preview);
    const Point where { short(preview.top + kPreviewClick.v), short(preview.left + kPreviewClick.h) };
    std::unique_ptr<CGWorld> image(CalcFillImage(&preview, *params, area.get(), where));
    SetPortDialogPort(dialog);
    if (!image) {
        SysBeep(1);
    } else {
        CGWLocker lock(image.get(), false);
        SetPortDialogPort(dialog);
        const RGBColor black { 0, 0, 0 };
        const RGBColor white { 65535, 65535, 65535 };
        // CopyBits tints its result with the port's foreground and background colours, so black
        // and white are set to carry the image's colours over unchanged.
        RGBForeColor(&black);
        RGBBackColor(&white);
        Rect source = preview;
        // The image is addressed from its own origin, so the source is the preview rectangle moved
        // to 0, 0.
        OffsetRect(&source, short(-preview.left), short(-preview.top));
        CopyBits(reinterpret_cast<const BitMap*>(*image->GetPixMap(false)),
            GetPortBitMapForCopyBits(GetDialogPort(dialog)), &source, &preview, ditherCopy, nullptr);
    }
    Frame3DRect(&frame, false);
}

// Returns true only when OK was hit and the record updated. A null, empty or undersized handle, or
// a failure to make the dialog or the copy, returns false with the record untouched.
bool GradientDialog(short dialogID, Handle params)
{
    if (!params || !*params || GetHandleSize(params) < Size(sizeof(PaintParamRec)))
        return false;
    DialogRef dialog = GetNewDialog(dialogID, nullptr, reinterpret_cast<WindowRef>(-1));
    if (!dialog)
        return false;
    Handle working = params;
    // HandToHand replaces the handle in working with one to a duplicate, which this function then
    // owns and must dispose of.
    if (HandToHand(&working) != noErr || !working) {
        DisposeDialog(dialog);
        return false;
    }
    EditedRecords()[dialog] = working;
    bool up = false;
    // Runs on both OK and Cancel. The map entry goes before the handle it refers to, and the
    // dialog goes last because the steps before it still use it.
    ScopeGuard close([&] {
        EditedRecords().erase(dialog);
        DisposeHandle(working);
        RemoveUserItems(dialog);
        DisposeFieldInfo();
        DisposeFunkyDialog(dialog);
        // DialogDown is called only if setup got as far as DialogUp, which keeps the two balanced.
        if (up && gApplication)
            gApplication->DialogDown();
        DisposeDialog(dialog);
    });
    InitFunkyDialog(dialog);
    NewFieldInfo();
    SetEditFieldType(dialog, kGradientAngleField, kFieldInteger);
    InstallUserItems(dialog);
    PaintParamRec* edited = reinterpret_cast<PaintParamRec*>(*working);
    SetUpItems(dialog, *edited);
    StdDialogSetup(dialog);
    if (gApplication)
        gApplication->DialogUp();
    up = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    OutlineDialogItem(dialog, kGradientOK);
    DialogItemIndex hit = 0;
    while (hit != kGradientOK && hit != kGradientCancel) {
        // Cleared before each call so that an earlier hit cannot be handled twice if the call sets
        // none.
        hit = 0;
        QXModalDialog(gDialogFilter, &hit);
        if (hit > 0 && hit != kGradientOK && hit != kGradientCancel)
            TakeHit(dialog, hit, edited);
    }
    if (hit != kGradientOK)
        return false;
    // Reads the field once more, so the angle matches the text as it stands when OK is hit.
    StoreAngle(dialog, edited);
    std::memcpy(*params, edited, size_t(std::min<Size>(GetHandleSize(params), Size(sizeof(PaintParamRec)))));
    return true;
}
