/*
 * Exercises CCalibration from unit conversion and its stored tag block to the measuring tools and
 * the records they broadcast. The fixture makes a small port current, puts the clock and the event
 * queue under test control, and lets one listener depend on both the calibration and its view.
 * Tool tests queue a whole mouse gesture, hand its press to a tool, and then compare the
 * listener's copied records with the calibration's own state. The spy view separately logs what
 * the calibration tells it directly. Expected numbers are worked out by hand from small 3-4-5
 * style distances.
 */
#include "ImageTestSupport.h"
#include "documents/CCalibrationOverlay.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/MeasureRecords.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes h before v, while Point is laid out with v first: At(3, 5) fills { 5, 3 }.
Point At(int h, int v)
{
    return Point { SInt16(v), SInt16(h) };
}

std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// The text may hold at most 255 characters, since the length is a single byte and Str255 has room
// for no more after it.
void SetPascal(Str255 out, const std::string& text)
{
    out[0] = UInt8(text.size());
    std::memcpy(out + 1, text.data(), text.size());
}

using image_test::ErrorOf;

// The records are packed: their wider fields are checked through copies (float(...)), never bound by reference.
// What a measurement plug-in would keep of the broadcasts: the records copied, their regions copied.
class MeasureListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        // Every reason is logged here in order of arrival, whichever list below takes its data.
        codes.push_back(reason);
        switch (reason) {
        case kPointMeasured:
            points.push_back(*static_cast<PointMeasureRecord*>(info));
            break;
        case kLineMeasured:
            lines.push_back(*static_cast<LineMeasureRecord*>(info));
            // A straight line carries no path. An empty region is stored for it so that linePaths
            // keeps the same indexes as lines.
            linePaths.push_back(lines.back().path ? CRegion(lines.back().path) : CRegion());
            break;
        case kAreaMeasured:
            areas.push_back(*static_cast<AreaMeasureRecord*>(info));
            areaRegions.push_back(CRegion(areas.back().region));
            break;
        case kMouseDragged:
            drags.push_back(*static_cast<MeasureDragRecord*>(info));
            break;
        case kMouseMoved:
            mice.push_back(*static_cast<Point*>(info));
            break;
        default:
            // Only notices that are not measurements get here, so providers and data can be
            // shorter than codes; their indexes agree only while no measurement has been logged.
            providers.push_back(provider);
            data.push_back(info);
        }
    }

    std::vector<long> codes;
    std::vector<CCollaborator*> providers;
    std::vector<void*> data;
    std::vector<PointMeasureRecord> points;
    std::vector<LineMeasureRecord> lines;
    std::vector<CRegion> linePaths;
    std::vector<AreaMeasureRecord> areas;
    std::vector<CRegion> areaRegions;
    std::vector<MeasureDragRecord> drags;
    std::vector<Point> mice;
};

// A view that remembers what its calibration tells it directly.
class SpyPanorama : public CLayerPanorama {
public:
    // The 64 by 48 size is what the tests rely on when they click at h 70 or 100 to miss the
    // image.
    SpyPanorama()
        : CLayerPanorama(nullptr, nullptr, 64, 48)
    {
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        // Logged before the base class reacts, so the entries stay in order even if that reaction
        // causes another notice.
        told.push_back({ provider, reason, info });
        CLayerPanorama::ProviderChanged(provider, reason, info);
    }
    struct Notice {
        CCollaborator* provider;
        long reason;
        void* info;
    };
    std::vector<Notice> told;
};

// A selection of any shape, set without the selection's own machinery.
class ShapedSelection : public CImageSelection {
public:
    ShapedSelection(CLayerPanorama* view, const CRegion& shape)
        : CImageSelection(view)
    {
        // Copies the shape into the region the selection already has, so the caller's region stays
        // its own and may be changed or dropped afterwards.
        CopyRgn(shape, itsRegion);
    }
};

class CalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        // Events left by an earlier test would otherwise be taken for this test's first press.
        toolbox::ResetEvents();
        // Mouse positions are read in the current port: one at 0, 0 makes them view coordinates.
        portLock = std::make_unique<CGWLocker>(port, true);
        // Both senders feed one log, so a test that expects no codes, or exactly one, covers the
        // view as well as the calibration.
        listener.DependUpon(&calibration);
        listener.DependUpon(&view);
    }
    void TearDown() override
    {
        // The lock must go while port is still alive, and before the event and clock settings it
        // was used with are put back.
        portLock.reset();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    void Calibrate(double sx, double sy, double ox = 0, double oy = 0)
    {
        // The origin goes in first, so it is already in place when SetCalibration sends its
        // notice. Tests count on the two calls together producing a single notice.
        calibration.SetOrigin(ox, oy);
        calibration.SetCalibration(sx, sy);
    }

    // Presses at the path's first point, moves along it and releases, with the tool tracking the press.
    void Drag(void (CCalibration::*tool)(Point, short), const std::vector<Point>& path, UInt16 modifiers = 0)
    {
        // The whole gesture is queued before the tool runs, because the tool tracks the mouse
        // inside its own call and returns only when the press is over.
        toolbox::PostDrag(path, modifiers);
        EventRecord event;
        // Takes just the press off the queue; the tool gets its position and modifiers as an event
        // handler would pass them. A failed assertion here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(GetNextEvent(mDownMask, &event));
        (calibration.*tool)(event.where, event.modifiers);
        // Drops whatever the tool left unread, so that the next drag finds its own press first.
        FlushEvents(everyEvent, 0);
    }
    // A path of one point is a press and release without movement.
    void Click(Point where, UInt16 modifiers = 0) { Drag(&CCalibration::PointCounter, { where }, modifiers); }

    // Members are built from here downwards and destroyed in reverse. The bounds must precede
    // port, which reads them when built, and view must precede calibration; the listener goes away
    // before the two it depends on.
    Rect portBounds = { 0, 0, 8, 8 };
    CGWorld port { &portBounds, 8, nullptr, 0 };
    std::unique_ptr<CGWLocker> portLock;
    SpyPanorama view;
    CCalibration calibration { &view };
    MeasureListener listener;
};

