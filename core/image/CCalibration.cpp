/*
 * Converts between image pixels and calibrated units, packs the calibration into a block and reads
 * it back, and turns clicks and drags into measurements. The conversions share one set of values,
 * whose scales and origin count only while its calibrated flag is set. A measuring tool maps the
 * click into the image, drops or extends the earlier measurement, redraws what changed and
 * broadcasts a record. The overlay maker has to be installed before a calibration is constructed,
 * and the dialog runner before the calibration dialog is asked for.
 */
#include "image/CCalibration.h"

#include "controls/CToolboxDialogDirector.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "image/COverlay.h"
#include "image/CentreOfGravitySums.h"
#include "image/MeasureRecords.h"
#include "image/RegionSpans.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum { kMaxOtherUnitNameLength = 31 };
// Room around a measured line for its length label, in view pixels.
enum { kLabelMarginH = 150, kLabelMarginV = 23 };
// Margin of the scratch image a free-line segment is drawn into.
enum { kSegmentMargin = 10 };

// Offsets in the calibration block.
enum {
    // The unit takes two bytes, the origin and scales four each as singles, the flags one each.
    // The name's length byte at 27 and up to 31 characters end at 58, inside the 60-byte block.
    kBlockUnits = 4,
    kBlockSquarePixels = 8,
    kBlockOriginX = 10,
    kBlockOriginY = 14,
    kBlockScaleX = 18,
    kBlockScaleY = 22,
    kBlockYAxisUp = 26,
    kBlockUnitName = 27
};

const unsigned char kUnknownUnitName[] = { 7, 'u', 'n', 'k', 'n', 'o', 'w', 'n' };

// A view point in image coordinates, through the view's own mapping so that its zoom is followed, kept within the
// frame's sides, right and bottom included, so that a point pinned there still lies outside it.
void MapPointToImage(const CImageView* view, Point* p)
{
    view->MapPointToImage(p, false);
    Rect frame;
    view->GetImageSrcFrame(&frame);
    p->h = std::clamp(p->h, frame.left, frame.right);
    p->v = std::clamp(p->v, frame.top, frame.bottom);
}

bool IsUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

void CopyClampedName(ConstStr255Param source, unsigned char* destination)
{
    // The first byte of a Pascal string is its length: a name of 40 characters is kept as length
    // 31 and its first 31 characters, so the destination needs 32 bytes.
    UInt8 length = std::min<UInt8>(source[0], kMaxOtherUnitNameLength);
    destination[0] = length;
    std::memcpy(destination + 1, source + 1, length);
}

void PutSingle(UInt8* at, double value)
{
    toolbox::StoreBE32(at, std::bit_cast<UInt32>(float(value)));
}

double ReadSingle(toolbox::BigEndianReader& reader)
{
    return std::bit_cast<float>(reader.Long());
}

CRect Grown(Rect r, int dh, int dv)
{
    CRect grown(r);
    grown.Delta(-dh, -dv, dh, dv);
    return grown;
}

// A rectangle one pixel larger on every side than the line from a to b.
CRect LineBounds(Point a, Point b)
{
    return Grown(CRect(a, b), 1, 1);
}

// A field's text read as a whole number the way the toolbox reads one: unchecked, whatever it gives.
SInt32 WholeNumberIn(const CToolboxDialogDirector& dialog, short item)
{
    Str255 text;
    dialog.GetTextItemText(item).GetPStr(text);
    long value = 0;
    StringToNum(text, &value);
    return SInt32(value);
}

} // namespace

namespace {

CCalibration::OverlayMaker sOverlayMaker = nullptr;
CCalibration::DialogRunner sDialogRunner = nullptr;

} // namespace

void CCalibration::SetOverlayMaker(OverlayMaker maker)
{
    sOverlayMaker = maker;
}

void CCalibration::SetDialogRunner(DialogRunner runner)
{
    sDialogRunner = runner;
}

CCalibration::CCalibration(CImageView* view)
    : itsView(view)
{
    MakeMeasureParts();
}

CCalibration::CCalibration(CImageView* view, const CCalibration& other)
    : CCollaborator()
    , itsView(view)
    , stored(other.stored)
    , counterStart(other.counterStart)
    , counterStep(other.counterStep)
{
    MakeMeasureParts();
}

