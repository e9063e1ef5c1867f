/*
 * Draws a layer with the pixels its slicer picks out tinted over it. Three buffers of the pane's
 * size carry the work: a 1-bit mask, a copy of the image scaled to fit, and an offscreen
 * composite. A new image rebuilds them and fills the scaled copy; each Draw then places the image,
 * copies it, slices it into the mask, tints through the mask and erases the margins. The mask is
 * required, but the other two may be missing, and Draw then works from the image itself or tints
 * directly in the pane. Changing the slicer or tint mode only asks for a redraw, and the slicer
 * must outlive its use here.
 */
#include "CDSPreview.h"

#include "shared/analysis/CGWorldSlicer.h"

#include "foundation/CException.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CDrawingEnvironment.h"
#include "views/Scale2Rects.h"

TCL_DEFINE_CLASS_INFO(CDSPreview)

namespace {

constexpr short kDitheredCopyMode = 64;
constexpr short kScreenDepth = 0;
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
// The weight of the blend: about half tint, half image.
constexpr RGBColor kHalfWeight { 0x8080, 0x8080, 0x8080 };

bool SameSize(const Rect& a, const Rect& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

} // namespace

CDSPreview::CDSPreview() = default;

CDSPreview::CDSPreview(CView* enclosure, CBureaucrat* supervisor, CLayer* layer, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CLayerPreviewPane(enclosure, supervisor, nullptr, kFit, kColourHandCursor, kColourHandCursor, width, height,
        hEncl, vEncl, hSizing, vSizing)
{
    // The base gets no layer, because virtual calls made in its constructor would not reach this
    // class's overrides. SetLayer follows once the buffers exist.
    MakeBufferGWorlds();
    if (layer)
        SetLayer(layer);
}

CDSPreview::~CDSPreview() = default;

void CDSPreview::CommonInit()
{
    CLayerPreviewPane::CommonInit();
    mask.reset();
    scaledCopy.reset();
    composite.reset();
    slicer = nullptr;
    tintMode = kBlendTint;
}

void CDSPreview::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CLayerPreviewPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // The buffers are sized from width and height, so the base must set the pane up first.
    MakeBufferGWorlds();
}

void CDSPreview::SetSlicer(CGWorldSlicer* newSlicer)
{
    slicer = newSlicer;
    Refresh();
}

void CDSPreview::SetTintMode(short mode)
{
    tintMode = mode;
    Refresh();
}

void CDSPreview::MakeBufferGWorlds()
{
    const Rect frame { 0, 0, height, width };
    composite.reset();
    scaledCopy.reset();
    mask.reset();
    // Made outside the try, so a failure here reaches the caller, unlike one in the two optional
    // buffers.
    mask = std::make_unique<CGWorld>(&frame, 1, nullptr, 0);
    mask->Clear();
    if (!gworld)
        return;
    // If the clone succeeds and the composite fails, the scaled copy is kept, so later code tests
    // each pointer separately.
    try {
        scaledCopy.reset(gworld->Clone(&frame));
        scaledCopy->Clear();
        composite = std::make_unique<CGWorld>(&frame, kScreenDepth, nullptr, 0);
    } catch (const CException&) {
        // The preview does without: it draws and slices the image itself.
    }
}

void CDSPreview::SetGWorld(CGWorld* image)
{
    // The base call comes first because MakeBufferGWorlds clones gworld, which must already be the
    // new image.
    CLayerPreviewPane::SetGWorld(image);
    MakeBufferGWorlds();
    if (!scaledCopy || !image)
        return;
    Rect from, to;
    image->GetSize(&from);
    to = from;
    const Rect frame { 0, 0, height, width };
    // Placement repeats this calculation to find the image within the scaled copy, so the two must
    // stay the same.
    BetterScale2Rects(&to, &frame);
    CGWLocker lock(*image, false);
    scaledCopy->CopyIn(image, &from, &to, kDitheredCopyMode, nullptr);
}

void CDSPreview::Placement(CGWorld* image, const CGWorld** drawn, Rect* from, Rect* dest) const
{
    const Rect frame { 0, 0, height, width };
    if (GetMode() == kFit) {
        image->GetSize(from);
        *dest = *from;
        BetterScale2Rects(dest, &frame);
        // The copy is already scaled, so source and destination are the same rectangle and the
        // pixels go across one to one.
        if (scaledCopy) {
            *drawn = scaledCopy.get();
            *from = *dest;
        } else {
            *drawn = image;
        }
        return;
    }
    *drawn = image;
    *from = GetSourceRect();
    // Centres the part at its own size: 150 pixels in a pane 200 wide run from 25 to 175. A part
    // larger than the pane gets a negative left or top.
    const short w = short(from->right - from->left), h = short(from->bottom - from->top);
    dest->left = short((width - w) / 2);
    dest->top = short((height - h) / 2);
    dest->right = short(dest->left + w);
    dest->bottom = short(dest->top + h);
}

void CDSPreview::SliceShown(const CGWorld* drawn, const Rect& from, const Rect& dest)
{
    if (!slicer)
        return;
    // The sizes differ when a fitted image has no scaled copy and needs scaling. An empty mask
    // then leaves the image untinted instead of showing an earlier slice.
    if (!SameSize(from, dest)) {
        // Only a copy of the pane's size can be sliced onto the pane.
        mask->Clear();
        return;
    }
    CGWLocker lock(*mask, false);
    slicer->SliceCopy(drawn, mask.get(), &from, &dest, nullptr);
}

void CDSPreview::TintComposite(const Rect& dest)
{
    {
        // These locks end with the inner block, so that the final copy goes to the pane and not to
        // the composite.
        CGWLocker target(*composite, true);
        CGWLocker bits(*mask, false);
        RGBForeColor(&kBlack);
        if (slicer)
            slicer->SetForeColourToTint();
        RgnHandle region = NewRgn();
        // Painting a region lets the pen mode blend. Some masks are too complex for a region;
        // those are drawn through srcOr, which is opaque whatever the tint mode.
        if (region && BitMapToRegion(region, mask->GetPortBits()) == noErr) {
            PenMode(tintMode);
            // The weight counts only in blend mode, where a tint component of 255 over 0 comes out
            // near 128; mode 0 simply paints over.
            OpColor(&kHalfWeight);
            PaintRgn(region);
            PenNormal();
        } else {
            mask->CopyToCurrent(&dest, &dest, srcOr, nullptr);
        }
        if (region)
            DisposeRgn(region);
        RGBForeColor(&kBlack);
    }
    // CopyBits colours its result with the port's fore and back colours, so they must be black and
    // white for a true copy.
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    CGWLocker lock(*composite, false);
    composite->CopyToCurrent(&dest, &dest, srcCopy, nullptr);
}

void CDSPreview::TintPort(const Rect& dest)
{
    // This path ignores the tint mode: srcOr lays the tint down opaque where the mask is set and
    // leaves other pixels alone.
    if (slicer)
        slicer->SetForeColourToTint();
    {
        CGWLocker lock(*mask, false);
        mask->CopyToCurrent(&dest, &dest, srcOr, nullptr);
    }
    RGBForeColor(&kBlack);
}

void CDSPreview::EraseAround(const Rect& dest)
{
    // The top and bottom bands take the full width and the side bands only the height between
    // them, so none overlap. Bands left empty or inverted by an image that fills or overhangs the
    // pane are skipped.
    const Rect frame { 0, 0, height, width };
    for (const Rect band : { Rect { frame.top, frame.left, dest.top, frame.right },
             Rect { dest.bottom, frame.left, frame.bottom, frame.right },
             Rect { dest.top, frame.left, dest.bottom, dest.left },
             Rect { dest.top, dest.right, dest.bottom, frame.right } })
        if (band.right > band.left && band.bottom > band.top)
            EraseRect(&band);
}

void CDSPreview::Draw(const Rect*)
{
    CLayer* layer = GetLayer();
    if (!layer || !mask)
        return;
    CLayerLocker locker(layer, false);
    CGWorld* image = layer->GetImage();
    if (!image)
        return;
    CDrawingEnvironment environment;
    const CGWorld* drawn = nullptr;
    Rect from, dest;
    Placement(image, &drawn, &from, &dest);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    {
        CGWLocker lock(*drawn, false);
        if (composite) {
            CGWLocker target(*composite, true);
            RGBForeColor(&kBlack);
            RGBBackColor(&kWhite);
            EraseRect(&dest);
            drawn->CopyToCurrent(&from, &dest, kDitheredCopyMode, nullptr);
        } else {
            drawn->CopyToCurrent(&from, &dest, kDitheredCopyMode, nullptr);
        }
        SliceShown(drawn, from, dest);
    }
    if (composite)
        TintComposite(dest);
    else
        TintPort(dest);
    // Only the margins are erased in the pane; the image area is simply overwritten, which avoids
    // a blank flash on each slider step.
    EraseAround(dest);
}
