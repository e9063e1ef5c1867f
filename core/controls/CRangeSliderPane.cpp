/*
 * Draws and tracks a slider made of colour icons, either with one thumb holding a value or with a
 * centre thumb stretched between a minimum and a maximum thumb. Both modes share minValue and
 * maxValue: with one thumb they are the value and the value plus a fixed width. Orientation, pane
 * size and icons must be set before SetupInternals, which derives the limits that the setters and
 * dragging clamp to. DoClick runs the whole drag, turning mouse movement into values through
 * DragTo, redrawing, and broadcasting the packed ends.
 */
#include "controls/CRangeSliderPane.h"

#include "foundation/CStream.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Resources.h"
#include "views/CPaneBuffer.h"
#include "views/RedrawPane.h"

#include <algorithm>

namespace {

// kTracking goes out on each change during a drag, kTracked once after it if the values ended up
// different. Both carry a pointer to a long packed by PackedEnds.
constexpr long kTracking = 'RNGt';
constexpr long kTracked = 'RNG0';
// Space between the bar's leading edge and a thumb at position 0, and the rest of the track's margins.
constexpr short kThumbInset = 4;
// The 4 before the first thumb plus 2 left over after the last one at its highest position.
constexpr short kTrackMargins = 6;

short TemplateField(const char* viewTemplate, int offset)
{
    return toolbox::LoadSignedBE16(viewTemplate + offset);
}

// Works in long so that sums beyond the range of a short are limited before they are narrowed. If
// high is below low, the answer is low.
short Clamp(long v, long low, long high)
{
    return short(std::max(low, std::min(v, high)));
}

void DisposeIcon(CIconHandle& icon)
{
    if (icon)
        DisposeCIcon(icon);
    // Nulling the slot keeps a later failed load or the destructor from disposing of the same icon
    // twice.
    icon = nullptr;
}

// Loads 'cicn' id into icon (null on failure, which is raised).
void LoadIcon(CIconHandle& icon, short id)
{
    icon = GetCIcon(id);
    if (!icon) {
        // ResError can report no error although no icon came back; resNotFound then stands in, so
        // that the failure carries a real code.
        OSErr err = ResError();
        Failure(err != noErr ? long(err) : long(resNotFound), 0);
    }
}

} // namespace

TCL_DEFINE_CLASS_INFO(CRangeSliderPane)

CRangeSliderPane::CRangeSliderPane()
    : isVertical(false)
    , hasRangeThumbs(false)
    , trackLength(0)
    , barMiddle(nullptr)
    , barStart(nullptr)
    , barEnd(nullptr)
    , centerThumb(nullptr)
    , minThumb(nullptr)
    , maxThumb(nullptr)
    , value(0)
    , minValue(0)
    , maxValue(0)
    , valueRange(0)
    , trackingThumb(kNoThumb)
{
}

CRangeSliderPane::CRangeSliderPane(
    CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CRangeSliderPane()
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
}

CRangeSliderPane::~CRangeSliderPane()
{
    // The pane owns all six icons. GetCIcon makes a new copy on each call, so two slots loaded
    // from the same id are still disposed of separately.
    for (CIconHandle* icon : { &barMiddle, &barStart, &barEnd, &centerThumb, &minThumb, &maxThumb })
        DisposeIcon(*icon);
}

void CRangeSliderPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // Orientation and mode are read first because the steps below depend on them: the mode decides
    // whether the range thumbs are loaded, and SetupInternals measures icons along the
    // orientation.
    SetIsVertical(TemplateField(viewTemplate, 22) != 0);
    SetHasRangeThumbs(TemplateField(viewTemplate, 24) != 0);
    // The template holds start, end and middle in that order, from offset 26, while
    // SetBarResources takes the middle first.
    SetBarResources(TemplateField(viewTemplate, 30), TemplateField(viewTemplate, 26), TemplateField(viewTemplate, 28));
    SetCenterThumbResources(TemplateField(viewTemplate, 32));
    if (hasRangeThumbs) {
        SetMinThumbResources(TemplateField(viewTemplate, 36));
        SetMaxThumbResources(TemplateField(viewTemplate, 40));
    }
    SetupInternals();
}

// ---- Set-up --------------------------------------------------------------------------------------------------

void CRangeSliderPane::SetIsVertical(Boolean vertical)
{
    isVertical = vertical;
}