void CCalibration::MakeMeasureParts()
{
    QX_ASSERT(itsView && sOverlayMaker);
    // The list has an owner until the overlay exists, so that a failing maker does not leak it.
    // The maker therefore runs while marks is still null and must not ask for them.
    auto newMarks = std::make_unique<CPtrArray<CPointCount>>(3);
    overlay = sOverlayMaker(itsView, this);
    overlay->Hide();
    marks = newMarks.release();
}

CCalibration::~CCalibration()
{
    // The overlay goes first, while the marks it can reach through this calibration still exist.
    delete overlay;
    marks->DisposeItems();
    delete marks;
}

Boolean CCalibration::HasSquarePixels() const
{
    return !stored.calibrated || stored.squarePixels;
}

void CCalibration::SetCalibration(double unitsPerPixelXIn, double unitsPerPixelYIn)
{
    stored.unitsPerPixelX = unitsPerPixelXIn;
    stored.unitsPerPixelY = unitsPerPixelYIn;
    stored.calibrated = true;
    // The scales and the flag are stored before anyone is told, so that a receiver asking back
    // gets the new calibration.
    BroadcastChange(kCalibrationChanged, this);
    itsView->ProviderChanged(this, kCalibrationChanged, nullptr);
}

void CCalibration::GetCalibration(double* x, double* y) const
{
    *x = stored.unitsPerPixelX;
    *y = stored.unitsPerPixelY;
}

// Tells nobody, so a new origin has to be set before SetCalibration if its notification is to
// cover both.
void CCalibration::SetOrigin(double x, double y)
{
    stored.originX = x;
    stored.originY = y;
}

void CCalibration::GetOrigin(double* x, double* y) const
{
    *x = stored.originX;
    *y = stored.originY;
}

void CCalibration::SetUncalibrated()
{
    stored.calibrated = false;
    BroadcastChange(kCalibrationRemoved, nullptr);
    itsView->ProviderChanged(this, kCalibrationRemoved, nullptr);
}

CCalibration::Values CCalibration::GetValues() const
{
    return stored;
}

void CCalibration::SetValues(const Values& values)
{
    stored = values;
    // All the values are already in place when the notification goes out. SetCalibration only
    // stores the same scales again; it is called for what it broadcasts.
    if (stored.calibrated)
        SetCalibration(stored.unitsPerPixelX, stored.unitsPerPixelY);
    else
        SetUncalibrated();
}

void CCalibration::DoCalDialog(double pixelsX, double pixelsY)
{
    QX_ASSERT(sDialogRunner);
    sDialogRunner(this, pixelsX, pixelsY);
}

Boolean CCalibration::DoPointCounterDialog()
{
    CDirectorOwner* owner = FindSupervisor<CDirectorOwner>(itsView);
    auto dialog = std::make_unique<CToolboxDialogDirector>(
        kPointCounterDialogID, owner ? owner : gApplication, nullptr, nullptr);
    dialog->SetTextItemText(kCounterStepItem, CBetterString(long(counterStep)));
    dialog->SetTextItemText(kCounterStartItem, CBetterString(long(counterStart)));
    if (dialog->DoModalDialog(kOKCommand) != kOKCommand)
        return false;
    // The running counter is not touched: a new step counts from the next click, a new start only
    // after the measures are cleared.
    counterStart = WholeNumberIn(*dialog, kCounterStartItem);
    counterStep = WholeNumberIn(*dialog, kCounterStepItem);
    return true;
}

void CCalibration::CalPoint(Point p, double* x, double* y) const
{
    if (!stored.calibrated) {
        *x = p.h;
        *y = p.v;
        return;
    }
    *x = p.h * stored.unitsPerPixelX + stored.originX;
    *y = p.v * stored.unitsPerPixelY + stored.originY;
    // The sign turns after the origin is added, so the origin is negated too: with scale 0.5 and
    // origin 10, row 4 gives 12, or -12 with the axis up.
    if (stored.yAxisUp)
        *y = -*y;
}

void CCalibration::LocatePixel(double x, double y, Point* p) const
{
    // Undoes the scale and origin of CalPoint: with scale 0.5 and origin 10, 12 gives pixel 4. A y
    // that CalPoint negated has to get its sign back before it comes here.
    if (stored.calibrated) {
        x = (x - stored.originX) / stored.unitsPerPixelX;
        y = (y - stored.originY) / stored.unitsPerPixelY;
    }
    p->h = short(std::trunc(x));
    p->v = short(std::trunc(y));
}

