/*
 * Runs a dialog that asks for an image size, in pixels or as a percentage of the starting size.
 * The constructor loads and fills the dialog while it is hidden, Show brings it up, and ItemHit
 * then handles each hit until it answers true. The width and height fields hold the size: the
 * percentage and the size pop-up write into them, and Accept reads only them. The starting size
 * stays fixed throughout, as the base of every percentage.
 */
#include "imageops/CResizeDialog.h"

#include "image/CGWorld.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "toolbox/ui/Controls.h"
#include "views/CApplication.h"
#include "views/DialogUtils.h"

#include <algorithm>

namespace {

constexpr short kBeepTicks = 1;
constexpr SInt16 kWholeText = 32767;
constexpr long kLargestPercentage = 1000000;
const short kNumberFields[] = { CResizeDialog::kWidthItem, CResizeDialog::kHeightItem, CResizeDialog::kPercentageItem };
const short kUserItems[] = { CResizeDialog::kFrameItem, CResizeDialog::kUpperLineItem, CResizeDialog::kLowerLineItem };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

// p percent of a side, truncated toward zero.
long PercentOf(long p, short side)
{
    // The percentage is limited before multiplying to keep the product bounded. For example, 50
    // percent of 333 is 16650 / 100, giving 166.
    return std::clamp(p, -kLargestPercentage, kLargestPercentage) * side / 100;
}

void SetItemTitle(DialogRef dialog, short item, short list, short index)
{
    Str255 text;
    GetIndString(text, list, index);
    ControlRef control = nullptr;
    // An empty string, with length byte 0, leaves the item's existing title in place.
    if (text[0] && GetDialogItemAsControl(dialog, item, &control) == noErr && control)
        SetControlTitle(control, text);
}

} // namespace

CResizeDialog::CResizeDialog(short dialogID, const ResizeInfo& info, bool newImage)
    : dialogID(dialogID)
    , result(info)
{
    dialog = GetNewDialog(dialogID, nullptr, WindowRef(-1));
    // The dialog stays null here, which the destructor tests before it cleans up.
    if (!dialog)
        return;
    HideWindow(GetDialogWindow(dialog));
    // Must be set before SetUp, which works out the percentage and the pop-up's entry from it.
    SetRect(&startSize, 0, 0, info.width, info.height);
    if (newImage) {
        for (short item : { short(kScaleItem), short(kKeepScaleItem), short(kPercentItem) })
            DisableItem(dialog, item, false);
        SetItemTitle(dialog, kOKItem, kNewImageTexts, kNewImageOKText);
        Str255 title;
        GetIndString(title, kNewImageTexts, kNewImageTitle);
        if (title[0])
            SetWTitle(GetDialogWindow(dialog), title);
    }
    SetOption(info.option != 0);
    SetUp(info);
}

CResizeDialog::~CResizeDialog()
{
    if (!dialog)
        return;
    // Balances the DialogUp made by Show; a dialog that was never shown has nothing to undo.
    if (shown && gApplication)
        gApplication->DialogDown();
    // The location has to be saved while the dialog still exists.
    SaveDialogLocation(dialog, dialogID);
    for (short item : kUserItems)
        DisposeUserItem(dialog, item);
    DisposeFieldInfo();
    DisposeDialog(dialog);
}

void CResizeDialog::SetUp(const ResizeInfo& info)
{
    NewFieldInfo();
    for (short item : kNumberFields)
        SetEditFieldType(dialog, item, kFieldDigits);
    for (short item : kUserItems)
        SetUniversalUserItem(dialog, item, FrameGrayRectUserItem);
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    ChoosePixels(true);
    SetRDFields(dialog, info.width, info.height);
    ShowPercentage();
    // ChoosePixels already selected the width, but the fields have been refilled since, so the
    // whole new text is selected again.
    SelectDialogItemText(dialog, kWidthItem, 0, kWholeText);
    DetachDialogPopup(dialog, kSizePopupItem);
    if (MenuRef sizes = GetDialogPopUpMenu(dialog, kSizePopupItem))
        DisableMenuItem(sizes, kDividerEntry);
    // Must come before ShowStartingEntry, which compares the starting size with the video frame
    // found here.
    SetUpVideoEntry();
    ShowStartingEntry();
}