void CRangeSliderPane::SetHasRangeThumbs(Boolean rangeThumbs)
{
    hasRangeThumbs = rangeThumbs;
}

void CRangeSliderPane::SetBarResources(short middle, short start, short end)
{
    // All three slots are emptied before any load, so a failure part way leaves null in the slots
    // not yet filled.
    DisposeIcon(barMiddle);
    DisposeIcon(barStart);
    DisposeIcon(barEnd);
    LoadIcon(barMiddle, middle);
    LoadIcon(barStart, start);
    LoadIcon(barEnd, end);
}

void CRangeSliderPane::SetCenterThumbResources(short id)
{
    DisposeIcon(centerThumb);
    LoadIcon(centerThumb, id);
}

void CRangeSliderPane::SetMinThumbResources(short id)
{
    DisposeIcon(minThumb);
    LoadIcon(minThumb, id);
}

void CRangeSliderPane::SetMaxThumbResources(short id)
{
    DisposeIcon(maxThumb);
    LoadIcon(maxThumb, id);
}

void CRangeSliderPane::SetupInternals()
{
    // Call this again after changing the size, orientation or icons; it also resets the values.
    // Example with range thumbs 10 long in a pane 200 long: trackLength is 198 and valueRange 198
    // - 10 - 10 - 6 = 172. At 172 the maximum thumb covers 186 to 196, 2 short of the track's end.
    trackLength = short((isVertical ? height : width) - 2);
    minValue = 0;
    // With a single thumb, maxValue - minValue is the thumb's length from here on, and SetValue
    // and DragTo preserve it.
    maxValue = hasRangeThumbs ? short(0) : IconLength(centerThumb);
    value = 0;
    valueRange = short(trackLength - IconLength(minThumb) - IconLength(maxThumb) - kTrackMargins);
}

// ---- Values --------------------------------------------------------------------------------------------------

short CRangeSliderPane::GetMinValue()
{
    return minValue;
}

short CRangeSliderPane::GetMaxValue()
{
    return maxValue;
}

short CRangeSliderPane::GetValue()
{
    return value;
}

void CRangeSliderPane::SetMinValue(short v, Boolean)
{
    if (!hasRangeThumbs)
        return;
    // The other end is the limit, so a minimum cannot push the maximum along here as it does in a
    // drag.
    minValue = Clamp(v, 0, maxValue);
    Refresh();
}

void CRangeSliderPane::SetMaxValue(short v, Boolean)
{
    if (!hasRangeThumbs)
        return;
    maxValue = Clamp(v, minValue, valueRange);
    Refresh();
}

// Moves both ends in one step. Going from 10..20 to 50..80 with SetMinValue first would stop the
// minimum at 20, the old maximum.
void CRangeSliderPane::SetMinMaxValue(short minimum, short maximum)
{
    if (!hasRangeThumbs)
        return;
    minValue = std::max<short>(minimum, 0);
    maxValue = std::min<short>(std::max(minValue, maximum), valueRange);
    Refresh();
}

void CRangeSliderPane::SetValue(short v, Boolean)
{
    if (hasRangeThumbs)
        return;
    short w = short(maxValue - minValue);
    // The thumb's length is taken off the range so that its far end stays on the track. With
    // valueRange 192 and a thumb 20 long, SetValue(500) gives value and minValue 172 and maxValue
    // 192.
    value = Clamp(v, 0, valueRange - w);
    minValue = value;
    maxValue = short(value + w);
    Refresh();
}

// ---- Geometry ------------------------------------------------------------------------------------------------

short CRangeSliderPane::IconLength(CIconHandle icon) const
{
    if (!icon)
        return 0;
    const Rect& b = (**icon).iconPMap.bounds;
    return short(isVertical ? b.bottom - b.top : b.right - b.left);
}

// Places an icon from start along the track, stretched to length, and centred across it at its
// natural size: an icon 16 high in a pane 20 high starts 2 down. The icon must not be null.
Rect CRangeSliderPane::IconRect(CIconHandle icon, short start, short length) const
{
    const Rect& b = (**icon).iconPMap.bounds;
    short across = short(isVertical ? b.right - b.left : b.bottom - b.top);
    short paneAcross = isVertical ? width : height;
    short lead = short((paneAcross - across) / 2);
    LongRect r;
    if (isVertical)
        r = LongRect { frame.top + start, frame.left + lead, frame.top + start + length, frame.left + lead + across };
    else
        r = LongRect { frame.top + lead, frame.left + start, frame.top + lead + across, frame.left + start + length };
    Rect qd;
    const_cast<CRangeSliderPane*>(this)->FrameToQDR(&r, &qd);
    return qd;
}