double CCalibration::ScaledLength(double dh, double dv) const
{
    if (!stored.calibrated)
        return std::hypot(dh, dv);
    // Each leg is scaled before the root is taken, because the two scales may differ: 3 by 4
    // pixels at 2 and 1 units per pixel measure about 7.21, not a multiple of 5.
    return std::hypot(dh * stored.unitsPerPixelX, dv * stored.unitsPerPixelY);
}

double CCalibration::GetLineLength(Point a, Point b) const
{
    return ScaledLength(b.h - a.h, b.v - a.v);
}

double CCalibration::GetArea(const Rect* r) const
{
    if (!stored.calibrated)
        return 0;
    return (r->right - r->left) * stored.unitsPerPixelX * ((r->bottom - r->top) * stored.unitsPerPixelY);
}

Handle CCalibration::GetCalTagBlock() const
{
    if (!stored.calibrated)
        return nullptr;
    // Cleared, so that the bytes no field covers, such as 6, 7 and 9, and the rest of a short name
    // are zero.
    Handle block = NewHandleClear(kCalTagBlockSize);
    if (!block)
        return nullptr;
    UInt8* bytes = reinterpret_cast<UInt8*>(*block);
    std::memcpy(bytes, "cpwp", 4);
    toolbox::StoreBE16(bytes + kBlockUnits, UInt16(stored.units));
    bytes[kBlockSquarePixels] = stored.squarePixels ? 1 : 0;
    PutSingle(bytes + kBlockOriginX, stored.originX);
    PutSingle(bytes + kBlockOriginY, stored.originY);
    PutSingle(bytes + kBlockScaleX, stored.unitsPerPixelX);
    PutSingle(bytes + kBlockScaleY, stored.unitsPerPixelY);
    bytes[kBlockYAxisUp] = stored.yAxisUp ? 1 : 0;
    CopyClampedName(stored.otherUnitName, bytes + kBlockUnitName);
    return block;
}

void CCalibration::SetCalTagBlock(Handle block)
{
    if (!block)
        return;
    if (GetHandleSize(block) < kCalTagBlockSize)
        Failure(paramErr, 0);
    // The fields are read in offset order, so the skips must step over exactly bytes 0 to 3, 6 to
    // 7 and 9 for the first scale to fall at 18.
    toolbox::BigEndianReader reader(*block, kCalTagBlockSize);
    reader.Skip(kBlockUnits);
    SInt16 newUnits = SInt16(reader.Word());
    reader.Skip(2);
    Boolean newSquare = reader.Byte() != 0;
    reader.Skip(1);
    double newOriginX = ReadSingle(reader);
    double newOriginY = ReadSingle(reader);
    double newScaleX = ReadSingle(reader);
    double newScaleY = ReadSingle(reader);
    Boolean newYAxisUp = reader.Byte() != 0;
    // Scales divide every calibrated position back into pixels: zero, negative, infinite and NaN are refused whole.
    if (!IsUsableScale(newScaleX) || !IsUsableScale(newScaleY))
        Failure(paramErr, 0);

    stored.units = newUnits;
    stored.squarePixels = newSquare;
    stored.yAxisUp = newYAxisUp;
    // The name's own length byte may claim up to 255; the clamp keeps the copy inside the block. A
    // zero length is replaced by the fallback name.
    const UInt8* name = reinterpret_cast<const UInt8*>(*block) + kBlockUnitName;
    CopyClampedName(name[0] ? name : kUnknownUnitName, stored.otherUnitName);
    // SetCalibration comes last because it notifies: by then the unit, flags, name and origin are
    // the new ones.
    SetOrigin(newOriginX, newOriginY);
    SetCalibration(newScaleX, newScaleY);
}

void CCalibration::GetOtherUnitName(Str255 name) const
{
    std::memcpy(name, stored.otherUnitName, stored.otherUnitName[0] + 1);
}

void CCalibration::SetOtherUnitName(ConstStr255Param name)
{
    CopyClampedName(name, stored.otherUnitName);
}

void CCalibration::GetUnitsString(Str255 name) const
{
    if (stored.units == kOtherUnit)
        GetOtherUnitName(name);
    else
        GetIndString(name, kUnitNamesListID, stored.units);
}