short CResizeDialog::EntryOfStartingSize() const
{
    const short width = Width(startSize), height = Height(startSize);
    // Without this test an empty starting size could match an empty video frame.
    if (width <= 0 || height <= 0)
        return 0;
    // Standard sizes are tried first, so one that equals the video size is shown under its
    // standard entry.
    for (short entry = 1; entry <= kLastStandardEntry; ++entry) {
        short w = 0, h = 0;
        GetIndVSize(kStandardSizes, entry, &w, &h);
        if (w == width && h == height)
            return entry;
    }
    if (Width(videoFrame) == width && Height(videoFrame) == height)
        return kVideoEntry;
    return 0;
}

// Until something is chosen the pop-up names the starting size when it has an entry, and shows no size otherwise.
// Nothing counts as chosen yet, so choosing the entry shown still fills in its size.
void CResizeDialog::ShowStartingEntry()
{
    ControlRef popup = nullptr;
    if (GetDialogItemAsControl(dialog, kSizePopupItem, &popup) != noErr || !popup)
        return;
    const short entry = EntryOfStartingSize();
    // A control's value is held within its minimum and maximum, so the minimum must drop to 0
    // before 0 can be set.
    if (entry == 0)
        SetControlMinimum(popup, 0);
    SetControlValue(popup, entry);
}

void CResizeDialog::SetUpVideoEntry()
{
    SInt16 width = 0, height = 0;
    if (GetCurrentVideoDimensions(&width, &height))
        SetRect(&videoFrame, 0, 0, width, height);
    // With no usable video size the entry is disabled, so that it can't be chosen to fill in an
    // empty size.
    if (EmptyRect(&videoFrame)) {
        if (MenuRef sizes = GetDialogPopUpMenu(dialog, kSizePopupItem))
            DisableMenuItem(sizes, kVideoEntry);
    }
}

void CResizeDialog::Show()
{
    RestoreDialogLocation(dialog, dialogID);
    // The destructor makes a single matching DialogDown, so Show is to be called once per dialog.
    if (gApplication)
        gApplication->DialogUp();
    shown = true;
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
}

// Answers true when the dialog is finished, by cancelling or by an accepted size; every other hit
// updates the items and answers false.
bool CResizeDialog::ItemHit(short item)
{
    switch (item) {
    case kOKItem:
        return Accept();
    case kCancelItem:
        accepted = false;
        return true;
    case kWidthItem:
    case kHeightItem:
        ShowPercentage();
        break;
    case kScaleItem:
    case kKeepScaleItem:
        SetOption(item == kKeepScaleItem);
        break;
    case kPixelsItem:
    case kPercentItem:
        ChoosePixels(item == kPixelsItem);
        break;
    case kPercentageItem:
        SizeFromPercentage();
        break;
    case kSizePopupItem:
        SizeFromPopup();
        break;
    default:
        break;
    }
    return false;
}

long CResizeDialog::FieldValue(short item) const
{
    return GetItemValue(dialog, item);
}

void CResizeDialog::SetOption(bool keepScale)
{
    SetItemValue(dialog, kScaleItem, keepScale ? 0 : 1);
    SetItemValue(dialog, kKeepScaleItem, keepScale ? 1 : 0);
}

void CResizeDialog::SetFieldEnabled(short item, bool enabled)
{
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    // Only the disable bit of the item's type changes; the handle and box go back as they were
    // read. The box is then invalidated so that the field is redrawn in its new state.
    SetDialogItem(dialog, item, DialogItemType(enabled ? kind & ~itemDisable : kind | itemDisable), handle, &box);
    InvalWindowRect(GetDialogWindow(dialog), &box);
}

