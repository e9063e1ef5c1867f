// The selection's clipboard operations: the selected pixels as a picture ('PICT'), its shape as a flattened
// region ('CRGN').

#include "foundation/CRect.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LongCoordinates.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CView.h"

#include <memory>

namespace {

// The flavour codes tie the copy and paste sides together: PutToClipboard writes under them, and
// CanPaste and the paste methods look for the same two.
constexpr OSType kPictureFlavour = 'PICT';
constexpr OSType kRegionFlavour = 'CRGN';
// The two values are separate bits, so CanPaste can answer 3 when the clipboard holds both a
// picture and a region.
enum : short { kCanPastePicture = 1, kCanPasteRegion = 2 };
enum : long { kErrSelectionTooWide = 2702 };

struct HandleDisposer {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using HandleOwner = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDisposer>;

} // namespace

// The caller owns the returned picture. Null means that the bounds are empty or that the current
// layer could not be prepared. With a float the picture comes from its pixels and the layer is not
// touched.
PicHandle CImageSelection::GetSelectionPicture()
{
    Rect bounds;
    GetSelectionBounds(&bounds);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return nullptr;
    if (floatingPixels)
        return floatingPixels->MakePicture(nullptr);
    if (bounds.right - bounds.left > CGWorld::GetMaximumImageDimension())
        Failure(kErrSelectionTooWide, 0);
    CLayer* layer = itsView->GetCurrentLayer();
    if (!layer || !layer->PrepareToDrawToImage())
        return nullptr;
    PicHandle picture = OpenPicture(&bounds);
    if (picture) {
        const BitMap* bits = layer->GetImage()->GetPortBits();
        // While a picture is open QuickDraw records drawing instead of showing it, so copying the
        // port onto itself leaves the layer as it was. The region is the mask, which keeps pixels
        // inside the bounds but outside the selection out of the picture.
        CopyBits(bits, bits, &bounds, &bounds, srcCopy, itsRegion);
        ClosePicture();
    }
    layer->FinishDrawing();
    return picture;
}

void CImageSelection::PutToClipboard(short how)
{
    if (how != kClipboardClear && gClipboard) {
        if (how == kClipboardCopyShape)
            gClipboard->EmptyGlobalScrap();
        else if (PicHandle picture = GetSelectionPicture()) {
            gClipboard->EmptyGlobalScrap();
            gClipboard->PutGlobalScrap(kPictureFlavour, reinterpret_cast<Handle>(picture));
            KillPicture(picture);
        }
        // The handle starts at zero bytes because RgnToHandle sizes it to the flattened region.
        // The owner frees it on each way out, Failure included.
        HandleOwner flattened(NewHandle(0));
        if (!flattened || RgnToHandle(itsRegion, flattened.get()) != noErr)
            Failure(memFullErr, 0);
        gClipboard->PutGlobalScrap(kRegionFlavour, flattened.get());
    }
    if (how == kClipboardCut || how == kClipboardClear) {
        if (floatingPixels)
            DeleteFloat();
        else
            EraseSelection();
        RefreshSelection(false);
        Kill();
    }
}

short CImageSelection::CanPaste()
{
    CLayer* layer = itsView->GetCurrentLayer();
    if (!layer || layer->IsLocked() || !gClipboard)
        return 0;
    short result = 0;
    if (gClipboard->DataSize(kPictureFlavour) > 0)
        result |= kCanPastePicture;
    if (gClipboard->DataSize(kRegionFlavour) > 0)
        result |= kCanPasteRegion;
    return result;
}

namespace {

// Moves r so that the centre of its bounds is the centre of target.
void CentreOn(Rect* r, const Rect& target)
{
    // Both edges get the same shift, so the size is kept. With a target from 0 to 100 and r from
    // 10 to 30, the centres are 50 and 20, dh is 30 and r becomes 40 to 60.
    short dh = short((target.left + target.right) / 2 - (r->left + r->right) / 2);
    short dv = short((target.top + target.bottom) / 2 - (r->top + r->bottom) / 2);
    r->left = short(r->left + dh);
    r->right = short(r->right + dh);
    r->top = short(r->top + dv);
    r->bottom = short(r->bottom + dv);
}

Boolean Contains(const Rect& outer, const Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

} // namespace

Boolean CImageSelection::PasteRegion()
{
    if (gClipboard->DataSize(kRegionFlavour) <= 0)
        return false;
    Handle data = nullptr;
    if (!gClipboard->GetData(kRegionFlavour, &data) || !data)
        quorvex_assertion_failed("rgnData", __FILE__, __LINE__);
    HandleOwner owner(data);
    CRegion region;
    // Clipboard data may come from anywhere: only a well-formed region is taken.
    OSStatus error = HandleToRgn(data, region);
    if (error != noErr)
        Failure(error, 0);
    Rect frame;
    itsView->GetImageSrcFrame(&frame);
    Rect bounds;
    region.GetBounds(&bounds);
    // A region that fits stays where it was copied; one that sticks out is centred. For a frame
    // from 0 to 100 and bounds from 150 to 170 the offset is 50 - 160 = -110, giving 40 to 60.
    if (!Contains(frame, bounds)) {
        Rect moved = bounds;
        CentreOn(&moved, frame);
        region.Offset(moved.left - bounds.left, moved.top - bounds.top);
    }
    ApplyNewImageTask(region, kSelectReplace, kRectSelectTool);
    return true;
}

void CImageSelection::PastePicture(Boolean hadRegion)
{
    Handle data = nullptr;
    if (!gClipboard->GetData(kPictureFlavour, &data) || !data)
        Failure(memFullErr, 0);
    HandleOwner owner(data);
    PicHandle picture = reinterpret_cast<PicHandle>(data);
    if (!hadRegion) {
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        // Rect fields run top, left, bottom, right, so the height comes before the width.
        Rect shape = { 0, 0, short(frame.bottom - frame.top), short(frame.right - frame.left) };
        itsView->MapRectFromImage(&shape);
        CRect target;
        itsView->GetImageDestFrame(&target);
        LongRect aperture;
        itsView->GetAperture(&aperture);
        Rect visible;
        LongToQDRect(&aperture, &visible);
        // The rectangle is centred on the part of the image that can be seen. An empty aperture is
        // not intersected, so the whole image then stays the target.
        if (visible.right > visible.left && visible.bottom > visible.top)
            target.Sect(CRect(visible));
        CentreOn(&shape, target);
        CRegion region(shape);
        ApplyNewTask(region, kSelectReplace, kRectSelectTool);
    }
    // The selection is settled by now, through PasteRegion or the rectangle above. The picture is
    // drawn to the buffer's extent and not to its own frame.
    MakeFloatBuffer();
    if (floatingPixels) {
        Rect extent;
        floatingPixels->GetSize(&extent);
        floatingPixels->CopyPicture(picture, &extent);
    }
    RefreshSelection(false);
}

void CImageSelection::ClipboardToFloat(Boolean shapeOnly)
{
    if (!gClipboard)
        return;
    // The region goes first, since its result tells PastePicture whether a shape is already
    // selected or has to be made.
    Boolean hadRegion = PasteRegion();
    if (!shapeOnly && gClipboard->DataSize(kPictureFlavour) > 0)
        PastePicture(hadRegion);
    short tool = itsView->GetCursorTool();
    // A tool in the selection range is kept. Another one gives way to the rectangle tool, but only
    // when CanPaste finds something to paste and an unlocked layer.
    if (CanPaste() != 0 && (tool < kRectSelectTool || tool > kMagicWandTool)) {
        gClicks = 0;
        short rectangleTool = kRectSelectTool;
        itsView->BroadcastChange(kToolChanged, &rectangleTool);
    }
}