void CCalibration::ClearMeasures()
{
    marks->DisposeItems();
    path.SetEmpty();
    measureKind = kMeasureNothing;
    lineLength = 0;
    linePixels = 0;
    overlay->Hide();
    // One step below the start, because PointCounter adds the step before it numbers a mark: start
    // 10 and step 5 give 5 here and 10 on the first mark.
    counter = counterStart - counterStep;
    overlay->ForceUpdate();
}

Boolean CCalibration::MapClickIntoImage(Point* p) const
{
    MapPointToImage(itsView, p);
    Rect frame;
    itsView->GetImageSrcFrame(&frame);
    return CRect(frame).Contains(*p);
}

Point CCalibration::ReadMouse() const
{
    // GetMouse answers in the current port's coordinates, so the view is prepared before every
    // reading.
    itsView->Prepare(false);
    Point mouse;
    GetMouse(&mouse);
    MapPointToImage(itsView, &mouse);
    return mouse;
}

void CCalibration::PointCounter(Point click, short modifiers)
{
    if (modifiers & optionKey) {
        ClearMeasures();
        return;
    }
    Point p = click;
    if (MapClickIntoImage(&p)) {
        // Marks add up from click to click; only coming from a ruler, or from no measurement,
        // starts the count afresh.
        if (measureKind != kMeasurePoints) {
            ClearMeasures();
            measureKind = kMeasurePoints;
        }
        overlay->Show();
        counter += counterStep;
        auto mark = std::make_unique<CPointCount>(p, counter);
        marks->Add(mark.get());
        // Ownership is given up only once the list holds the mark, so a failing Add does not leak
        // it.
        mark.release();
        itsView->Refresh();
        if (CWindow* window = itsView->GetWindow())
            window->Update();
    }
    // Sent for a click outside the image as well, with the pinned point and the counter unchanged.
    // An option-click has already returned and sends nothing.
    PointMeasureRecord record = { p, SInt16(counter), 0 };
    BroadcastChange(kPointMeasured, &record);
}

void CCalibration::RedrawMeasureArea(Rect imageArea)
{
    // The margins are added after mapping because the label's room is in view pixels and must not
    // grow or shrink with the zoom.
    itsView->MapRectFromImage(&imageArea);
    Rect area = Grown(imageArea, kLabelMarginH, kLabelMarginV);
    itsView->RefreshRect(&area);
    if (CWindow* window = itsView->GetWindow())
        window->Update();
}

void CCalibration::RedrawPathArea()
{
    Rect bounds;
    path.GetBounds(&bounds);
    RedrawMeasureArea(Grown(bounds, 1, 1));
}

void CCalibration::BroadcastDrag(Point current, Boolean stillDragging)
{
    // Each move sends two messages from the view, the bare position and the drag record; the end
    // of the drag sends only the record, with its flag false.
    if (stillDragging)
        itsView->BroadcastChange(kMouseMoved, &current);
    MeasureDragRecord record = { lineStart, current, stillDragging };
    itsView->BroadcastChange(kMouseDragged, &record);
}

void CCalibration::BroadcastLine(SInt16 kind, RgnHandle lineRegion, UInt8 flags)
{
    LineMeasureRecord record = {};
    record.start = lineStart;
    record.end = lineEnd;
    record.kind = kind;
    record.length = float(lineLength);
    record.path = lineRegion;
    record.flags = flags;
    BroadcastChange(kLineMeasured, &record);
    // A click without a drag measures 0. The record goes out first, then the measure is cleared,
    // which hides the overlay the tool had shown.
    if (lineLength == 0)
        ClearMeasures();
}

void CCalibration::DragStraightLineMeasure(Point click, short)
{
    ClearMeasures();
    Point p = click;
    if (MapClickIntoImage(&p)) {
        measureKind = kMeasureStraightLine;
        overlay->Show();
        lineStart = lineEnd = p;
        Point mouse = p;
        while (StillDown()) {
            mouse = ReadMouse();
            if (mouse.h == lineEnd.h && mouse.v == lineEnd.v)
                continue;
            // The old line's bounds are taken before its end moves and joined with the new ones,
            // so that the redraw also wipes the old line.
            CRect changed = LineBounds(lineStart, lineEnd);
            lineEnd = mouse;
            double dh = lineEnd.h - lineStart.h;
            double dv = lineEnd.v - lineStart.v;
            linePixels = std::hypot(dh, dv);
            lineLength = ScaledLength(dh, dv);
            changed += LineBounds(lineStart, lineEnd);
            RedrawMeasureArea(changed);
            BroadcastDrag(mouse, true);
        }
        BroadcastDrag(mouse, false);
    }
    BroadcastLine(0, nullptr, kLineFlagAlwaysSet);
}