TEST_F(CalibrationTest, NeverCalibratedViewMeasuresInPixels)
{
    EXPECT_FALSE(calibration.IsCalibrated());
    EXPECT_TRUE(calibration.HasSquarePixels());
    double x, y;
    calibration.CalPoint(At(3, -4), &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    Point p;
    // Fractions are cut toward zero, not rounded down: -1.5 gives -1 where a floor would give -2.
    calibration.LocatePixel(2.9, -1.5, &p);
    EXPECT_EQ(p.h, 2);
    EXPECT_EQ(p.v, -1);
    Rect r = { 0, 0, 10, 10 };
    // Without a calibration the area is 0 although lengths still fall back to pixels, as the 3-4-5
    // line below shows.
    EXPECT_EQ(calibration.GetArea(&r), 0);
    EXPECT_EQ(calibration.GetLineLength(At(0, 0), At(3, 4)), 5);
    EXPECT_EQ(calibration.GetCalTagBlock(), nullptr);
    EXPECT_FALSE(calibration.GetOverlay()->IsShown());
    EXPECT_EQ(view.GetDoubleBufferCount(), 0);
}

TEST_F(CalibrationTest, CalibratedConversions)
{
    struct Case {
        Boolean yAxisUp;
        Point pixel;
        double x, y;
    };
    // Worked for pixel (3, 5): x = 10 + 3 × 0.5 = 11.5 and y = -4 + 5 × 2 = 6. With the y axis up,
    // the whole y is negated, origin included, giving -6.
    Calibrate(0.5, 2.0, 10, -4);
    const Case cases[] = {
        { false, At(3, 5), 11.5, 6 }, { false, At(0, 0), 10, -4 }, { true, At(3, 5), 11.5, -6 },
        { true, At(0, 0), 10, 4 }, // y is the negated origin
    };
    for (const Case& c : cases) {
        calibration.SetYAxisUp(c.yAxisUp);
        double x, y;
        calibration.CalPoint(c.pixel, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
        Point back;
        calibration.LocatePixel(x, y, &back);
        EXPECT_EQ(back.h, c.pixel.h);
        // The y-axis flag is not undone by LocatePixel.
        if (!c.yAxisUp) {
            EXPECT_EQ(back.v, c.pixel.v);
        }
    }
    Point p;
    // (10.9 - 10) / 0.5 is 1.8, which must come back as pixel 1.
    calibration.LocatePixel(10.9, -4, &p);
    EXPECT_EQ(p.h, 1) << "truncated toward zero";
    // Each axis is scaled before the distance is taken: 6 × 0.5 = 3 and 2 × 2 = 4 give 5. The
    // origin plays no part in lengths or areas.
    EXPECT_DOUBLE_EQ(calibration.GetLineLength(At(0, 0), At(6, 2)), 5);
    // Rect lists top, left, bottom, right, so this is 4 wide and 3 high: 2 by 6 in calibrated
    // units.
    Rect r = { 0, 0, 3, 4 };
    EXPECT_DOUBLE_EQ(calibration.GetArea(&r), 2 * 6);
}

TEST_F(CalibrationTest, SettingAndRemovingTheCalibrationTellDependentsAndView)
{
    // The flag is stored now but has no visible effect until a calibration exists; it shows up as
    // false after Calibrate below.
    calibration.SetSquarePixels(false);
    EXPECT_TRUE(calibration.HasSquarePixels()) << "uncalibrated pixels count as square";
    Calibrate(2, 3);
    EXPECT_TRUE(calibration.IsCalibrated());
    EXPECT_FALSE(calibration.HasSquarePixels());
    ASSERT_EQ(listener.codes, std::vector<long> { kCalibrationChanged });
    // Dependents receive the calibration itself as info, whereas the view's direct notice carries
    // null.
    EXPECT_EQ(listener.data[0], &calibration);
    ASSERT_EQ(view.told.size(), 1u);
    EXPECT_EQ(view.told[0].provider, &calibration);
    EXPECT_EQ(view.told[0].reason, kCalibrationChanged);
    EXPECT_EQ(view.told[0].info, nullptr);

    calibration.SetUncalibrated();
    EXPECT_FALSE(calibration.IsCalibrated());
    EXPECT_EQ(listener.codes.back(), kCalibrationRemoved);
    EXPECT_EQ(listener.data.back(), nullptr);
    EXPECT_EQ(view.told.back().reason, kCalibrationRemoved);
    // Removal keeps the old scales readable but stops applying them: with 2 and 3 the line below
    // would measure about 13.4 instead of 5.
    double sx, sy;
    calibration.GetCalibration(&sx, &sy);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 3);
    EXPECT_EQ(calibration.GetLineLength(At(0, 0), At(3, 4)), 5);
}

TEST_F(CalibrationTest, TagBlockHasTheStoredLayout)
{
    calibration.SetUnits(kOtherUnit);
    calibration.SetSquarePixels(false);
    calibration.SetYAxisUp(true);
    Str255 parsec;
    SetPascal(parsec, "parsec");
    calibration.SetOtherUnitName(parsec);
    Calibrate(0.5, 2.0, 10, -4);
    // The handle belongs to the caller, who disposes of it after use.
    Handle block = calibration.GetCalTagBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GetHandleSize(block), kCalTagBlockSize);
    // The two scales start at bytes 18 and 22 and the name's length is byte 27, the offsets that
    // the bent blocks in later tests overwrite. Entries not listed are zero, so the comparison
    // also demands zeros after the name.
    const UInt8 expected[60] = { 'c', 'p', 'w', 'p', 0, 15, 0, 0, 0, 0, //
        0x41, 0x20, 0, 0, 0xC0, 0x80, 0, 0, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, // origin, scales
        1, 6, 'p', 'a', 'r', 's', 'e', 'c' };
    EXPECT_EQ(std::memcmp(*block, expected, sizeof expected), 0);

    // A second calibration with its own view and listener starts from defaults, so every value
    // checked below must have come out of the block.
    SpyPanorama otherView;
    CCalibration read(&otherView);
    MeasureListener readListener;
    readListener.DependUpon(&read);
    read.SetCalTagBlock(block);
    // Disposed of before anything is checked: the reader must have taken its values out of the
    // block, not kept the handle.
    DisposeHandle(block);
    EXPECT_TRUE(read.IsCalibrated());
    EXPECT_EQ(readListener.codes, std::vector<long> { kCalibrationChanged });
    EXPECT_EQ(read.GetUnits(), kOtherUnit);
    EXPECT_FALSE(read.HasSquarePixels());
    EXPECT_TRUE(read.GetYAxisUp());
    double a, b;
    read.GetCalibration(&a, &b);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 2.0);
    read.GetOrigin(&a, &b);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, -4);
    Str255 name;
    read.GetUnitsString(name);
    EXPECT_EQ(Text(name), "parsec");
}