// Sets the two buttons as a pair and enables only the fields of the chosen unit, then selects the
// text of the first enabled one.
void CResizeDialog::ChoosePixels(bool pixels)
{
    SetItemValue(dialog, kPixelsItem, pixels ? 1 : 0);
    SetItemValue(dialog, kPercentItem, pixels ? 0 : 1);
    SetFieldEnabled(kWidthItem, pixels);
    SetFieldEnabled(kHeightItem, pixels);
    SetFieldEnabled(kPercentageItem, !pixels);
    SelectDialogItemText(dialog, pixels ? kWidthItem : kPercentageItem, 0, kWholeText);
}

void CResizeDialog::ShowPercentage()
{
    const short start = Width(startSize);
    // The percentage follows the width alone and is truncated: 333 from a starting width of 1000
    // shows 33. A starting width of 0 shows 0 instead of dividing by it.
    SetItemValue(dialog, kPercentageItem, start > 0 ? FieldValue(kWidthItem) * 100 / start : 0);
}

// Works from the starting size and not from the current fields, so percentages don't compound:
// with a starting width of 640, entering 200 and then 50 gives 1280 and then 320.
void CResizeDialog::SizeFromPercentage()
{
    const long p = FieldValue(kPercentageItem);
    SetItemValue(dialog, kWidthItem, PercentOf(p, Width(startSize)));
    SetItemValue(dialog, kHeightItem, PercentOf(p, Height(startSize)));
}

void CResizeDialog::ShowSize(short width, short height)
{
    SetItemValue(dialog, kWidthItem, width);
    SetItemValue(dialog, kHeightItem, height);
    // Comes last because it reads the width field just written.
    ShowPercentage();
}

void CResizeDialog::SizeFromPopup()
{
    const short entry = short(FieldValue(kSizePopupItem));
    // Hitting the same entry again changes nothing, so a size typed since that choice is kept.
    if (entry == lastEntry)
        return;
    lastEntry = entry;
    short width = 0, height = 0;
    if (entry >= 1 && entry <= kLastStandardEntry) {
        GetIndVSize(kStandardSizes, entry, &width, &height);
    } else if (entry == kVideoEntry) {
        width = Width(videoFrame);
        // Entries beyond the standard ones, other than the video entry handled here, take the size
        // of the scrap.
        height = Height(videoFrame);
    } else if (entry > kLastStandardEntry) {
        GetScrapDimensions(&width, &height);
    } else {
        return;
    }
    ShowSize(width, height);
}

// Answers the field's value if it lies between 1 and the largest image dimension. Otherwise it
// writes the nearest limit into the field and answers -1, which no valid size can equal: a field
// of 0 becomes 1 and gives -1.
long CResizeDialog::BoundedField(short item)
{
    const long value = FieldValue(item);
    const long bounded = std::clamp(value, 1L, long(CGWorld::GetMaximumImageDimension()));
    if (bounded == value)
        return value;
    SetItemValue(dialog, item, bounded);
    return -1;
}

bool CResizeDialog::Accept()
{
    // Both fields are read before either result is tested, so one attempt corrects both. The
    // corrected size isn't accepted at once; it takes another OK.
    const long width = BoundedField(kWidthItem);
    const long height = BoundedField(kHeightItem);
    if (width < 0 || height < 0) {
        SysBeep(kBeepTicks);
        ShowPercentage();
        // The size fields are enabled only in pixel mode, so in percent mode the selection is left
        // alone.
        if (GetItemValue(dialog, kPixelsItem))
            SelectDialogItemText(dialog, width < 0 ? kWidthItem : kHeightItem, 0, kWholeText);
        return false;
    }
    result.width = short(width);
    result.height = short(height);
    // Reverses SetOption: 0 stands for the scale item and 1 for the keep-scale item.
    result.option = GetItemValue(dialog, kScaleItem) ? 0 : 1;
    accepted = true;
    return true;
}
