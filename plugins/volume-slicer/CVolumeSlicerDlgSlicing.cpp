// The volume slicer dialog's images: the 32-bit preview copies of the stack, the preview of one slice, and the
// slices made on OK.

#include "CVolumeSlicerDlg.h"

#include "CImageResampleTool.h"
#include "CSliceLayersTask.h"
#include "CSliceSources.h"
#include "CVolumeSlicePlan.h"
#include "CVolumeSlicer.h"
#include "CVolumeSlicerControlPane.h"
#include "CVolumeSlicerTool.h"
#include "VolumeSlicing.h"

#include "controls/CProgress.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/LayerCriteria.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CWindow.h"

#include <cmath>
#include <memory>

namespace {

constexpr short kPreviewSide = 128;
constexpr short kProgressFlags = 1;
// Work that lasts past a tenth of a second shows its progress and its Stop.
constexpr short kProgressDelay = 6;
constexpr long kFirstLayers = kCritSelected | kCritNoVideo;
constexpr short kGreyFlag = 0x80;

// Image types the resampler cannot take, whose slices are made 32-bit: 1-, 2- and 4-bit, indexed 8-bit colour
// and 16-bit colour.
bool NeedsColourSlices(unsigned long type)
{
    return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7;
}

unsigned long TypeOf(CLayer* layer)
{
    layer->GetDeferredImage();
    return layer->GetImageTypeCode();
}

// A 32-bit image of bounds holding image scaled onto it.
std::unique_ptr<CGWorld> ColourCopy(const CGWorld& image, const Rect& bounds)
{
    Rect from;
    image.GetSize(&from);
    auto copy = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    CGWLocker source(image, false), target(*copy, false);
    copy->CopyIn(&image, &from, &bounds, srcCopy, nullptr);
    return copy;
}

} // namespace

void CVolumeSlicerDlg::DeleteImageList()
{
    while (imageList.GetNumItems() > 0) {
        CGWorld* image = imageList.LastItem();
        imageList.Remove(image);
        delete image;
    }
}

// Walks down the valid layers and keeps one small 32-bit copy of each, in that order, for
// DoPreviewSlice. The list owns the copies until DeleteImageList frees them. It is emptied before
// the check for layers, so a stack without valid layers leaves no old copies to cut a preview
// from.
void CVolumeSlicerDlg::CreateGWorldList()
{
    CLayer* first = theLM->GetLayerBelow(nullptr, kValidLayers);
    validLayers = GetNumberOfValidLayers();
    DeleteImageList();
    if (!first || validLayers == 0) {
        LogNoLayers();
        return;
    }
    const unsigned long firstType = TypeOf(first);
    Rect bounds;
    first->GetLayerBounds(&bounds);
    const short width = short(bounds.right - bounds.left), height = short(bounds.bottom - bounds.top);
    CProgress progress(validLayers, Text(kProgressTitleText), kProgressFlags, kProgressDelay);
    progress.SetMessage(Text(kPreviewMessageText));
    short pw = kPreviewSide, ph = 0;
    if (itsResultPane)
        itsResultPane->GetLengths(&pw, &ph);
    // Only the pane's width counts. A wide image keeps its proportions: 512 by 256 in a pane 128
    // wide gives 256 * 0.25 = 64 rows. A square or tall one becomes a square of the pane's width,
    // so 256 by 512 is squeezed to 128 by 128.
    Rect preview = bounds;
    preview.right = short(preview.left + pw);
    preview.bottom
        = height < width ? short(preview.top + std::trunc(height * (double(pw) / width))) : short(preview.top + pw);
    long done = 0;
    for (CLayer* layer = first; layer; layer = theLM->GetLayerBelow(layer, kValidLayers)) {
        if (TypeOf(layer) != firstType)
            mixedTypes = true;
        if (!layer->GetImage())
            Failure(memFullErr, 0);
        CLayerLocker lock(layer, false);
        imageList.Add(ColourCopy(*layer->GetImage(), preview).release());
        // A stop keeps the copies made so far. DoPreviewSlice counts the list, not validLayers, so
        // it can work with a shorter one.
        if (!progress.Update(++done))
            break;
    }
}