// A block as a calibration writes it, then bent by the case.
Handle MakeBlock(CLayerPanorama* view, void (*bend)(UInt8*), Size size = kCalTagBlockSize)
{
    // Equal, valid scales make the block acceptable as it stands, so whatever a test observes
    // comes from the bend or the size.
    CCalibration source(view);
    source.SetCalibration(1.5, 1.5);
    Handle block = source.GetCalTagBlock();
    // Bending comes before resizing, while the block still has its full length. The pointer is
    // good only for this call, as resizing may move the block.
    bend(reinterpret_cast<UInt8*>(*block));
    SetHandleSize(block, size);
    // The caller must dispose of the block.
    return block;
}

TEST_F(CalibrationTest, TagBlockNamesAreMendedOnReading)
{
    struct Case {
        const char* what;
        void (*bend)(UInt8*);
        std::string name;
    };
    // An empty name reads back as a default word. A length byte of 200 is cut to 31, although the
    // case fills 32 bytes after it with x.
    const Case cases[] = {
        { "empty name", [](UInt8*) {}, "unknown" },
        { "length past the field",
            [](UInt8* b) {
                b[27] = 200;
                std::memset(b + 28, 'x', 32);
            },
            std::string(31, 'x') },
    };
    for (const Case& c : cases) {
        Handle block = MakeBlock(&view, c.bend);
        calibration.SetCalTagBlock(block);
        DisposeHandle(block);
        Str255 name;
        calibration.GetOtherUnitName(name);
        EXPECT_EQ(Text(name), c.name) << c.what;
    }
}

TEST_F(CalibrationTest, BadTagBlocksAreRefusedWithoutChange)
{
    struct Case {
        const char* what;
        void (*bend)(UInt8*);
        Size size;
    };
    // Each case breaks one thing in an otherwise valid block. NaN and infinity need cases of their
    // own: a plain test for a scale at or below zero lets both through.
    const Case cases[] = {
        { "short block", [](UInt8*) {}, kCalTagBlockSize - 1 },
        { "zero x scale", [](UInt8* b) { std::memset(b + 18, 0, 4); }, kCalTagBlockSize },
        { "negative y scale", [](UInt8* b) { b[22] |= 0x80; }, kCalTagBlockSize },
        { "NaN x scale", [](UInt8* b) { std::memcpy(b + 18, "\x7F\xC0\x00\x00", 4); }, kCalTagBlockSize },
        { "infinite x scale", [](UInt8* b) { std::memcpy(b + 18, "\x7F\x80\x00\x00", 4); }, kCalTagBlockSize },
        { "infinite y scale", [](UInt8* b) { std::memcpy(b + 22, "\x7F\x80\x00\x00", 4); }, kCalTagBlockSize },
    };
    for (const Case& c : cases) {
        Handle block = MakeBlock(&view, c.bend, c.size);
        EXPECT_EQ(ErrorOf([&] { calibration.SetCalTagBlock(block); }), paramErr) << c.what;
        DisposeHandle(block);
    }
    EXPECT_FALSE(calibration.IsCalibrated());
    double sx, sy;
    calibration.GetCalibration(&sx, &sy);
    // The blocks with a bad y scale carry a valid x scale of 1.5, so finding 1.0 here shows that x
    // was not stored before y was checked.
    EXPECT_EQ(sx, 1.0);
    EXPECT_TRUE(listener.codes.empty());
    // A null block is neither an error nor a calibration.
    calibration.SetCalTagBlock(nullptr);
    EXPECT_FALSE(calibration.IsCalibrated());
}

