/*
 * Runs the dialog that changes the pixel depth and colour table of layers, with a preview of the
 * top layer and a strip of the table's colours. A choice in the depth popup sets targetType, from
 * which PaletteToPopup picks a palette entry and PopupToPalette loads chosenTable.
 * SetupControlStates then derives the remap and dither controls and shownTable, and UpdatePreview
 * renders with them. OK hides the window and applies the same settings to the layers. The static
 * draw procedures reach the dialog through cShown.
 */
#include "imageops/CImageDepthDialog.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "imageops/DialogImagePreview.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"

#include <algorithm>

namespace {

constexpr short kDitherCopy = 64;
constexpr short kSkippedPosition = 9;
// Selected layers of any type, live video included, and the same without live video.
constexpr unsigned long kCritSelectedAnyType = kCritEverySelectedLayer;
constexpr unsigned long kCritSelectedButVideo = 0x800037FF;
// Seeds of the standard colour tables of 4 and 8 bits and of the 8-bit grey table.
constexpr short kStandard4BitSeed = 4;
constexpr short kStandard8BitSeed = 8;
constexpr short kStandardGreySeed = 40;
// Added to a depth to name its grey table: 8 + 32 = 40, the grey seed above.
constexpr short kGreyTableBase = 32;
// From here on a type number is the bit depth itself, always grey.
constexpr long kFirstDeepType = 9;
constexpr long kDirectColour16 = 7;
constexpr long kDirectColour32 = 8;

bool IsDirectType(long type)
{
    return type == kDirectColour16 || type == kDirectColour32;
}

long EntryCount(CTabHandle table)
{
    // ctSize holds the index of the last entry, hence the 1. A null or emptied handle counts as no
    // entries.
    return table && *table ? long((**table).ctSize) + 1 : 0;
}

CTabHandle CopyTable(CTabHandle table)
{
    if (!table)
        return nullptr;
    // HandToHand puts a new handle in the variable it is given, so the original stays with its
    // owner and the caller must dispose of the copy.
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr)
        Failure(memFullErr, 0);
    return reinterpret_cast<CTabHandle>(copy);
}

// A table for depth d as the standard tables go: grey tables above 8 bits use the 8-bit ramp.
CTabHandle StandardTable(long depth, bool grey)
{
    const long d = std::min<long>(depth, 8);
    return GetCTable(short(grey ? d + kGreyTableBase : d));
}

} // namespace

// Draw procedures get only a DialogRef, so the dialog they serve is found here; it is the one
// constructed last.
CImageDepthDialog* CImageDepthDialog::cShown = nullptr;

CImageDepthDialog::CImageDepthDialog(CBenchMainDocument* document, short dialogID)
    : CImageLayersDialog(document, dialogID, kDepthTopLayerItem, kDepthSelectedLayersItem)
{
    // A constructor that throws gets no destructor call, so what the raw pointers own is freed
    // here. The unique_ptr looks after itself.
    try {
        palettes = std::make_unique<CPalEditHandler>();
        SetupDialog();
    } catch (...) {
        delete preview;
        DisposeCTable(chosenTable);
        DisposeCTable(shownTable);
        throw;
    }
    // Set only once setup has succeeded, so a failed construction never leaves a pointer to a dead
    // dialog.
    cShown = this;
    InstallDrawProcs();
}

CImageDepthDialog::~CImageDepthDialog()
{
    // A dialog opened later may have taken the place; its pointer must stay.
    if (cShown == this)
        cShown = nullptr;
    delete preview;
    DisposeCTable(chosenTable);
    DisposeCTable(shownTable);
}

void CImageDepthDialog::QuorvexTypeToDepth(long type, long* depth, unsigned char* grey)
{
    // Types 1 to 8 go through the tables, so 3 is 4-bit grey and 4 is 4-bit colour. Any other type
    // is its own grey depth, as 12 is 12 bits.
    static const long kDepths[] = { 1, 2, 4, 4, 8, 8, 15, 32 };
    static const unsigned char kGrey[] = { 1, 1, 1, 0, 1, 0, 0, 0 };
    if (type >= 1 && type <= 8) {
        *depth = kDepths[type - 1];
        *grey = kGrey[type - 1];
    } else {
        *depth = type;
        *grey = 1;
    }
}