void CVolumeSlicerDlg::DoPreviewSlice()
{
    QX_ASSERT(itsUserControlPane);
    if (imageList.GetNumItems() == 0)
        return;
    DialogToLocal();
    CVolumeSlicerTool tool(
        itsUserControlPane->GetLineStart(), itsUserControlPane->GetLineEnd(), SliceDirection(), blankColour);
    Rect previewBounds, shown;
    imageList.FirstItem()->GetSize(&previewBounds);
    tool.MapCoordinates(CRect(itsUserControlPane->GetImageRect()), CRect(previewBounds));
    const CGWorld* paneImage = itsUserControlPane->GetImage();
    if (paneImage)
        paneImage->GetSize(&shown);
    const double shownWidth = paneImage ? double(shown.right - shown.left) * itsUserControlPane->GetScale() : 1.0;
    // Scales the distance from pane pixels to pixels of the small copies. With an image 256 wide
    // shown at scale 1 and copies 128 wide, position 3 and step 4 give 0.5 * 3 * 4 = 6.
    const double offset = double(previewBounds.right - previewBounds.left) / shownWidth * slicePosition * sliceStep;
    const short layers = short(imageList.GetNumItems());
    // A Rect lists top, left, bottom, right, so this is kPreviewSide wide with one row for each
    // copy in the list.
    const Rect sliceBounds { 0, 0, layers, kPreviewSide };
    CGWorld slice(&sliceBounds, 32, nullptr, 0);
    tool.BuildSlice(imageList, offset, slice);
    CRect target(0, 0, GetNewDocumentWidth(), GetNewDocumentHeight());
    target.ScaleTo(CRect(0, 0, kPreviewSide, kPreviewSide));
    std::unique_ptr<CGWorld> shownSlice;
    // An empty target skips the resampling, and the pane is then given a null image.
    if (target.Width() > 0 && target.Height() > 0) {
        const Rect targetBounds = target;
        shownSlice = std::make_unique<CGWorld>(&targetBounds, 32, nullptr, 0);
        CImageResampleTool resampler;
        resampler.SetFilter(kBellFilter, nullptr);
        CGWLocker lock(*shownSlice, false);
        resampler.ApplyTool(slice, *shownSlice, CRect(sliceBounds), target, nullptr);
    }
    // The pane gets the new image before the assignment below frees the old one, and the pointer
    // must be read before the move empties shownSlice.
    itsResultPane->SetGWorld(shownSlice.get());
    previewImage = std::move(shownSlice);
    itsResultPane->Refresh();
}

// Cuts a slice with one row per valid layer and stretches it into the new layer's image. The
// offset is in the stack's own pixels, since MakeSlices has already mapped the tool from the pane
// to the layer bounds.
void CVolumeSlicerDlg::MakeSlice(CLayer* layer, double offset, CVolumeSlicerTool& tool, CImageResampleTool& resampler,
    const CRect& sliceRect, const CRect& stretchedRect)
{
    CSliceSources sources(*theLM, kValidLayers, sliceRect.Height(), *layer->GetImage(), layer->GetImageTypeCode());
    CLayerLocker lock(layer, true);
    MakeStretchedSlice(tool, resampler, sources.Images(), offset, *layer->GetImage(), sliceRect, stretchedRect);
}

void CVolumeSlicerDlg::DoSlice()
{
    QX_ASSERT(itsUserControlPane);
    DeleteImageList();
    CLayer* first = FindFirstLayerByCrit(theLM, kFirstLayers);
    validLayers = GetNumberOfValidLayers();
    // The guard reads newDocument when it runs, on every way out, so a document made during the
    // slicing comes to the front even after a failure.
    ScopeGuard showResult([this] {
        if (newDocument)
            if (CWindow* window = newDocument->GetWindow())
                window->Select();
    });
    if (!first || validLayers == 0) {
        LogNoLayers();
        return;
    }
    try {
        DialogToLocal();
        UpdateSliceUnit();
        CLayerManager* target = GetTargetLM();
        CBenchMainDocument* targetDocument = addToThisDocument || !newDocument ? document : newDocument;
        // One undo step takes away every slice made, also those made before a failure or a stop, which stay and
        // are announced.
        std::unique_ptr<CSliceLayersTask> undo = MakeUndoTask(target);
        // Runs once, after success or just before the rethrow. The first layer has to be asked for
        // before the move gives the task away.
        const auto finish = [&] {
            // A new document shows its first slice, not the live video layer it was made with.
            if (targetDocument == newDocument && undo->FirstLayer())
                target->SelectLayer(undo->FirstLayer());
            HandOverUndo(std::move(undo), targetDocument);
            target->NotifyLayersAdded();
        };
        try {
            MakeSlices(first, target, targetDocument, *undo);
        } catch (...) {
            finish();
            throw;
        }
        finish();
    } catch (const CException&) {
        Failure(gRB, 0);
    }
}