TEST_F(CalibrationTest, OtherUnitNameKeepsThirtyOneCharacters)
{
    Str255 longName;
    // 40 characters are given, so 9 must be dropped from the end.
    SetPascal(longName, std::string(40, 'u'));
    calibration.SetOtherUnitName(longName);
    calibration.SetUnits(kOtherUnit);
    Str255 name;
    calibration.GetUnitsString(name);
    EXPECT_EQ(Text(name), std::string(31, 'u'));

    // The copying constructor takes a view of its own choice and carries over the unit and the
    // shortened name.
    CCalibration copy(&view, calibration);
    copy.GetOtherUnitName(name);
    EXPECT_EQ(name[0], 31);
    EXPECT_EQ(copy.GetUnits(), kOtherUnit);
}

TEST_F(CalibrationTest, PointCounterNumbersMarksFromCounterStart)
{
    calibration.SetCounterStart(5);
    calibration.SetCounterStep(3);
    // Clearing after the new start is set makes the running count begin there: the two clicks give
    // 5, then 5 + 3 = 8.
    calibration.ClearMeasures();
    Click(At(10, 12));
    Click(At(20, 22));
    ASSERT_EQ(listener.points.size(), 2u);
    EXPECT_EQ(listener.points[0].counter, 5);
    EXPECT_EQ(listener.points[1].counter, 8);
    EXPECT_EQ(listener.points[1].where.h, 20);
    EXPECT_EQ(listener.points[1].where.v, 22);
    EXPECT_EQ(calibration.GetMeasureKind(), kMeasurePoints);
    EXPECT_EQ(calibration.GetMarks().GetNumItems(), 2);
    EXPECT_TRUE(calibration.GetOverlay()->IsShown());

    // Outside the image nothing is added, but the unchanged counter is still sent.
    Click(At(100, 12));
    ASSERT_EQ(listener.points.size(), 3u);
    EXPECT_EQ(listener.points[2].counter, 8);
    EXPECT_EQ(calibration.GetMarks().GetNumItems(), 2);

    Click(At(10, 12), optionKey);
    EXPECT_EQ(listener.points.size(), 3u) << "option-click only clears";
    EXPECT_EQ(calibration.GetMarks().GetNumItems(), 0);
    EXPECT_FALSE(calibration.GetOverlay()->IsShown());
    Click(At(30, 30));
    // Clearing by option-click also rewinds the count: this click gets 5 again, not 11.
    EXPECT_EQ(listener.points.back().counter, 5);
}

TEST_F(CalibrationTest, PointCounterRecordWrapsAtSixteenBits)
{
    // The largest value a signed 16-bit field holds. The next count, 32768, appears as -32768 in
    // the broadcast record, while the mark keeps it whole.
    calibration.SetCounterStart(32767);
    calibration.ClearMeasures();
    Click(At(1, 1));
    Click(At(2, 2));
    EXPECT_EQ(listener.points[0].counter, 32767);
    EXPECT_EQ(listener.points[1].counter, -32768);
    EXPECT_EQ(calibration.GetMarks().LastItem()->count, 32768);
}