void CCalibration::AddToPath(Point from, Point to)
{
    CRect area(from, to);
    // A level segment from (5, 5) to (9, 5) has no height of its own; the margin makes the area 24
    // by 20, with room for the pen.
    area.Delta(-kSegmentMargin, -kSegmentMargin, kSegmentMargin, kSegmentMargin);
    CGWorld segment(&area, 1, nullptr, 0);
    segment.Clear();
    {
        CGWLocker locker(segment, true);
        ForeColor(blackColor);
        MoveTo(from.h, from.v);
        LineTo(to.h, to.v);
    }
    CRegion drawn;
    // The scratch image was given the segment's own image coordinates as its bounds, so the drawn
    // pixels join the path without being shifted.
    segment.GetBitsRgn(drawn);
    path.UnionWith(drawn);
}

void CCalibration::DragFreeLineMeasure(Point click, short)
{
    ClearMeasures();
    Point p = click;
    dragging = false;
    Point mouse = p;
    if (MapClickIntoImage(&p)) {
        measureKind = kMeasureFreeLine;
        overlay->Show();
        Point previous = lineStart = lineEnd = mouse = p;
        lastStepLeftward = false;
        while (StillDown()) {
            dragging = true;
            mouse = ReadMouse();
            if (mouse.h == previous.h && mouse.v == previous.v)
                continue;
            lineEnd = mouse;
            AddToPath(previous, mouse);
            // Steps are summed along the way: uncalibrated, 3 pixels right and then 4 down make 7,
            // where the straight ruler would give 5.
            lineLength += ScaledLength(mouse.h - previous.h, mouse.v - previous.v);
            // A purely vertical step has no sideways direction, so the last one that had is kept.
            if (mouse.h != previous.h)
                lastStepLeftward = mouse.h < previous.h;
            RedrawPathArea();
            BroadcastDrag(mouse, true);
            previous = mouse;
        }
    }
    // Cleared before the last redraw, so that drawing code asking IsBeingDragged finds the drag
    // over.
    dragging = false;
    RedrawPathArea();
    BroadcastDrag(mouse, false);
    UInt8 flags = kLineFlagAlwaysSet | (lastStepLeftward ? kLineFlagEndedLeftward : 0);
    BroadcastLine(1, path, flags);
}

void CCalibration::BroadcastROIInfo(CImageSelection* selection)
{
    RgnHandle region = selection->GetSelectionRgn();
    FailIfNull(region);
    // The region is released on leaving this method, so a dependent that needs it longer than the
    // broadcast has to copy it.
    toolbox::OwnedRegion owner(region);

    AreaMeasureRecord record = {};
    GetRegionBounds(region, &record.bounds);
    record.shape = IsRegionRectangular(region) ? 0 : 2;
    short width = 0;
    short height = 0;
    double area = selection->CalcTrueArea(&width, &height);
    double calWidth = width;
    double calHeight = height;
    if (stored.calibrated) {
        area *= stored.unitsPerPixelX * stored.unitsPerPixelY;
        calWidth *= stored.unitsPerPixelX;
        calHeight *= stored.unitsPerPixelY;
    }
    record.area = float(area);
    record.width = float(calWidth);
    record.height = float(calHeight);
    // Computed from the scaled width and height, not traced along the outline: 10 by 4 gives 28
    // whatever the shape.
    record.perimeter = float(2 * calWidth + 2 * calHeight);
    record.shapeFactor = 1.0f;
    record.region = region;
    record.maxIntensity = 255;
    record.minIntensity = 0;
    record.meanIntensity = 128;
    record.modeIntensity = 0;
    record.standardDeviation = 0;
    BroadcastChange(kAreaMeasured, &record);
}

Boolean FindCentreOfGravity(RgnHandle region, Point* centre)
{
    CentreOfGravitySums sums;
    // A null region adds no spans, so it gets the same answer as a region without pixels.
    if (region) {
        Rect bounds;
        GetRegionBounds(region, &bounds);
        ForEachSpanWithin(region, bounds, [&](int v, int left, int right) { sums.AddSpan(v, left, right); });
    }
    return sums.Centre(centre);
}