short CImageDepthDialog::DepthToMenu(long type)
{
    // The divider at position 9 pushes types 9 to 14 down by one: type 12 stands at position 13,
    // while 16 stays at 16.
    if (type >= kFirstDeepType && type <= 14)
        return short(type + 1);
    return short(type);
}

long CImageDepthDialog::MenuToDepth(short position)
{
    // Zero marks the divider, and ProviderChanged then restores the previous choice.
    if (position == kSkippedPosition)
        return 0;
    if (position > kSkippedPosition && position <= 15)
        return position - 1;
    return position;
}

void CImageDepthDialog::SetupDialog()
{
    CLayer* top = TopLayer();
    SetupScope(layerManager->CountLayers(kCritSelectedAnyType));
    targetType = long(top->GetImageTypeCode());
    SetControlValue(kDepthPopupItem, DepthToMenu(targetType));
    DialogItemType kind;
    Handle handle = nullptr;
    GetDialogItem(itsDialog, kDepthPalettePopupItem, &kind, &handle, nullptr);
    MenuRef menu = GetControlPopupMenuHandle(ControlRef(handle));
    palettes->MakePEMenu(menu);
    // The Control Manager holds a value within the control's maximum, so the maximum must cover
    // the added palette items before PaletteToPopup selects one.
    SetControlMaximum(ControlRef(handle), SInt32(CountMenuItems(menu)));
    PaletteToPopup();
    // Set before SetupControlStates, which builds the first preview and reads this control for its
    // copy mode.
    SetControlValue(kDepthDitherItem, 1);
    SetupControlStates();
}

void CImageDepthDialog::InstallDrawProcs()
{
    InstallUserItem(itsDialog, kDepthPreviewItem, DrawPreview);
    InstallUserItem(itsDialog, kDepthTableItem, DrawTable);
}

void CImageDepthDialog::DoItemHit(short item)
{
    CImageLayersDialog::DoItemHit(item);
    // The mode affects only the placement worked out in DrawPreview, so the present preview image
    // is redrawn, not rebuilt.
    if (item == kDepthPreviewModeItem)
        RedrawSubview(kDepthPreviewItem);
}

void CImageDepthDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand:
        // DoDepthChange still reads the controls and shownTable after the window is hidden, so the
        // dialog object must outlive this call.
        EndDialog(command, true);
        HideWindow(GetDialogWindow(itsDialog));
        DoDepthChange();
        break;
    case kCmdUpdateDepthControls:
        SetupControlStates();
        break;
    default:
        CImageLayersDialog::DoCommand(command);
    }
}

void CImageDepthDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const short item = ItemNumberOf(provider);
    if (reason == kPopupChanged && (item == kDepthPopupItem || item == kDepthPalettePopupItem)) {
        if (item == kDepthPopupItem) {
            const long type = MenuToDepth(GetControlValue(kDepthPopupItem));
            // The divider stands for no type: the choice goes back to the target.
            if (type == 0) {
                SetControlValue(kDepthPopupItem, DepthToMenu(targetType));
                return;
            }
            targetType = type;
            // A new depth selects its palette entry afresh and loads the table; a new palette
            // entry needs only the table.
            PaletteToPopup();
        } else {
            PopupToPalette();
        }
        SetupControlStates();
        return;
    }
    if (reason == kControlChanged && (item == kDepthRemapItem || item == kDepthDitherItem)) {
        SetupControlStates();
        return;
    }
    CImageLayersDialog::ProviderChanged(provider, reason, info);
}

void CImageDepthDialog::ReplaceChosenTable(CTabHandle table)
{
    // Takes ownership of table. Without this test, passing the handle already held would dispose
    // of it and keep a dead one.
    if (table == chosenTable)
        return;
    DisposeCTable(chosenTable);
    chosenTable = table;
}

void CImageDepthDialog::ReplaceShownTable(CTabHandle table)
{
    // Owned separately from chosenTable, so the two must never hold the same handle.
    if (table == shownTable)
        return;
    DisposeCTable(shownTable);
    shownTable = table;
}

