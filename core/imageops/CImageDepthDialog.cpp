#include "imageops/CImageDepthDialog.h"

#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CApplication.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/CPalEditHandler.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Controls.h"

#include <algorithm>

namespace {

constexpr long kLayersModified = 'LaXX';
constexpr short kDitherCopy = 64;
constexpr short kAlertCancelAnswer = 2;
constexpr short kApplyAllAlertID = 1001;
constexpr short kImageEditNamesList = 150;
constexpr short kProgressFlags = 1;
constexpr short kProgressDelay = 180;
constexpr short kSkippedPosition = 9;
// Selected layers of any type, live video included, and the same without live video.
constexpr unsigned long kCritSelectedAnyType = kCritEverySelectedLayer;
constexpr unsigned long kCritSelectedButVideo = 0x800037FF;
// Seeds of the standard colour tables of 4 and 8 bits and of the 8-bit grey table.
constexpr short kStandard4BitSeed = 4;
constexpr short kStandard8BitSeed = 8;
constexpr short kStandardGreySeed = 40;
constexpr short kGreyTableBase = 32;
constexpr long kFirstDeepType = 9;
constexpr long kDirectColour16 = 7;
constexpr long kDirectColour32 = 8;

bool IsDirectType(long type)
{
    return type == kDirectColour16 || type == kDirectColour32;
}

long EntryCount(CTabHandle table)
{
    return table && *table ? long((**table).ctSize) + 1 : 0;
}

CTabHandle CopyTable(CTabHandle table)
{
    if (!table)
        return nullptr;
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

// The part of an image a preview shows at a magnification, centred in the image.
Rect CentredSource(const Rect& image, const Rect& box, short magnification)
{
    const int width = std::min<int>(image.right - image.left, (box.right - box.left) / magnification);
    const int height = std::min<int>(image.bottom - image.top, (box.bottom - box.top) / magnification);
    Rect source;
    source.left = SInt16(image.left + (image.right - image.left - width) / 2);
    source.top = SInt16(image.top + (image.bottom - image.top - height) / 2);
    source.right = SInt16(source.left + width);
    source.bottom = SInt16(source.top + height);
    return source;
}

// The largest rectangle of the source's proportions that fits the box, centred in it.
Rect FittedInBox(const Rect& source, const Rect& box)
{
    const double sw = source.right - source.left, sh = source.bottom - source.top;
    const double bw = box.right - box.left, bh = box.bottom - box.top;
    const double scale = std::min(bw / sw, bh / sh);
    const int width = std::max(1, int(sw * scale)), height = std::max(1, int(sh * scale));
    Rect fitted;
    fitted.left = SInt16(box.left + (int(bw) - width) / 2);
    fitted.top = SInt16(box.top + (int(bh) - height) / 2);
    fitted.right = SInt16(fitted.left + width);
    fitted.bottom = SInt16(fitted.top + height);
    return fitted;
}

void InstallUserItem(DialogRef dialog, short item, UserItemProcPtr proc)
{
    DialogItemType kind;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    if ((kind & ~itemDisable) == userItem)
        SetDialogItem(dialog, item, kind, Handle(NewUserItemUPP(proc)), &box);
}

} // namespace

CImageDepthDialog* CImageDepthDialog::cShown = nullptr;

CImageDepthDialog::CImageDepthDialog(CBenchMainDocument* document, short dialogID)
    : CToolboxDialogDirector(dialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , layerManager(document ? document->GetLayerManager() : nullptr)
{
    try {
        palettes = std::make_unique<CPalEditHandler>();
        SetupDialog();
    } catch (...) {
        delete preview;
        DisposeCTable(chosenTable);
        DisposeCTable(shownTable);
        throw;
    }
    cShown = this;
    InstallDrawProcs();
}

CImageDepthDialog::~CImageDepthDialog()
{
    if (cShown == this)
        cShown = nullptr;
    delete preview;
    DisposeCTable(chosenTable);
    DisposeCTable(shownTable);
}

void CImageDepthDialog::QuorvexTypeToDepth(long type, long* depth, unsigned char* grey)
{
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
    if (type >= kFirstDeepType && type <= 14)
        return short(type + 1);
    return short(type);
}

long CImageDepthDialog::MenuToDepth(short position)
{
    if (position == kSkippedPosition)
        return 0;
    if (position > kSkippedPosition && position <= 15)
        return position - 1;
    return position;
}

CLayer* CImageDepthDialog::TopLayer() const
{
    CLayer* top = layerManager ? layerManager->GetTopLayer() : nullptr;
    if (!top)
        Failure(memFullErr, 0);
    return top;
}

void CImageDepthDialog::SetupDialog()
{
    CLayer* top = TopLayer();
    const long selected = layerManager->CountLayers(kCritSelectedAnyType);
    SetControlValue(kDepthSelectedLayersItem, selected > 0 ? 1 : 0);
    SetControlValue(kDepthTopLayerItem, selected > 0 ? 0 : 1);
    SetControlState(kDepthSelectedLayersItem, selected > 0);
    targetType = long(top->GetImageTypeCode());
    SetControlValue(kDepthPopupItem, DepthToMenu(targetType));
    DialogItemType kind;
    Handle handle = nullptr;
    GetDialogItem(itsDialog, kDepthPalettePopupItem, &kind, &handle, nullptr);
    MenuRef menu = GetControlPopupMenuHandle(ControlRef(handle));
    palettes->MakePEMenu(menu);
    SetControlMaximum(ControlRef(handle), SInt32(CountMenuItems(menu)));
    PaletteToPopup();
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
    if (item == kDepthTopLayerItem || item == kDepthSelectedLayersItem) {
        SetControlValue(kDepthTopLayerItem, item == kDepthTopLayerItem ? 1 : 0);
        SetControlValue(kDepthSelectedLayersItem, item == kDepthSelectedLayersItem ? 1 : 0);
        return;
    }
    CToolboxDialogDirector::DoItemHit(item);
    if (item == kDepthPreviewModeItem)
        RedrawSubview(kDepthPreviewItem);
}

void CImageDepthDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand:
        EndDialog(command, true);
        HideWindow(GetDialogWindow(itsDialog));
        DoDepthChange();
        break;
    case kCmdUpdateDepthControls:
        SetupControlStates();
        break;
    default:
        CToolboxDialogDirector::DoCommand(command);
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
    CToolboxDialogDirector::ProviderChanged(provider, reason, info);
}

void CImageDepthDialog::ReplaceChosenTable(CTabHandle table)
{
    if (table == chosenTable)
        return;
    DisposeCTable(chosenTable);
    chosenTable = table;
}

void CImageDepthDialog::ReplaceShownTable(CTabHandle table)
{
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
    default: {
        FSSpec file;
        short seed = 0;
        palettes->GetPEFile(&file, entry, &seed);
        table = CPalEditHandler::GetPECTableFromFile(&file, seed);
    }
    }
    ReplaceChosenTable(table);
}