TEST_F(CalibrationTest, StraightLineMeasuresTheDrag)
{
    Calibrate(2, 0.5);
    Drag(&CCalibration::DragStraightLineMeasure, { At(10, 10), At(13, 14), At(16, 18) });
    ASSERT_EQ(listener.lines.size(), 1u);
    const LineMeasureRecord& line = listener.lines[0];
    EXPECT_EQ(line.kind, 0);
    EXPECT_EQ(line.start.h, 10);
    EXPECT_EQ(line.end.h, 16);
    EXPECT_EQ(line.end.v, 18);
    // The record's length is calibrated: 6 × 2 = 12 across and 8 × 0.5 = 4 down. GetMeasuredPixels
    // below ignores the scales and gives the plain 6-8-10 distance.
    EXPECT_FLOAT_EQ(float(line.length), float(std::hypot(12, 4)));
    EXPECT_EQ(RgnHandle(line.path), nullptr);
    EXPECT_EQ(line.flags, kLineFlagAlwaysSet);
    EXPECT_DOUBLE_EQ(calibration.GetMeasuredPixels(), 10);
    EXPECT_EQ(calibration.GetMeasureKind(), kMeasureStraightLine);
    // One position for each of the two moves; the press itself does not add one.
    ASSERT_EQ(listener.mice.size(), 2u);
    EXPECT_EQ(listener.mice.back().h, 16);
    // One drag record more than there are moves, the last with dragging false, which is how a
    // listener learns that the gesture has ended.
    ASSERT_EQ(listener.drags.size(), 3u);
    EXPECT_TRUE(listener.drags[1].dragging);
    EXPECT_FALSE(listener.drags.back().dragging);
    EXPECT_EQ(listener.drags.back().start.h, 10);
}

TEST_F(CalibrationTest, ToolsMeasureInImagePixelsAtEveryZoom)
{
    struct Case {
        short zoom;
        Point viewStart, viewEnd;
        Point imageStart, imageEnd;
        double pixels;
    };
    // View coordinates are divided by the zoom and truncated: at 200, 21 becomes 10; at 150, 31
    // becomes 20 and 40 becomes 26. Odd positions are used so that rounding up would be noticed.
    // The pixel lengths are distances between the image points.
    const Case cases[] = {
        { 200, At(21, 13), At(27, 21), At(10, 6), At(13, 10), 5 },
        { 50, At(10, 12), At(13, 16), At(20, 24), At(26, 32), 10 },
        { 150, At(31, 30), At(40, 42), At(20, 20), At(26, 28), 10 },
    };
    auto expectPoint = [](Point actual, Point expected) {
        EXPECT_EQ(actual.h, expected.h);
        EXPECT_EQ(actual.v, expected.v);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        view.SetZoom(c.zoom);
        // Without this the mark from the previous zoom would still be there and the count of 1
        // would fail.
        calibration.ClearMeasures();
        Click(c.viewStart);
        ASSERT_EQ(calibration.GetMarks().GetNumItems(), 1);
        expectPoint(calibration.GetMarks().LastItem()->where, c.imageStart);
        expectPoint(listener.points.back().where, c.imageStart);

        Drag(&CCalibration::DragStraightLineMeasure, { c.viewStart, c.viewEnd });
        expectPoint(listener.lines.back().start, c.imageStart);
        expectPoint(listener.lines.back().end, c.imageEnd);
        EXPECT_DOUBLE_EQ(calibration.GetMeasuredPixels(), c.pixels);
        expectPoint(listener.mice.back(), c.imageEnd);

        Drag(&CCalibration::DragFreeLineMeasure, { c.viewStart, c.viewEnd });
        expectPoint(listener.lines.back().end, c.imageEnd);
        EXPECT_FLOAT_EQ(float(listener.lines.back().length), float(c.pixels));
        EXPECT_TRUE(listener.linePaths.back().PtIn(c.imageEnd));
    }

    // Whether a click falls on the image is decided in image pixels too.
    view.SetZoom(200);
    calibration.ClearMeasures();
    // At 200 percent, view position 100 is image column 50, inside the 64 columns, so a mark is
    // added even though 100 exceeds the image width.
    Click(At(100, 12));
    EXPECT_EQ(calibration.GetMarks().GetNumItems(), 1);
    view.SetZoom(50);
    // The reverse case: at 50 percent, 40 is column 80, outside the image, so the count must stay
    // at 1.
    Click(At(40, 5));
    EXPECT_EQ(calibration.GetMarks().GetNumItems(), 1);
}