CIconHandle CRangeSliderPane::ThumbIcon(tSliderThumb thumb) const
{
    switch (thumb) {
    case kCenterThumb:
        return centerThumb;
    case kMinThumb:
        return hasRangeThumbs ? minThumb : nullptr;
    case kMaxThumb:
        return hasRangeThumbs ? maxThumb : nullptr;
    default:
        return nullptr;
    }
}

Rect CRangeSliderPane::ThumbRect(tSliderThumb thumb) const
{
    CIconHandle icon = ThumbIcon(thumb);
    if (!icon)
        return Rect { 0, 0, 0, 0 };
    // The minimum thumb's length shifts the other two, so the thumbs lie end to end. With thumbs
    // 10 long and values 30..80, the minimum covers 34 to 44, the centre 44 to 94 and the maximum
    // 94 to 104. In single-thumb mode without a minimum icon the shift is 0.
    short minLength = IconLength(minThumb);
    switch (thumb) {
    case kCenterThumb:
        if (hasRangeThumbs)
            return IconRect(icon, short(minValue + kThumbInset + minLength), short(maxValue - minValue));
        return IconRect(icon, short(value + kThumbInset + minLength), IconLength(icon));
    case kMinThumb:
        return IconRect(icon, short(minValue + kThumbInset), IconLength(icon));
    default:
        return IconRect(icon, short(maxValue + kThumbInset + minLength), IconLength(icon));
    }
}

Boolean CRangeSliderPane::PointInThumb(Point point, tSliderThumb thumb, Boolean fullWidth)
{
    if (!ThumbIcon(thumb))
        return false;
    Rect r = ThumbRect(thumb);
    // Stretches the target across the whole pane, while its extent along the track stays that of
    // the thumb.
    if (fullWidth) {
        LongRect whole = frame;
        Rect pane;
        FrameToQDR(&whole, &pane);
        if (isVertical) {
            r.left = pane.left;
            r.right = pane.right;
        } else {
            r.top = pane.top;
            r.bottom = pane.bottom;
        }
    }
    return PtInRect(point, &r);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CRangeSliderPane::RedrawThumbs()
{
    RedrawPane(this);
}

void CRangeSliderPane::PlotIcon(CIconHandle icon, const Rect& r, IconTransformType transform) const
{
    if (icon)
        PlotCIconHandle(&r, kAlignNone, transform, icon);
}

IconTransformType CRangeSliderPane::IconTransform()
{
    IconTransformType transform = IsActive() ? kTransformNone : kTransformDisabled;
    // DrawBackground and Draw both use this transform, so dragging the centre thumb highlights the
    // bar and every thumb, and dragging an end thumb highlights nothing.
    if (trackingThumb == kCenterThumb)
        transform |= kTransformSelected;
    return transform;
}

void CRangeSliderPane::DrawBackground()
{
    IconTransformType transform = IconTransform();
    short startLength = IconLength(barStart);
    short endLength = IconLength(barEnd);
    if (barStart)
        PlotIcon(barStart, IconRect(barStart, 0, startLength), transform);
    // The middle piece is stretched over whatever the two end pieces leave free.
    if (barMiddle)
        PlotIcon(barMiddle, IconRect(barMiddle, startLength, short(trackLength - endLength - startLength)), transform);
    if (barEnd)
        PlotIcon(barEnd, IconRect(barEnd, short(trackLength - endLength), endLength), transform);
}

void CRangeSliderPane::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    DrawBackground();
    IconTransformType transform = IconTransform();
    for (tSliderThumb thumb : { kCenterThumb, kMinThumb, kMaxThumb })
        PlotIcon(ThumbIcon(thumb), ThumbRect(thumb), transform);
}

// ---- Dragging ------------------------------------------------------------------------------------------------

