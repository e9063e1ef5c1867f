/*
 * Draws areas over the image and can join their regions into the image's selection. Drawing maps
 * an area's bounds, builds the box from the result and places the number tag against that box. The
 * selection is made in a separate pass: StartSetup opens an empty region, Setup1Measure adds one
 * area's region at a time, and EndSetup hands over the union. The later two steps do nothing
 * unless StartSetup opened a region, which depends on the style or on MakeSelectionNow overruling
 * it.
 */
#include "CROIMeasureOverlay.h"

#include "CROIMeasure.h"

#include "documents/CLayerPanorama.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CImageSelection.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"

#include <cstdio>

namespace {

constexpr short kSmallestBox = 12;
constexpr short kTagHeight = 9;
constexpr short kCentreBefore = 4, kCentreAfter = 5;

// Grows a short span equally at both ends, so an odd shortfall loses a pixel: 10 to 15 has size 5,
// half is 3, and the result 7 to 18 is 11 wide.
void Widen(short& low, short& high)
{
    const short size = short(high - low);
    if (size >= kSmallestBox)
        return;
    const short half = short((kSmallestBox - size) / 2);
    low = short(low - half);
    high = short(high + half);
}

} // namespace

CROIMeasureOverlay::~CROIMeasureOverlay() = default;

Rect CROIMeasureOverlay::BoxAround(Rect bounds, const Rect& frame)
{
    // Clipping comes last, so a box at the frame's edge may end up below the smallest size, and
    // one wholly outside the frame comes back empty.
    InsetRect(&bounds, -1, -1);
    Widen(bounds.left, bounds.right);
    Widen(bounds.top, bounds.bottom);
    Rect box;
    SectRect(&bounds, &frame, &box);
    return box;
}

Rect CROIMeasureOverlay::TagRect(const Rect& box, short width, short position, const Rect& frame)
{
    Rect tag;
    switch (position) {
    case kTagTopLeft:
        tag = { box.top, short(box.left - width), short(box.top + kTagHeight), box.left };
        break;
    case kTagTopRight:
        tag = { box.top, box.right, short(box.top + kTagHeight), short(box.right + width) };
        break;
    case kTagBottomLeft:
        tag = { short(box.bottom - kTagHeight), short(box.left - width), box.bottom, box.left };
        break;
    case kTagBottomRight:
        tag = { short(box.bottom - kTagHeight), box.right, box.bottom, short(box.right + width) };
        break;
    default: {
        const short left = short((box.left + box.right - width) / 2);
        const short top = short((box.top + box.bottom - kTagHeight) / 2);
        tag = { top, left, short(top + kTagHeight), short(left + width) };
        break;
    }
    }
    // The tag moves by its whole width, not just by the overhang. With a box ending at 290, a
    // width of 20 and a frame ending at 300, the tag at 290 to 310 goes to 270 to 290, inside the
    // box's right edge.
    if (tag.right > frame.right)
        OffsetRect(&tag, short(-width), 0);
    else if (tag.left < frame.left)
        OffsetRect(&tag, width, 0);
    // The same step vertically, by the tag's height, and independent of the sideways move.
    if (tag.bottom > frame.bottom)
        OffsetRect(&tag, 0, -kTagHeight);
    else if (tag.top < frame.top)
        OffsetRect(&tag, 0, kTagHeight);
    return tag;
}