TEST_F(CalibrationTest, StraightLineClickWithoutDragLeavesNothing)
{
    Drag(&CCalibration::DragStraightLineMeasure, { At(10, 10) });
    // A record is still broadcast for a press without movement, with length 0, but nothing remains
    // to be shown.
    ASSERT_EQ(listener.lines.size(), 1u);
    EXPECT_EQ(float(listener.lines[0].length), 0);
    EXPECT_EQ(calibration.GetMeasureKind(), kMeasureNothing);
    EXPECT_FALSE(calibration.GetOverlay()->IsShown());
}

TEST_F(CalibrationTest, RulersMeasureInPixelsOnceUncalibrated)
{
    // Scales of 3 are set and then withdrawn, so a tool that still used them would report 15
    // instead of 5.
    Calibrate(3, 3);
    calibration.SetUncalibrated();
    Drag(&CCalibration::DragStraightLineMeasure, { At(0, 0), At(3, 4) });
    Drag(&CCalibration::DragFreeLineMeasure, { At(0, 0), At(3, 4) });
    ASSERT_EQ(listener.lines.size(), 2u);
    EXPECT_EQ(float(listener.lines[0].length), 5);
    EXPECT_EQ(float(listener.lines[1].length), 5);
}

TEST_F(CalibrationTest, FreeLineCollectsItsPath)
{
    Drag(&CCalibration::DragFreeLineMeasure, { At(10, 10), At(20, 10), At(20, 14), At(15, 14) });
    ASSERT_EQ(listener.lines.size(), 1u);
    // Refers into the listener's vector, so it must not be used after the next drag adds a record.
    const LineMeasureRecord& line = listener.lines[0];
    EXPECT_EQ(line.kind, 1);
    EXPECT_FLOAT_EQ(float(line.length), 10 + 4 + 5);
    // The flag follows the last horizontal step, here from 20 back to 15.
    EXPECT_EQ(line.flags, kLineFlagAlwaysSet | kLineFlagEndedLeftward);
    EXPECT_EQ(line.end.h, 15);
    // The record lends the calibration's own region and not a copy. The next tool empties that
    // region, which is why the listener copies it at once.
    EXPECT_EQ(RgnHandle(line.path), static_cast<RgnHandle>(calibration.GetPath()));
    const CRegion& path = listener.linePaths[0];
    EXPECT_TRUE(path.PtIn(At(12, 10)));
    EXPECT_TRUE(path.PtIn(At(20, 12)));
    EXPECT_TRUE(path.PtIn(At(17, 14)));
    // This point lies within the hook the line makes but not on it: the path covers the line
    // drawn, not the area it surrounds.
    EXPECT_FALSE(path.PtIn(At(12, 12)));
    EXPECT_FALSE(calibration.IsBeingDragged());
    EXPECT_EQ(calibration.GetMeasureKind(), kMeasureFreeLine);

    // The next tool starts from a clean slate.
    Drag(&CCalibration::DragStraightLineMeasure, { At(1, 1), At(2, 1) });
    EXPECT_TRUE(calibration.GetPath().Empty());
}

TEST_F(CalibrationTest, FreeLineRightwardAndOutsideClicks)
{
    // Goes left first, then down, then right, so a flag set by the first step and never cleared
    // would be caught.
    Drag(&CCalibration::DragFreeLineMeasure, { At(5, 5), At(2, 5), At(2, 9), At(8, 9) });
    EXPECT_EQ(listener.lines.back().flags, kLineFlagAlwaysSet) << "the last horizontal step went right";

    // The press at 70 misses the 64-pixel-wide image. The move back inside does not start a line,
    // yet a zero-length record and a closing drag record are still sent.
    Drag(&CCalibration::DragFreeLineMeasure, { At(70, 5), At(10, 5) });
    EXPECT_EQ(float(listener.lines.back().length), 0);
    EXPECT_EQ(listener.lines.back().kind, 1);
    EXPECT_EQ(calibration.GetMeasureKind(), kMeasureNothing);
    EXPECT_FALSE(listener.drags.back().dragging);
}