short CImageDepthDialog::PaletteEntryForSeed(short seed) const
{
    if (seed == kStandard8BitSeed || seed == kStandard4BitSeed)
        return kPaletteStandard;
    if (seed == kStandardGreySeed)
        return kPaletteGrey;
    const short file = palettes->FindSeed(seed);
    return file > 0 ? short(palettes->GetBaseItemCount() + file) : short(kPaletteLayer);
}

void CImageDepthDialog::PaletteToPopup()
{
    short entry;
    bool enabled = false;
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
        if (depth == top->GetLayerDepth()) {
            CTabHandle present = top->GetLayerColourTable();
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
    PopupToPalette();
}

void CImageDepthDialog::SetupControlStates()
{
    CLayer* top = TopLayer();
    long dt = 0, dl = 0;
    unsigned char gt = 0, gl = 0;
    QuorvexTypeToDepth(targetType, &dt, &gt);
    QuorvexTypeToDepth(long(top->GetImageTypeCode()), &dl, &gl);
    const bool remapChoice = (dt < 9 && dt == dl) || (top->IsDeepGreyscaleLayer() && dt == 8);
    SetControlState(kDepthRemapItem, remapChoice);
    if (!remapChoice)
        SetControlValue(kDepthRemapItem, targetType < kFirstDeepType || dl < 8 ? 1 : 0);
    if (targetType == kDirectColour32) {
        SetControlValue(kDepthDitherItem, 1);
        SetControlState(kDepthDitherItem, false);
    } else {
        SetControlState(kDepthDitherItem, true);
    }
    if (EntryCount(chosenTable) > 1)
        ReplaceShownTable(CopyTable(chosenTable));
    else if (dt < 9)
        ReplaceShownTable(StandardTable(dt, gt));
    else
        ReplaceShownTable(nullptr);
    RedrawSubview(kDepthTableItem);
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
    const bool ownFirst
        = !IsDirectType(long(top->GetImageTypeCode())) && own && chosen && EntryCount(own) == EntryCount(chosen);
    CTabHandle copyTable = ownFirst ? own : chosen;
    Rect bounds;
    image->GetSize(&bounds);
    std::unique_ptr<CGWorld> made;
    if (gt && dt > 8)
        made = std::make_unique<CDeepGrayGWorld>(&bounds, short(dt), copyTable, 0);
    else
        made = std::make_unique<CGWorld>(&bounds, short(dt == 15 ? 16 : dt), copyTable, 0);
    made->CopyIn(image, &bounds, &bounds, mode, nullptr);
    if (ownFirst)
        made->SetColours(chosen, ShouldRemap());
    delete preview;
    preview = made.release();
    RedrawSubview(kDepthPreviewItem);
}

CTabHandle CImageDepthDialog::GetTheProperTable() const
{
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
    if (GetControlValue(kDepthSelectedLayersItem)) {
        ChangeSelectedLayers();
        return;
    }
    CLayer* top = TopLayer();
    auto task = std::make_unique<CImageEditTask>(kImageEditNamesList, kDepthTaskName, top);
    ChangeOneLayer(top);
    FinishChange(task.release());
}

void CImageDepthDialog::ChangeSelectedLayers()
{
    if (CautionAlert(kApplyAllAlertID, nullptr) == kAlertCancelAnswer)
        Failure(kSilentFailure, 0);
    const long count = layerManager->CountLayers(kCritSelectedButVideo);
    CProgress progress(short(std::min(count, 32767L)), kDepthProgressList, 1, kProgressFlags, kProgressDelay);
    short done = 0;
    // From the top of the stack down, whichever layer is current.
    CLayer* layer = layerManager->GetFirstLayer();
    if (layer && !layerManager->LayerMatches(layer, kCritSelectedButVideo))
        layer = layerManager->GetLayerBelow(layer, kCritSelectedButVideo);
    try {
        for (; layer; layer = layerManager->GetLayerBelow(layer, kCritSelectedButVideo)) {
            CBetterString message(kDepthProgressList, 2);
            CBetterString name;
            layer->GetLayerName(name);
            message.Replace(CBetterString("%1"), name);
            progress.SetMessage(message);
            if (!progress.Update(done))
                Failure(kSilentFailure, 0);
            ChangeOneLayer(layer);
            ++done;
        }
    } catch (...) {
        // Layers changed before the stop or failure keep their new depth.
        FinishChange(nullptr);
        throw;
    }
    FinishChange(nullptr);
}

void CImageDepthDialog::FinishChange(CTask* task)
{
    layerManager->NotifyLayersModified(kLayersModified);
    layerManager->RefreshEnclosure();
    if (task)
        itsDocument->Notify(task);
    else
        itsDocument->SetChanged(true);
}

void CImageDepthDialog::DrawPreview(DialogRef dialog, DialogItemIndex item)
{
    if (!cShown || cShown->itsDialog != dialog || !cShown->preview)
        return;
    Rect box;
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    EraseRect(&box);
    Rect image;
    cShown->preview->GetSize(&image);
    static const short kMagnifications[] = { 0, 1, 0, 2, 4 };
    const short choice = cShown->GetControlValue(kDepthPreviewModeItem);
    const short magnification = choice >= 1 && choice <= 4 ? kMagnifications[choice - 1] : 0;
    Rect from = image, to;
    if (magnification == 0) {
        to = FittedInBox(image, box);
    } else {
        from = CentredSource(image, box, magnification);
        to = box;
        to.right = SInt16(to.left + (from.right - from.left) * magnification);
        to.bottom = SInt16(to.top + (from.bottom - from.top) * magnification);
    }
    GrafPtr port;
    GetPort(&port);
    cShown->preview->CopyOut(port, &from, &to, srcCopy, nullptr);
    FrameRect(&box);
}

void CImageDepthDialog::DrawTable(DialogRef dialog, DialogItemIndex item)
{
    Rect box;
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    EraseRect(&box);
    CTabHandle table = cShown && cShown->itsDialog == dialog ? cShown->shownTable : nullptr;
    const long entries = EntryCount(table);
    const int width = box.right - box.left;
    for (int x = 0; entries > 0 && x < width; ++x) {
        RGBForeColor(&(**table).ctTable[x * entries / width].rgb);
        MoveTo(SInt16(box.left + x), box.top);
        LineTo(SInt16(box.left + x), SInt16(box.bottom - 1));
    }
    ForeColor(blackColor);
    FrameRect(&box);
}
