/*
 * Shapes a contrast table and shows its effect before a layer is touched. The constructor clones
 * the current layer's image into a work copy, and the curve editor holds the table. A table change
 * comes back through ProviderChanged to UpdatePreview, which lays the table on the copy and
 * redraws the panes that show it. OK runs the same ApplyTable on the real layers, reading the
 * curve and the controls as they then stand. The work copy must exist before the panes are made,
 * and the curve editor before the colour scale.
 */
#include "imageops/CContrastEnhanceDialog.h"

#include "controls/CColourScalePane.h"
#include "controls/CSettingSaverUI.h"
#include "controls/DialogSettingsSets.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CGWorldPreviewViewSwitcher.h"
#include "documents/CImageHistogramSample.h"
#include "documents/CImageSampleGraphPane.h"
#include "documents/CLUTAdjusterPane.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/ApplyToLayers.h"
#include "imageops/ContrastTable.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CPaneBorder.h"
#include "views/CWindow.h"

#include <vector>

namespace {

// The reason the curve editor passes when its table changes; ProviderChanged compares it together
// with the sender.
constexpr long kTableChanged = 'LTAc';
// Selected layers of every type but marker colour and live video; for the scope button, unlocked ones only.
constexpr unsigned long kCritContrastLayers = 0x800037FD;
constexpr unsigned long kCritContrastUnlocked = 0xA00037FD;
constexpr unsigned long kGreyType = 5;
constexpr unsigned long kIndexedColourType = 6;
// Types from here up count as deep, and the constructor then casts the work copy to
// CDeepGrayGWorld unchecked, so every such type must have an image of that class.
constexpr unsigned long kFirstDeepType = 9;
// Zero longs that end a settings record. LoadSettingsFromHandle stops before them, so their
// contents have no effect on loading.
constexpr int kSpareWords = 8;
// The upright scale of a deep image stands this far left of the curve's item.
constexpr short kScaleGap = 4;

// 8-bit grey and 8-bit indexed colour take the same tables.
unsigned long TableKind(unsigned long type)
{
    // A dialog opened on type 5 thus accepts a layer of type 6, since both sides of the comparison
    // in ProcessOneLayer become 5.
    return type == kIndexedColourType ? kGreyType : type;
}

LongRect FrameOf(CView* view)
{
    LongRect frame {};
    view->GetFrame(&frame);
    return frame;
}

Rect WindowFrameOf(CPane* pane)
{
    const LongRect frame = FrameOf(pane);
    Rect r {};
    pane->FrameToWindR(&frame, &r);
    return r;
}

short WidthOf(const LongRect& r)
{
    return short(r.right - r.left);
}

short HeightOf(const LongRect& r)
{
    return short(r.bottom - r.top);
}

// Drawn one pixel inside its item, which the frame then outlines.
void FrameInsideItem(CPane* pane)
{
    // The callers make the pane two pixels smaller than its item and place it at 1, 1: an item 100
    // wide holds a pane 98 wide, with one pixel left on each side for the frame.
    pane->SetBorder(new CPaneBorder(CPaneBorder::kFramed));
}

} // namespace