TEST_F(CalibrationTest, AreaRecordOfARectangularSelection)
{
    Calibrate(0.5, 2);
    CImageSelection selection(&view);
    // Top 3, left 2, bottom 8, right 12: 10 by 5 pixels, which the scales turn into 5 by 10 units,
    // so area 50 and perimeter 30.
    Rect r = { 3, 2, 8, 12 };
    selection.SetSelectionRect(&r);
    calibration.BroadcastROIInfo(&selection);
    ASSERT_EQ(listener.areas.size(), 1u);
    const AreaMeasureRecord& area = listener.areas[0];
    EXPECT_EQ(area.shape, 0);
    EXPECT_EQ(area.bounds.left, 2);
    EXPECT_EQ(area.bounds.bottom, 8);
    EXPECT_FLOAT_EQ(float(area.area), 50);
    EXPECT_FLOAT_EQ(float(area.width), 5);
    EXPECT_FLOAT_EQ(float(area.height), 10);
    EXPECT_FLOAT_EQ(float(area.perimeter), 30);
    EXPECT_FLOAT_EQ(float(area.shapeFactor), 1);
    EXPECT_EQ(area.maxIntensity, 255);
    EXPECT_EQ(area.minIntensity, 0);
    EXPECT_EQ(area.meanIntensity, 128);
    EXPECT_EQ(area.modeIntensity, 0);
    EXPECT_EQ(area.standardDeviation, 0);
    EXPECT_TRUE(listener.areaRegions[0].Equal(CRegion(r)));
}

TEST_F(CalibrationTest, AreaRecordCountsThePixelsOfAnyShape)
{
    // An L of 10 + 3 × 4 pixels in bounds 10 × 5, with no calibration.
    CRegion shape(Rect { 0, 0, 1, 10 });
    shape += CRegion(Rect { 1, 0, 5, 3 });
    // Moved away from the corner but still inside the 64 by 48 view, so the results cannot depend
    // on the shape starting at 0, 0.
    shape.Offset(40, 40);
    ShapedSelection selection(&view, shape);
    calibration.BroadcastROIInfo(&selection);
    ASSERT_EQ(listener.areas.size(), 1u);
    EXPECT_EQ(listener.areas[0].shape, 2);
    // 22 is the pixel count; the bounds would give 50. The perimeter cannot tell the two apart,
    // since an L's outline is as long as that of its bounds: 2 × (10 + 5) = 30.
    EXPECT_FLOAT_EQ(float(listener.areas[0].area), 22);
    EXPECT_FLOAT_EQ(float(listener.areas[0].perimeter), 30);
    EXPECT_TRUE(listener.areaRegions[0].Equal(shape));

    // An empty selection still produces a record, with zero measures, instead of being skipped.
    ShapedSelection nothing(&view, CRegion());
    calibration.BroadcastROIInfo(&nothing);
    EXPECT_EQ(float(listener.areas[1].area), 0);
    EXPECT_EQ(float(listener.areas[1].width), 0);
}

TEST_F(CalibrationTest, CentreOfGravity)
{
    // Pixel indexes are averaged and truncated: columns 0 to 3 average 1.5, giving 1, and rows 10
    // and 11 average 10.5, giving 10.
    CRegion rect(Rect { 10, 0, 12, 4 });
    Point centre;
    ASSERT_TRUE(FindCentreOfGravity(rect, &centre));
    EXPECT_EQ(centre.h, 1);
    EXPECT_EQ(centre.v, 10);

    // Column h = 0 of 6 pixels plus a row of 3 more at v = 5: sums 0+1+2+3 = 6 over 9, 15+5+5+5 = 30 over 9.
    CRegion ell(Rect { 0, 0, 6, 1 });
    ell += CRegion(Rect { 5, 1, 6, 4 });
    ASSERT_TRUE(FindCentreOfGravity(ell, &centre));
    EXPECT_EQ(centre.h, 0);
    EXPECT_EQ(centre.v, 3);

    // A marker value: an empty region must answer false and leave the caller's point as it was.
    centre = At(7, 7);
    EXPECT_FALSE(FindCentreOfGravity(CRegion(), &centre));
    EXPECT_EQ(centre.h, 7);
}

} // namespace