Boolean CRangeSliderPane::DragTo(tSliderThumb thumb, short d, short value0, short min0, short max0)
{
    short newValue = value, newMin = minValue, newMax = maxValue;
    short w = short(max0 - min0);
    switch (thumb) {
    case kCenterThumb:
        if (hasRangeThumbs) {
            // Both ends stop together, which keeps the width. From 30..80 with valueRange 172, d =
            // 120 gives 122..172 and d = -60 gives 0..50.
            newMin = Clamp(std::min(min0 + d, valueRange - w), 0, valueRange);
            newMax = Clamp(std::max<long>(max0 + d, w), 0, valueRange);
        } else {
            newValue = Clamp(value0 + d, 0, valueRange - w);
            newMin = newValue;
            newMax = short(newValue + w);
        }
        break;
    case kMinThumb:
        newMin = Clamp(min0 + d, 0, valueRange);
        // The minimum pushes the maximum ahead of it. This compares with the current maximum, not
        // the starting one, so a pushed end stays put: from 30..80, dragging the minimum to 100
        // gives 100..100, and back to 60 gives 60..100.
        newMax = std::max(maxValue, newMin);
        break;
    default:
        newMax = Clamp(max0 + d, 0, valueRange);
        newMin = std::min(minValue, newMax);
        break;
    }
    Boolean changed = newValue != value || newMin != minValue || newMax != maxValue;
    value = newValue;
    minValue = newMin;
    maxValue = newMax;
    return changed;
}

// The high 16 bits hold the maximum and the low 16 the minimum, so 30..80 packs to 80 * 65536 + 30
// = 5242910. With single, both halves hold value.
long CRangeSliderPane::PackedEnds(bool single) const
{
    if (single)
        return long(value) * 65536 + value;
    return long(maxValue) * 65536 + minValue;
}

void CRangeSliderPane::DoClick(Point hitPt, short, long)
{
    if (!IsActive())
        return;
    tSliderThumb thumb = kNoThumb;
    // The first thumb hit wins, and a click on the bare bar does nothing. In single-thumb mode
    // ThumbIcon answers null for the end thumbs, so only the centre can be hit.
    for (tSliderThumb candidate : { kCenterThumb, kMinThumb, kMaxThumb }) {
        if (PointInThumb(hitPt, candidate, false)) {
            thumb = candidate;
            break;
        }
    }
    if (thumb == kNoThumb)
        return;
    const short value0 = value, min0 = minValue, max0 = maxValue;
    DoTrackAction(kTrackStart, thumb);
    trackingThumb = thumb;
    RedrawThumbs();
    while (WaitMouseUp()) {
        // GetMouse answers in the current port's coordinates, and other threads may have run
        // during the Yield below, so the pane is prepared again on each pass.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (DragTo(thumb, short(AlongTrack(mouse) - AlongTrack(hitPt)), value0, min0, max0)) {
            RedrawThumbs();
            DoTrackAction(kTrackMoved, thumb);
            // Packs minimum and maximum in single-thumb mode too, unlike the final message, which
            // then holds value twice; the low half is value in both. The long is a local, so a
            // receiver must copy it rather than keep the pointer.
            long ends = PackedEnds(false);
            BroadcastChange(kTracking, &ends);
        }
        CThread::Yield(0);
    }
    trackingThumb = kNoThumb;
    RedrawThumbs();
    DoTrackAction(kTrackEnd, thumb);
    // Compared with the starting values, so a thumb dragged away and back to where it began sends
    // no final message.
    if (value != value0 || minValue != min0 || maxValue != max0) {
        long ends = PackedEnds(!hasRangeThumbs);
        BroadcastChange(kTracked, &ends);
    }
}

// A hook that does nothing here. It is called with kTrackStart before the thumb is highlighted,
// with kTrackMoved after each change has been redrawn, and with kTrackEnd before the final
// broadcast.
void CRangeSliderPane::DoTrackAction(tTrackPhase, tSliderThumb)
{
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CRangeSliderPane::PutTo(CStream& stream)
{
    CPane::PutTo(stream);
    // The icons are not written; only the settings and values are, in the order GetFrom reads
    // them.
    stream << isVertical << hasRangeThumbs << trackLength << value << minValue << maxValue << valueRange;
}

void CRangeSliderPane::GetFrom(CStream& stream)
{
    CPane::GetFrom(stream);
    // The limits come back as stored, without SetupInternals, which would reset the values just
    // read.
    stream >> isVertical >> hasRangeThumbs >> trackLength >> value >> minValue >> maxValue >> valueRange;
}