void CROIMeasureOverlay::Draw1Measure(CMeasure* measure, const Rect* area)
{
    auto* roi = MeasureAs<CROIMeasure>(measure);
    if (!roi)
        Failure(memFullErr, 0);
    const AreaMeasureRecord& record = roi->GetAreaRec();
    const TMeasureDocOptions options = Options();
    const Rect frame = ImageFrame();
    // The record's bounds serve only when there is no region; otherwise the region's own bounds
    // replace them.
    Rect bounds = record.bounds;
    if (record.region)
        GetRegionBounds(record.region, &bounds);
    Map(&bounds);
    const Rect box = BoxAround(bounds, frame);
    Rect common;
    // An empty box meets nothing, so an area outside the frame is skipped here too.
    if (!SectRect(&box, area, &common))
        return;
    SetupColours(false);
    if (!(options.areaStyle & kNoBox))
        FrameRect(&box);
    if ((options.areaStyle & kDrawOutline) && record.region) {
        CRegion shape(record.region);
        Map(shape);
        // The outline is the shape grown by one pixel less the shape itself, a ring just outside
        // the area. Mapping comes first, so the ring stays one pixel wide whatever the zoom.
        CRegion outline(shape);
        InsetRgn(outline, -1, -1);
        DiffRgn(outline, shape, outline);
        PenMode(patCopy);
        PaintRgn(outline);
    }
    if (roi->GetFlags() & kCentreOfGravityValid) {
        const Point c = roi->GetCentreOfGravity();
        // Nine units each way with the centre in the middle: h 100 gives 96 to 105. The circle is
        // mapped afterwards, so it grows and shrinks with the image.
        Rect circle = { short(c.v - kCentreBefore), short(c.h - kCentreBefore), short(c.v + kCentreAfter),
            short(c.h + kCentreAfter) };
        Map(&circle);
        FrameOval(&circle);
        // The cross is worked out from the mapped circle. The pen hangs right of and below its
        // point, hence the 1 taken off at the far ends to stay within the circle's rectangle.
        const short middleV = short((circle.top + circle.bottom) / 2);
        const short middleH = short((circle.left + circle.right) / 2);
        MoveTo(circle.left, middleV);
        LineTo(short(circle.right - 1), middleV);
        MoveTo(middleH, circle.top);
        LineTo(middleH, short(circle.bottom - 1));
    }
    DrawTag(roi, box, options, frame);
}

void CROIMeasureOverlay::DrawTag(CROIMeasure* roi, const Rect& box, const TMeasureDocOptions& options, const Rect& frame)
{
    const UInt32 number = (options.areaStyle & kTagShowsNumber) ? roi->GetNumber() : roi->GetCreationNumber();
    if (number == kNoMeasureNumber || options.areaTagPosition == kNoTag)
        return;
    // A 32-bit number has at most 10 digits, so 16 bytes hold it with its end mark.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(number));
    Str255 text;
    text[0] = UInt8(length);
    std::copy(digits, digits + length, text + 1);
    // The text settings must be in force before StringWidth, or the tag would be sized for another
    // font. The 2 extra pixels leave one on each side of the digits.
    SetupText(srcOr);
    const Rect tag = TagRect(box, short(StringWidth(text) + 2), options.areaTagPosition, frame);
    // The colours come before the erase, which fills with the background colour.
    SetupColours(true);
    EraseRect(&tag);
    MoveTo(short(tag.left + 1), short(tag.bottom - 1));
    DrawString(text);
}

CImageSelection* CROIMeasureOverlay::Selection() const
{
    return Panorama() ? Panorama()->GetSelection() : nullptr;
}

Boolean CROIMeasureOverlay::IsAnimated() const
{
    return shown && (Options().areaStyle & kMakeSelection);
}

void CROIMeasureOverlay::Animate()
{
    CImageSelection* selection = Selection();
    if (!selection || !IsAnimated())
        return;
    selection->ShowAnts();
    selection->Ants(false);
}

void CROIMeasureOverlay::Hide()
{
    CMeasureOverlay::Hide();
    if (CImageSelection* selection = Selection())
        selection->HideAnts();
}

void CROIMeasureOverlay::StartSetup()
{
    // Drops whatever an earlier setup left behind if it never reached EndSetup.
    collecting.reset();
    if (forced || (Options().areaStyle & kMakeSelection))
        collecting = std::make_unique<CRegion>();
}

void CROIMeasureOverlay::Setup1Measure(CMeasure* measure)
{
    auto* roi = MeasureAs<CROIMeasure>(measure);
    if (collecting && roi && roi->GetAreaRec().region)
        UnionRgn(*collecting, roi->GetAreaRec().region, *collecting);
}

void CROIMeasureOverlay::EndSetup()
{
    if (!collecting)
        return;
    // Taking the region into a local leaves the member empty on every way out, a failure included.
    const std::unique_ptr<CRegion> owned = std::move(collecting);
    CImageSelection* selection = Selection();
    if (!selection)
        Failure(memFullErr, 0);
    // With nothing collected the selection is not replaced; a setup asked for by the style still
    // hides its moving outline.
    if (owned->Empty()) {
        if (!forced)
            selection->HideAnts();
        return;
    }
    selection->ApplyNewImageTask(*owned, kSelectReplace, kRectSelectTool);
}

void CROIMeasureOverlay::MakeSelectionNow()
{
    forced = true;
    // The guard clears the flag even if the setup fails; left set, it would make later setups
    // replace the selection against the style.
    ScopeGuard reset([this] { forced = false; });
    SetupSelected(false);
}
