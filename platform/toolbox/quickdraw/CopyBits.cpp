/*
 * Turns the copying calls into requests for PixelCopier and reports the outcome as the QuickDraw
 * error. CopyBits into the current port goes through its bitsProc or StdBits, which records into
 * an open picture and clips to the port; a copy to other bits goes straight to the copier without
 * port clipping. Stacked copies, masked copies and scrolling build their requests themselves.
 * Colours come from the current port unless a request has its own.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/StackedCopy.h"

#include <algorithm>
#include <vector>

// CopyBits and its relatives: the current port's bits bottleneck, masks, scrolling.

namespace {

// Whether bits are the current port's pixels, so that its clip, visible region and bottleneck apply.
bool IsPortBits(GrafPtr port, const BitMap* bits)
{
    const BitMap* portBits = GetPortBitMapForCopyBits(port);
    if (bits == portBits)
        return true;
    // Two different records may describe the same pixels: an equal address for row 0 and an equal
    // top left corner count as the port.
    toolbox::PixelAccess a(bits);
    toolbox::PixelAccess b(portBits);
    return a.IsValid() && b.IsValid() && a.RowAddress(0) == b.RowAddress(0) && a.Bounds().top == b.Bounds().top
        && a.Bounds().left == b.Bounds().left;
}

void Report(OSErr err)
{
    toolbox::SetQDError(err);
}

// A copy in the current port's colours, clipped by clipPort's clip and visible regions (null: none).
toolbox::CopyRequest Request(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
    short mode, RgnHandle maskRgn, GrafPtr clipPort)
{
    toolbox::CopyRequest request;
    request.src = srcBits;
    request.dst = dstBits;
    request.srcRect = *srcRect;
    request.dstRect = *dstRect;
    request.mode = mode;
    request.maskRgn = maskRgn;
    request.colorPort = toolbox::CurrentPort();
    request.clipPort = clipPort;
    return request;
}

} // namespace

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn)
{
    if (!srcBits || !srcRect || !dstRect) {
        Report(paramErr);
        return;
    }
    GrafPtr port = toolbox::CurrentPort();
    if (toolbox::PictureRecorder* recorder = toolbox::RecordingPicture(port)) {
        toolbox::RecordBits(recorder, srcBits, *srcRect, *dstRect, mode, maskRgn);
        // A negative pnVis means the pen is hidden, so the copy goes into the picture without
        // being drawn.
        if (port->pnVis < 0)
            return;
    }
    Report(toolbox::PixelCopier::Copy(
        Request(srcBits, GetPortBitMapForCopyBits(port), srcRect, dstRect, mode, maskRgn, port)));
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
    RgnHandle maskRgn)
{
    if (!srcBits || !dstBits || !srcRect || !dstRect) {
        Report(paramErr);
        return;
    }
    GrafPtr port = toolbox::CurrentPort();
    if (IsPortBits(port, dstBits)) {
        // The procedure is given no destination: it draws into the current port, which is why
        // other bits cannot take this route.
        QDBitsUPP bitsProc = port->grafProcs && port->grafProcs->bitsProc ? port->grafProcs->bitsProc : StdBits;
        bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    Report(toolbox::PixelCopier::Copy(Request(srcBits, dstBits, srcRect, dstRect, mode, maskRgn, nullptr)));
}

bool toolbox::PortTakesStackedCopies()
{
    GrafPtr port = CurrentPort();
    // An installed bitsProc or an open picture has to see the copies one by one, which a stack
    // drawn in one go would prevent.
    bool ownBits = port->grafProcs && port->grafProcs->bitsProc && port->grafProcs->bitsProc != StdBits;
    return !ownBits && !RecordingPicture(port);
}

// False means that nothing was drawn or reported and the layers are still to be copied; true means
// the call was dealt with, even if it reported an error.
bool toolbox::CopyStackToPort(const StackedBits* sources, int count, const Rect& srcRect, const Rect& dstRect)
{
    if (!PortTakesStackedCopies())
        return false;
    GrafPtr port = CurrentPort();
    const BitMap* dstBits = GetPortBitMapForCopyBits(port);
    std::vector<CopyRequest> requests;
    // Sized before the loop because the requests keep pointers to its elements; growing it later
    // would move them and leave the pointers dangling.
    std::vector<CopyColors> colors(size_t(std::max(count, 0)));
    for (int n = 0; n < count; ++n) {
        const StackedBits& source = sources[n];
        colors[size_t(n)] = { source.fore, source.back, source.op, port->rgbHiliteColor };
        // Nothing has been drawn yet, so a null source cancels the whole stack and not just its
        // own layer.
        if (!source.bits) {
            Report(paramErr);
            return true;
        }
        requests.push_back(Request(source.bits, dstBits, &srcRect, &dstRect, source.mode, nullptr, port));
        requests.back().colors = &colors[size_t(n)];
    }
    Report(PixelCopier::CopyStack(requests));
    return true;
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
    const Rect* maskRect, const Rect* dstRect)
{
    CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
    const Rect* maskRect, const Rect* dstRect, short mode, RgnHandle maskRgn)
{
    if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) {
        Report(paramErr);
        return;
    }
    GrafPtr port = toolbox::CurrentPort();
    // The port's clip and visible region apply when the destination is the port's own pixels.
    // Neither bitsProc nor picture recording is consulted for masked copies.
    toolbox::CopyRequest request
        = Request(srcBits, dstBits, srcRect, dstRect, mode, maskRgn, IsPortBits(port, dstBits) ? port : nullptr);
    request.mask = maskBits;
    request.maskRect = *maskRect;
    Report(toolbox::PixelCopier::Copy(request));
}

void ScrollRect(const Rect* r, short dh, short dv, RgnHandle updateRgn)
{
    // Emptied first, so that a null or empty r gives the caller an empty update region.
    if (updateRgn)
        SetEmptyRgn(updateRgn);
    if (!r || r->right <= r->left || r->bottom <= r->top)
        return;
    GrafPtr port = toolbox::CurrentPort();
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    toolbox::OwnedRegion area;
    toolbox::OwnedRegion moved;
    if (!area || !moved) {
        Report(memFullErr);
        return;
    }
    // area is the part of r that may be drawn on, moved the part of it that receives scrolled
    // pixels. With a fully visible r from 0 to 100 and dh = 10, moved covers columns 10 to 100 and
    // columns 0 to 10 are uncovered.
    RectRgn(area.get(), r);
    SectRgn(area.get(), port->visRgn, area.get());
    SectRgn(area.get(), port->clipRgn, area.get());
    CopyRgn(area.get(), moved.get());
    OffsetRgn(moved.get(), dh, dv);
    SectRgn(moved.get(), area.get(), moved.get());
    Rect to = { SInt16(r->top + dv), SInt16(r->left + dh), SInt16(r->bottom + dv), SInt16(r->right + dh) };
    // No clip port is needed: moved already lies within the clip and visible regions.
    toolbox::CopyRequest request = Request(bits, bits, r, &to, srcCopy, moved.get(), nullptr);
    OSErr err = toolbox::PixelCopier::Copy(request);
    // What remains of area is the uncovered part. It is filled with the background pixel value and
    // handed back as the update region, the latter even when the copy failed.
    DiffRgn(area.get(), moved.get(), area.get());
    if (err == noErr)
        err = toolbox::PixelCopier::Fill(bits, area.get(), UInt32(port->bkColor), nullptr);
    if (updateRgn)
        CopyRgn(area.get(), updateRgn);
    Report(err);
}