CContrastEnhanceDialog::CContrastEnhanceDialog(CBenchMainDocument* document, short dialogID)
    : CQuorvexDLOGDirector(dialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , layerManager(document ? document->GetLayerManager() : nullptr)
{
    CLayer* top = CurrentLayerOf(document);
    {
        // The lock lasts only for this block, since everything up to OK works on the clone and not
        // on the layer's own image.
        CLayerLocker locker(top, false);
        CGWorld* image = top->GetImage();
        if (!image)
            Failure(memFullErr, 0);
        workCopy.reset(image->Clone(nullptr));
    }
    workType = top->GetImageTypeCode();
    deep = workType >= kFirstDeepType;
    // The selected layers become the default scope as soon as one of them is unlocked; with none,
    // that button is disabled and the top layer is chosen.
    const bool any = layerManager->CountLayers(kCritContrastUnlocked) > 0;
    SetControlValue(any ? kContrastSelectedLayersItem : kContrastTopLayerItem, 1);
    SetControlState(kContrastSelectedLayersItem, any);
    MakePanes();
    if (deep) {
        SetControlState(kContrastPixelsItem, false);
        const long size = static_cast<CDeepGrayGWorld*>(workCopy.get())->GetLUTSize();
        // Must come before ResetTable, which sizes its map by the editor's X size. The range item
        // shows the highest input, so a table of 4096 entries reads 4095.
        adjuster->SetXSize(size);
        SetTextItemText(kContrastRangeItem, CBetterString(size - 1));
    } else {
        SetTextItemText(kContrastRangeItem, CBetterString(255L));
    }
    ResetTable();
}

CContrastEnhanceDialog::~CContrastEnhanceDialog()
{
    if (adjuster)
        CancelDependency(adjuster);
    // The preview shows the work copy, which goes first.
    if (preview)
        preview->SetGWorld(nullptr);
}

// The order matters: the switcher is handed the finished preview, and for a deep image the colour
// scale asks the adjuster for its inset.
void CContrastEnhanceDialog::MakePanes()
{
    CView* previewFrame = ItemView(kContrastPreviewItem, paramErr);
    CView* modeFrame = ItemView(kContrastPreviewModeItem, paramErr);
    CView* adjusterFrame = ItemView(kContrastAdjusterItem, paramErr);
    const LongRect p = FrameOf(previewFrame), m = FrameOf(modeFrame), a = FrameOf(adjusterFrame);
    preview = new CGWorldPreviewPane(previewFrame, itsWindow, workCopy.get(), CGWorldPreviewPane::kFit,
        CGWorldPreviewPane::kColourHandCursor, CGWorldPreviewPane::kColourHandCursor, short(p.right - p.left - 2),
        short(p.bottom - p.top - 2), 1, 1, sizFIXEDSTICKY, sizFIXEDSTICKY);
    switcher = new CGWorldPreviewViewSwitcher(
        modeFrame, itsWindow, short(m.right - m.left), short(m.bottom - m.top), 0, 0, preview);
    switcher->SetPreviewPane(preview);
    adjuster = new CLUTAdjusterPane(adjusterFrame, itsWindow, short(a.right - a.left - 2), short(a.bottom - a.top - 2),
        1, 1, sizFIXEDSTICKY, sizFIXEDSTICKY);
    DependUpon(adjuster);
    MakeColourScale();
    MakeHistogram();
    settingsPane = MakeSettingsSetsPane(
        ItemView(kContrastSettingsItem, paramErr), itsWindow, kContrastSettingsSignature);
}

void CContrastEnhanceDialog::MakeColourScale()
{
    CView* frame = ItemView(kContrastColourScaleItem, paramErr);
    // The item is moved before its frame is measured, because the pane takes its width and height
    // from the upright shape.
    if (deep)
        PlaceScaleBesideCurve(frame);
    const LongRect s = FrameOf(frame);
    colourScale = new CColourScalePane(frame, itsWindow, CColourScalePane::kTableMode,
        deep ? CColourScalePane::kTopToBottom : CColourScalePane::kLeftToRight, short(WidthOf(s) - 2),
        short(HeightOf(s) - 2), 1, 1, sizFIXEDSTICKY, sizFIXEDSTICKY);
    FrameInsideItem(colourScale);
    ShowColourTable();
}

void CContrastEnhanceDialog::PlaceScaleBesideCurve(CView* scaleFrame)
{
    auto* item = dynamic_cast<CPane*>(scaleFrame);
    auto* curve = dynamic_cast<CPane*>(ItemView(kContrastAdjusterItem, paramErr));
    if (!item || !curve)
        return;
    // Both rectangles are taken in window coordinates, so that edges of two different items can be
    // subtracted from each other.
    const Rect a = WindowFrameOf(curve), s = WindowFrameOf(item);
    // The curve's rows run from the adjuster's inset below its top to its inset above its bottom; the strip
    // keeps its thickness.
    const short inset = short(adjuster->GetInset());
    const short right = short(a.left - kScaleGap);
    // With the curve's item at top 100, left 60, bottom 360, right 320, an inset of 2 and a strip
    // 14 high, right is 56 and the upright rectangle is top 102, left 42, bottom 358, right 56.
    const Rect upright { short(a.top + inset), short(right - (s.bottom - s.top)), short(a.bottom - inset), right };
    // Each field is how far that edge travels, not a new position: a strip whose top was at 370
    // and goes to 102 gets -268.
    const Rect delta { short(upright.top - s.top), short(upright.left - s.left), short(upright.bottom - s.bottom),
        short(upright.right - s.right) };
    item->ChangeSize(&delta, false);
}

void CContrastEnhanceDialog::MakeHistogram()
{
    CView* frame = ItemView(kContrastHistogramItem, paramErr);
    const LongRect h = FrameOf(frame);
    histogram = new CImageSampleGraphPane(frame, itsWindow, short(WidthOf(h) - 2), short(HeightOf(h) - 2), 1, 1,
        sizFIXEDSTICKY, sizFIXEDSTICKY);
    histogram->SetWantsClicks(false);
    histogram->SetLineMode(CImageSampleGraphPane::kSolidBars);
    FrameInsideItem(histogram);
    ShowHistogram();
}

void CContrastEnhanceDialog::ShowHistogram()
{
    if (!histogram)
        return;
    Rect bounds;
    workCopy->GetSize(&bounds);
    CImageHistogramSample sampler(bounds);
    histogram->UseThisList(sampler.Sample(workCopy.get()));
    histogram->Refresh();
}

void CContrastEnhanceDialog::ShowColourTable()
{
    // An image without a colour table leaves the scale with the colours it had.
    if (colourScale && workCopy->GetColours())
        colourScale->SetColourTable(workCopy->GetColours());
}

void CContrastEnhanceDialog::SettingsChanged()
{
    // This pane is the last one MakePanes creates, so a change announced before that finds none
    // and is not stored.
    if (settingsPane)
        settingsPane->SavePossibleNotify();
}

void CContrastEnhanceDialog::DoCommand(long command)
{
    switch (command) {
    case kOKCommand: {
        // The dialog ends and its window hides before the work starts, yet ApplyTable still reads
        // the controls and the curve for each layer. This object and its panes must therefore
        // outlive the loop.
        EndDialog(command, true);
        itsWindow->Hide();
        auto change = [this](CLayer* layer) { ProcessOneLayer(layer); };
        if (GetControlValue(kContrastSelectedLayersItem))
            ApplyToSelectedLayers(*itsDocument, kCritContrastLayers, kContrastProgressList, change);
        else
            ApplyToTopLayer(*itsDocument, kContrastTaskName, change);
        break;
    }
    case kCmdContrastPreview:
        UpdatePreview();
        SettingsChanged();
        break;
    case kCmdContrastBestGuess:
        // BestGuess only sets the curve. The preview follows when the editor announces the change,
        // unlike a deep reset, which calls UpdatePreview itself.
        BestGuess();
        break;
    case kCmdContrastReset:
        ResetTable();
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

void CContrastEnhanceDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == adjuster && reason == kTableChanged) {
        UpdatePreview();
        SettingsChanged();
        return;
    }
    auto load = [this](Handle data) { LoadSettingsFromHandle(data); };
    auto save = [this](Handle data) { SaveSettingsToHandle(data); };
    // Requests of the settings pane are answered here by way of the two lambdas; what is not
    // answered goes on to the base class.
    if (AnswerSettingsSets(settingsPane, provider, reason, info, load, save))
        return;
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CContrastEnhanceDialog::ResetTable()
{
    if (deep) {
        CLayer* top = CurrentLayerOf(itsDocument);
        CLayerLocker locker(top, false);
        auto* layerImage = dynamic_cast<CDeepGrayGWorld*>(top->GetImage());
        auto* work = static_cast<CDeepGrayGWorld*>(workCopy.get());
        // The layer still has its own display table, whereas the work copy's was replaced by
        // earlier previews, so the table is fetched back before the curve is built from it.
        if (layerImage)
            work->CopyDeepLUT(layerImage);
        std::vector<unsigned char> map(size_t(adjuster->GetXSize()));
        // The curve runs opposite to the display table: an entry of 0 becomes 255, and 200 becomes
        // 55.
        for (long v = 0; v < long(map.size()); ++v)
            map[size_t(v)] = UInt8(255 - work->GetDeepLUTValue(v));
        adjuster->SetMap(map.data());
        // The map alone would leave the old curve points standing, so they are derived from it
        // anew.
        adjuster->LUTToPoints();
        adjuster->Refresh();
        UpdatePreview();
        return;
    }
    // An upper bound of -1, below the lower one, asks for the identity ramp instead of a stretch.
    adjuster->SetLinearMap(0, -1);
}

void CContrastEnhanceDialog::BestGuess()
{
    MContrastEnhancementStatsHelper stats;
    stats.CalcStats(*workCopy);
    UInt32 low = 0, high = 0;
    if (stats.BestGuess(&low, &high))
        adjuster->SetLinearMap(long(low), long(high));
    else
        adjuster->SetLinearMap(0, -1);
}

// The colours come back first, whichever way the table goes now: a table laid on the pixels before must not be
// laid on the colours too, and pixels copied between differing colour tables would be mapped to other indices.
void CContrastEnhanceDialog::RestoreWorkCopy()
{
    CLayer* top = CurrentLayerOf(itsDocument);
    CLayerLocker locker(top, false);
    CGWorld* image = top->GetImage();
    if (!image)
        Failure(memFullErr, 0);
    if (image->GetColours())
        workCopy->SetColours(image->GetColours(), false);
    // A table laid on the colours leaves the pixels as they were, so they are copied back only
    // after a preview that changed them. The flag falls after the copy, so a copy that throws
    // leaves it set.
    if (workPixelsChanged) {
        workCopy->Copy(image, srcCopy);
        workPixelsChanged = false;
    }
}

void CContrastEnhanceDialog::UpdatePreview()
{
    // An 8-bit copy is restored first, or tables would pile up: one that sends 100 to 120 and 120
    // to 140 would bring 100 to 140 at the second preview. A deep image needs no restoring, since
    // its values stay and the new display table takes the place of the last.
    if (!deep) {
        // Read before RestoreWorkCopy clears the flag. The histogram must also be redrawn when the
        // pixels have just gone back to the layer's, as on a switch from pixels to colour table.
        const bool pixelsBefore = workPixelsChanged;
        RestoreWorkCopy();
        ApplyTable(*workCopy);
        workPixelsChanged = GetControlValue(kContrastPixelsItem) != 0;
        if (pixelsBefore || workPixelsChanged)
            ShowHistogram();
        ShowColourTable();
    } else {
        ApplyTable(*workCopy);
    }
    if (preview)
        preview->Refresh();
}

void CContrastEnhanceDialog::ApplyTable(CGWorld& image)
{
    const unsigned char* map = adjuster->GetMap();
    // The dialog's own mode decides, not the image's type, so an image that is not deep grey has
    // to be caught here when the dialog is in deep mode.
    if (deep) {
        auto* deepImage = dynamic_cast<CDeepGrayGWorld*>(&image);
        if (!deepImage)
            Failure(kErrContrastTypeChanged, 0);
        contrast_table::ApplyToDeep(*deepImage, map, adjuster->GetXSize());
    } else if (GetControlValue(kContrastPixelsItem)) {
        contrast_table::ApplyToPixels(image, map);
    } else {
        contrast_table::ApplyToColourTable(image, map);
    }
}

void CContrastEnhanceDialog::ProcessOneLayer(CLayer* layer)
{
    // Checked before the lock and the change, so a layer of another type fails untouched.
    if (TableKind(layer->GetImageTypeCode()) != TableKind(workType))
        Failure(kErrContrastTypeChanged, 0);
    // The locks taken for reading pass false; this one passes true because the image is changed
    // under it.
    CLayerLocker locker(layer, true);
    ApplyTable(*layer->GetImage());
    layer->RecalImageType();
}

void CContrastEnhanceDialog::SaveSettingsToHandle(Handle data)
{
    FailIfNull(data);
    // Emptied first, so that nothing of a longer earlier record stays behind the new one.
    SetHandleSize(data, 0);
    CHandleStream stream(data, 256, false);
    stream.Open(kStreamWrite);
    // LoadSettingsFromHandle reads in this same order, one character and then the curve's state; a
    // change to one method needs the same change in the other.
    stream.PutChar(char(GetControlValue(kContrastPixelsItem)));
    adjuster->SaveStateTo(stream);
    for (int i = 0; i < kSpareWords; ++i)
        stream.PutLong(0);
    stream.Close();
}

void CContrastEnhanceDialog::LoadSettingsFromHandle(Handle data)
{
    FailIfNull(data);
    CHandleStream stream(data, 0, false);
    stream.Open(kStreamRead);
    const char pixels = stream.GetChar();
    adjuster->GetStateFrom(stream);
    stream.Close();
    // A deep image has this item disabled, so the stored choice is read past but not used. For
    // 8-bit images it must be set before UpdatePreview, which reads the control.
    if (!deep)
        SetControlValue(kContrastPixelsItem, pixels ? 1 : 0);
    UpdatePreview();
}