void CImageDepthDialog::PopupToPalette()
{
    long depth = 0;
    unsigned char grey = 0;
    QuorvexTypeToDepth(targetType, &depth, &grey);
    // Colour tables end at 8 bits, so a 12-bit grey target asks for table 8 + 32 = 40.
    const long d = grey ? std::min<long>(depth, 8) : depth;
    const short entry = GetControlValue(kDepthPalettePopupItem);
    CTabHandle table = nullptr;
    switch (entry) {
    case kPaletteGrey:
        table = GetCTable(short(d + kGreyTableBase));
        break;
    case kPaletteStandard:
        table = GetCTable(short(d));
        break;
    case kPaletteOptimum:
        table = TopLayer()->GetOptimumCTable(short(d));
        break;
    case kPaletteLayer:
        table = TopLayer()->GetLayerColourTable();
        break;
    // Entries past the fixed ones stand for palette files: the entry gives the file and seed, and
    // these give the table.
    default: {
        FSSpec file;
        short seed = 0;
        palettes->GetPEFile(&file, entry, &seed);
        table = CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    }
    // A null table is accepted here: it counts as no entries, and SetupControlStates falls back to
    // a standard table for depths up to 8.
    ReplaceChosenTable(table);
}

short CImageDepthDialog::PaletteEntryForSeed(short seed) const
{
    if (seed == kStandard8BitSeed || seed == kStandard4BitSeed)
        return kPaletteStandard;
    if (seed == kStandardGreySeed)
        return kPaletteGrey;
    // File entries follow the base items, so with 5 base items the second file is entry 7. A seed
    // found nowhere is shown as the layer's own table.
    const short file = palettes->FindSeed(seed);
    return file > 0 ? short(palettes->GetBaseItemCount() + file) : short(kPaletteLayer);
}

void CImageDepthDialog::PaletteToPopup()
{
    short entry;
    bool enabled = false;
    // Direct colour, 1-bit and the low grey types have one fitting palette, so the popup is locked
    // on it. Types 4 and 6 and the deep types leave the choice open.
    switch (targetType) {
    case 1:
    case kDirectColour16:
    case kDirectColour32:
        entry = kPaletteStandard;
        break;
    case 2:
    case 3:
    case 5:
        entry = kPaletteGrey;
        break;
    default: {
        enabled = true;
        CLayer* top = TopLayer();
        long depth = 0;
        unsigned char grey = 0;
        QuorvexTypeToDepth(targetType, &depth, &grey);
        // At an unchanged depth the popup shows the palette the layer already has, recognised by
        // its table's seed.
        if (depth == top->GetLayerDepth()) {
            CTabHandle present = top->GetLayerColourTable();
            // The seed must be read before the table is disposed of on the next line.
            const short seed = present ? short((**present).ctSeed) : 0;
            DisposeCTable(present);
            entry = PaletteEntryForSeed(seed);
        } else {
            entry = targetType >= kFirstDeepType ? kPaletteGrey : kPaletteStandard;
        }
    }
    }
    SetControlValue(kDepthPalettePopupItem, entry);
    SetControlState(kDepthPalettePopupItem, enabled);
    // PopupToPalette reads the entry from the control, so it must come after the control is set.
    PopupToPalette();
}

void CImageDepthDialog::SetupControlStates()
{
    CLayer* top = TopLayer();
    long dt = 0, dl = 0;
    unsigned char gt = 0, gl = 0;
    QuorvexTypeToDepth(targetType, &dt, &gt);
    QuorvexTypeToDepth(long(top->GetImageTypeCode()), &dl, &gl);
    // Remapping is a choice only when the depth stays the same at 8 bits or less, or when a deep
    // grey layer goes to 8 bits.
    const bool remapChoice = (dt < 9 && dt == dl) || (top->IsDeepGreyscaleLayer() && dt == 8);
    SetControlState(kDepthRemapItem, remapChoice);
    // Otherwise the value is forced: on, except for a deep target from a layer of 8 bits or more.
    if (!remapChoice)
        SetControlValue(kDepthRemapItem, targetType < kFirstDeepType || dl < 8 ? 1 : 0);
    if (targetType == kDirectColour32) {
        SetControlValue(kDepthDitherItem, 1);
        SetControlState(kDepthDitherItem, false);
    } else {
        SetControlState(kDepthDitherItem, true);
    }
    // A copy is taken because both tables are disposed of separately. A chosen table of one entry
    // or none gives way to the standard one, or to none above 8 bits.
    if (EntryCount(chosenTable) > 1)
        ReplaceShownTable(CopyTable(chosenTable));
    else if (dt < 9)
        ReplaceShownTable(StandardTable(dt, gt));
    else
        ReplaceShownTable(nullptr);
    RedrawSubview(kDepthTableItem);
    // Comes last, since the preview reads the remap and dither values and shownTable settled
    // above.
    UpdatePreview();
}

void CImageDepthDialog::UpdatePreview()
{
    CLayer* top = TopLayer();
    CLayerLocker locker(top, false);
    CGWorld* image = top->GetImage();
    if (!image)
        Failure(memFullErr, 0);
    long dt = 0;
    unsigned char gt = 0;
    QuorvexTypeToDepth(targetType, &dt, &gt);
    const short mode = GetControlValue(kDepthDitherItem) ? kDitherCopy : short(srcCopy);
    CTabHandle chosen = GetTheProperTable();
    CTabHandle own = image->GetColours();
    // When the tables have equally many entries the copy is first made with the image's own
    // colours, and SetColours then puts the chosen table in place. ShouldRemap can thus take
    // effect in the preview; otherwise CopyIn draws straight into the chosen colours.
    const bool ownFirst
        = !IsDirectType(long(top->GetImageTypeCode())) && own && chosen && EntryCount(own) == EntryCount(chosen);
    CTabHandle copyTable = ownFirst ? own : chosen;
    Rect bounds;
    image->GetSize(&bounds);
    std::unique_ptr<CGWorld> made;
    // Grey above 8 bits needs a deep image. Depth 15 is stored in a 16-bit image.
    if (gt && dt > 8)
        made = std::make_unique<CDeepGrayGWorld>(&bounds, short(dt), copyTable, 0);
    else
        made = std::make_unique<CGWorld>(&bounds, short(dt == 15 ? 16 : dt), copyTable, 0);
    made->CopyIn(image, &bounds, &bounds, mode, nullptr);
    if (ownFirst)
        made->SetColours(chosen, ShouldRemap());
    // The old preview goes only after the new one is complete, so a failure above leaves it in
    // place.
    delete preview;
    preview = made.release();
    RedrawSubview(kDepthPreviewItem);
}

CTabHandle CImageDepthDialog::GetTheProperTable() const
{
    // Direct colour has no table. Any other result still belongs to the dialog, and callers must
    // not dispose of it.
    return IsDirectType(targetType) ? nullptr : shownTable;
}

Boolean CImageDepthDialog::ShouldRemap() const
{
    return GetControlValue(kDepthRemapItem) != 0;
}

void CImageDepthDialog::ChangeOneLayer(CLayer* layer)
{
    layer->SetLayerDepthFromQuorvexType(
        static_cast<unsigned long>(targetType), GetTheProperTable(), ShouldRemap(), GetControlValue(kDepthDitherItem));
}

void CImageDepthDialog::DoDepthChange()
{
    Apply([this](CLayer* layer) { ChangeOneLayer(layer); }, kDepthTaskName, kCritSelectedButVideo, kDepthProgressList);
}

void CImageDepthDialog::DrawPreview(DialogRef dialog, DialogItemIndex item)
{
    // For another dialog, or none, the image is null and the placement stays zero.
    CGWorld* image = cShown && cShown->itsDialog == dialog ? cShown->preview : nullptr;
    PreviewPlacement placement {};
    if (image) {
        Rect bounds;
        image->GetSize(&bounds);
        placement = PlacePreview(bounds, ItemBox(dialog, item), cShown->GetControlValue(kDepthPreviewModeItem));
    }
    DrawPreviewItem(dialog, item, image, placement);
}

void CImageDepthDialog::DrawTable(DialogRef dialog, DialogItemIndex item)
{
    Rect box = ItemBox(dialog, item);
    EraseRect(&box);
    CTabHandle table = cShown && cShown->itsDialog == dialog ? cShown->shownTable : nullptr;
    const long entries = EntryCount(table);
    const int width = box.right - box.left;
    for (int x = 0; entries > 0 && x < width; ++x) {
        // Spreads the entries over the width: with 16 entries on 160 columns, columns 0 to 9 show
        // entry 0 and column 159 shows entry 15. More entries than columns are skipped through
        // evenly.
        RGBForeColor(&(**table).ctTable[x * entries / width].rgb);
        MoveTo(SInt16(box.left + x), box.top);
        LineTo(SInt16(box.left + x), SInt16(box.bottom - 1));
    }
    // The loop leaves the last entry's colour set, so black is restored before the frame is drawn.
    ForeColor(blackColor);
    FrameRect(&box);
}