void CVolumeSlicerDlg::MakeSlices(
    CLayer* first, CLayerManager* target, CBenchMainDocument* targetDocument, CSliceLayersTask& undo)
{
    // A count of zero or less still makes one slice.
    const long n = std::max(1L, WholeField(kSliceCountItem));
    CVolumeSlicerTool tool(
        itsUserControlPane->GetLineStart(), itsUserControlPane->GetLineEnd(), SliceDirection(), blankColour);
    const unsigned long firstType = TypeOf(first);
    const bool toColour = mixedTypes || NeedsColourSlices(firstType);
    Rect bounds;
    first->GetLayerBounds(&bounds);
    // The flag is added to the stack's own depth: 8 becomes 8 | 0x80 = 136.
    const short depth = toColour ? short(32) : short(first->GetLayerDepth() | kGreyFlag);
    short w = 0, h = 0;
    targetDocument->GetSize(&w, &h);
    // A slice is cut with one row per layer, then stretched by the ratio and centred in the
    // target. With 60 layers, a ratio of 2.5 and a target of 512 by 480, a slice of 512 by 60
    // becomes 512 by 150, from row 165 to row 315.
    const CRect sliceRect(0, 0, w, validLayers);
    CRect stretchedRect(0, 0, w, CVolumeSlicePlan::SideOf(double(validLayers) * spacingRatio));
    stretchedRect.CentreOn(CRect(0, 0, w, h));
    tool.MapCoordinates(CRect(itsUserControlPane->GetImageRect()), CRect(bounds));
    const CBetterString baseName = Text(kBaseNameText);
    CProgress progress(n, Text(kProgressTitleText), kProgressFlags, kProgressDelay);
    progress.SetMessage(Text(kSliceMessageText));
    const auto resampler = MakeSliceResampler();
    double offset = 0.0;
    for (long s = 1; s <= n; ++s) {
        // Asked before the layer is added, so a stop here leaves no blank layer behind.
        if (!progress.Update(s - 1))
            break;
        CBetterString name = baseName;
        name += s;
        Str255 title;
        name.GetPStr(title);
        CLayer* layer = target->AddNewLayer(kImageLayer, depth, title, true);
        if (!layer)
            Failure(memFullErr, 0);
        // Recorded before the slice is cut, so undo also removes a layer whose cutting fails.
        undo.AddItemToTask(layer);
        MakeSlice(layer, offset, tool, *resampler, sliceRect, stretchedRect);
        // The first slice lies on the line itself; with a step of 4 the next ones are at 4, 8 and
        // 12.
        offset += sliceStep;
        if (!progress.Update(s))
            break;
    }
}

std::unique_ptr<CSliceLayersTask> CVolumeSlicerDlg::MakeUndoTask(CLayerManager* target) const
{
    CPlugLoader own(gVolumeSlicer);
    return std::make_unique<CSliceLayersTask>(target, short(gRB + kSlicerTexts), kUndoText);
}

// A null or empty task is freed on return and makes no undo step. Otherwise the owner is set
// before release hands the task to Notify. The menus are updated either way.
void CVolumeSlicerDlg::HandOverUndo(std::unique_ptr<CSliceLayersTask> undo, CBenchMainDocument* target)
{
    // The task edits the layers of the document that received the slices, and goes with it when it closes.
    if (undo && undo->HasItems()) {
        undo->SetOwner(target);
        target->Notify(undo.release());
    }
    target->UpdateMenus();
}
