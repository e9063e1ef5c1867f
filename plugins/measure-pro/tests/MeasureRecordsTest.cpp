/*
 * Checks what line, area and point measures work out from their records and what survives being
 * written to a stream and read back. Bytes holds the stream's contents in a handle, so a test can
 * write a measure, patch single bytes and read the result as an older, newer or damaged form. The
 * later tests use a document with layers and a calibration, because intensities, names and
 * positions depend on them.
 */
#include "CLineMeasure.h"
#include "CPointMeasure.h"
#include "CROIMeasure.h"
#include "MeasureFixture.h"
#include "MeasureStreams.h"

#include "foundation/CHandleStream.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"

#include <cmath>
#include <memory>

using namespace measure_test;

namespace {

// Writes into a new handle stream, then reads back from its bytes.
class Bytes {
public:
    // Starts empty; the handle grows as the output stream writes into it.
    Bytes()
        : handle(NewHandle(0))
    {
    }
    ~Bytes() { DisposeHandle(handle); }
    template <typename Write> void Put(Write write)
    {
        std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(handle));
        write(*stream);
        stream->Close();
    }
    template <typename Read> void Get(Read read)
    {
        // Each read opens a new stream at the start of the handle, so the same bytes can be
        // patched and read again. If the read throws, Close is skipped but the unique pointer
        // still deletes the stream.
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(handle));
        read(*stream);
        stream->Close();
    }
    Handle handle;
};

LineMeasureRecord Line(Point start, Point end, float length = 10.0f)
{
    // Zeroed first, so the kind is 0 and there is no path unless a test sets them.
    LineMeasureRecord record {};
    record.start = start;
    record.end = end;
    record.length = length;
    record.flags = kLineFlagAlwaysSet;
    return record;
}

} // namespace

TEST(LineMeasure, BearingsAreClockwiseFromTheTop)
{
    // Points are v, h, with v growing downwards: from {10, 10} to {10, 20} is to the right, 90
    // degrees, and from {20, 10} to {10, 10} is up, 0 degrees. A line without length has no
    // direction and reads as 90.
    struct Case {
        Point start, end;
        double bearing;
    } cases[] = { { { 10, 10 }, { 10, 20 }, 90 }, { { 20, 10 }, { 10, 10 }, 0 }, { { 10, 20 }, { 10, 10 }, 270 },
        { { 10, 10 }, { 20, 10 }, 180 }, { { 10, 10 }, { 10, 10 }, 90 } };
    for (const Case& c : cases) {
        LineMeasureRecord record = Line(c.start, c.end);
        EXPECT_DOUBLE_EQ(CLineMeasure(1, 0, 1, &record).GetAngle(), c.bearing)
            << c.start.v << "," << c.start.h << " to " << c.end.v << "," << c.end.h;
    }
}

TEST(LineMeasure, StoredLineKeepsItsBearingAndPathAndAFirstFormLineReadsReversed)
{
    RgnHandle path = NewRgn();
    SetRectRgn(path, 1, 2, 30, 4);
    LineMeasureRecord record = Line({ 20, 10 }, { 5, 40 }, 33.5f);
    record.kind = 1;
    record.path = path;
    // 70000 does not fit into 16 bits, so it shows that the present form stores the number wider
    // than the first form did.
    CLineMeasure line(70000, 3, 15, &record);
    line.SetName("first");
    // The caller's region goes before the line is written, so the measure must hold a path of its
    // own by then.
    DisposeRgn(path);
    Bytes bytes;
    bytes.Put([&](CStream& s) { line.PutTo(s); });
    CLineMeasure back;
    bytes.Get([&](CStream& s) { back.GetFrom(s); });
    EXPECT_EQ(back.GetAngle(), line.GetAngle());
    EXPECT_EQ(back.GetNumber(), 70000u);
    EXPECT_EQ(back.GetName(), "first");
    EXPECT_EQ(back.GetLength(), 33.5f);
    ASSERT_NE(back.GetLineRec().path, nullptr);
    Rect bounds;
    GetRegionBounds(back.GetLineRec().path, &bounds);
    EXPECT_EQ(bounds.right, 30);

    // The first form: no bearing, and a 16-bit number in the common part.
    Bytes old;
    old.Put([&](CStream& s) {
        s.PutChar(1);
        measure_streams::PutPoint(s, record.start);
        measure_streams::PutPoint(s, record.end);
        s.PutShort(0);
        measure_streams::PutFloat(s, 12.0f);
        measure_streams::PutZeros(s, 8);
        s.PutLong(-1);
        s.PutChar(1);
        s.PutLong(0);
        s.PutChar(0);
        s.PutShort(2);
        // Above 32767, so the reader has to take the field as unsigned; as a signed short it would
        // be -25536.
        s.PutShort(40000);
        s.PutShort(1);
    });
    CLineMeasure first;
    old.Get([&](CStream& s) { first.GetFrom(s); });
    // The same ends give the opposite bearing. The line goes 15 up and 30 right, about 63.4
    // degrees, so the first form reads as about 243.4, and half a turn brings the two together.
    EXPECT_NEAR(std::fmod(first.GetAngle() + 180.0, 360.0), line.GetAngle(), 1e-9);
    EXPECT_EQ(first.GetNumber(), 40000u);
    EXPECT_EQ(first.GetLineRec().path, nullptr);
}

TEST(ROIMeasure, SecondFormReadsValidCentreAndUnitScalesAndNewerFormsAreRefused)
{
    AreaMeasureRecord record {};
    record.area = 4;
    RgnHandle region = NewRgn();
    SetRectRgn(region, 10, 20, 14, 24);
    record.region = region;
    // Scales other than 1 are given on purpose, so that a reader of the second form, which lacks
    // them, can be seen to fall back to 1.
    CROIMeasure roi(5, 1, 1, &record, 2.0, 3.0);
    DisposeRgn(region);
    EXPECT_EQ(roi.GetFlags(), kMadeFromRecord);
    EXPECT_EQ(roi.GetCreationNumber(), 5u);
    Bytes bytes;
    bytes.Put([&](CStream& s) { roi.PutTo(s); });
    // Version 2 stops after the creation number: take the body apart at the version bytes.
    HLock(bytes.handle);
    auto* raw = reinterpret_cast<UInt8*>(*bytes.handle);
    const long size = GetHandleSize(bytes.handle);
    // The region's byte count stands at bytes 71 to 74, high byte first, and its data starts at
    // 75. The creation number takes the 4 bytes after the data.
    const long regionSize = long(raw[71]) << 24 | long(raw[72]) << 16 | raw[73] << 8 | raw[74];
    const long creationEnd = 75 + regionSize + 4;
    // The common part is the last 14 bytes, so it is found by counting back from the end. Joining
    // it to the body up to the creation number drops the fields in between, which the second form
    // does not have.
    const long commonStart = size - (1 + 5 + 2 + 4 + 2);
    std::vector<UInt8> second(raw, raw + creationEnd);
    second.insert(second.end(), raw + commonStart, raw + size);
    HUnlock(bytes.handle);
    second[0] = 2;
    Bytes v2;
    SetHandleSize(v2.handle, long(second.size()));
    std::copy(second.begin(), second.end(), reinterpret_cast<UInt8*>(*v2.handle));
    CROIMeasure back;
    v2.Get([&](CStream& s) { back.GetFrom(s); });
    // The second form has no flags, so the reader sets this one itself; the measure that was
    // written had kMadeFromRecord.
    EXPECT_EQ(back.GetFlags(), kCentreOfGravityValid);
    EXPECT_EQ(back.GetXScale(), 1.0);
    EXPECT_EQ(back.GetCreationNumber(), 5u);
    EXPECT_EQ(back.GetCentreOfGravity().h, 11);

    (*reinterpret_cast<UInt8**>(v2.handle))[0] = 4;
    // The first byte is the version, now 4, which is newer than the reader knows. It has to refuse
    // with error 134 before it misreads the rest.
    CROIMeasure newer;
    EXPECT_EQ(ErrorOf([&] { v2.Get([&](CStream& s) { newer.GetFrom(s); }); }), 134);
}

TEST(ROIMeasure, DamagedRegionBytesAndCountsFailCleanly)
{
    AreaMeasureRecord record {};
    RgnHandle region = NewRgn();
    SetRectRgn(region, 0, 0, 5, 5);
    OffsetRgn(region, 0, 0);
    RgnHandle other = NewRgn();
    SetRectRgn(other, 2, 2, 9, 9);
    // The union of two overlapping squares is not a rectangle. A rectangular region is just its
    // size and bounds, ten bytes without scan lines, and would leave nothing to damage.
    UnionRgn(region, other, region);
    DisposeRgn(other);
    record.region = region;
    CROIMeasure roi(1, 1, 1, &record, 1, 1);
    DisposeRgn(region);
    Bytes bytes;
    bytes.Put([&](CStream& s) { roi.PutTo(s); });
    auto* raw = reinterpret_cast<UInt8*>(*bytes.handle);
    // A scan line's end mark broken, then a byte count beyond the end.
    Bytes broken;
    broken.Put([&](CStream& s) { s.PutRaw(raw, GetHandleSize(bytes.handle)); });
    // Region data starts at byte 75, and its first ten bytes are the size and the bounds, so
    // offset 12 falls into the scan lines.
    reinterpret_cast<UInt8*>(*broken.handle)[75 + 12] ^= 0x40;
    CROIMeasure back;
    EXPECT_EQ(ErrorOf([&] { broken.Get([&](CStream& s) { back.GetFrom(s); }); }), paramErr);
    Bytes huge;
    huge.Put([&](CStream& s) { s.PutRaw(raw, GetHandleSize(bytes.handle)); });
    // The high byte of the region's count: 0x7F makes it more than two thousand million bytes, far
    // beyond the end of the stream.
    reinterpret_cast<UInt8*>(*huge.handle)[71] = 0x7F;
    EXPECT_NE(ErrorOf([&] { huge.Get([&](CStream& s) { back.GetFrom(s); }); }), 0);
    // The same measure went through both failed reads and must not be left with a partly read
    // region.
    EXPECT_EQ(back.GetAreaRec().region, nullptr);
}

class MeasureValuesTest : public MeasureFixture { };

TEST_F(MeasureValuesTest, IntensitiesOfAnIndexedLayerTurnRoundAndAGoneLayerReadsMissing)
{
    const Rect bounds { 0, 0, height, width };
    CLayer* indexed = AddLayer(new CGWorld(&bounds, 8, nullptr, 0), "indexed");
    CLayer* deep = AddLayer(new CDeepGrayGWorld(&bounds, 16, nullptr, 0), "deep");
    CLayer* twelve = AddLayer(new CDeepGrayGWorld(&bounds, 12, nullptr, 0), "twelve");
    AreaMeasureRecord record {};
    record.maxIntensity = 200;
    // A measure keeps the layer's ID and not a pointer, so it can still be asked after the layer
    // is gone.
    CROIMeasure onIndexed(1, SInt16(indexed->GetLayerID()), 1, &record, 1, 1);
    CROIMeasure onDeep(2, SInt16(deep->GetLayerID()), 1, &record, 1, 1);
    CROIMeasure onTwelve(3, SInt16(twelve->GetLayerID()), 1, &record, 1, 1);
    // An indexed layer's values are turned round, 255 - 200 = 55, while the deep layer gives the
    // recorded 200 unchanged.
    EXPECT_EQ(onIndexed.GetMaxIntensity(Doc()), 55);
    EXPECT_EQ(onDeep.GetMaxIntensity(Doc()), 200);
    // The largest value follows the depth: 12 bits give 4096 - 1 = 4095.
    EXPECT_EQ(onTwelve.GetMaxValue(Doc()), 4095);
    EXPECT_EQ(onIndexed.GetMaxValue(Doc()), 255);
    EXPECT_EQ(onTwelve.GetLayerDepth(Doc()), 12);
    CBetterString text;
    onDeep.GetLayerName(text, Doc());
    EXPECT_EQ(text, "deep");
    onDeep.GetUnits(text, Doc());
    EXPECT_EQ(text, "microns");
    Doc()->GetLayerManager()->RemoveLayer(deep, true);
    delete deep;
    EXPECT_EQ(onDeep.GetLayerDepth(Doc()), -1);
    onDeep.GetLayerName(text, Doc());
    EXPECT_EQ(text, "???");
    onDeep.GetLayerTimestamp(text, Doc());
    EXPECT_EQ(text, "???");
    EXPECT_TRUE(std::isnan(onDeep.GetLayerTimestampInSeconds(Doc())));
}

TEST_F(MeasureValuesTest, PointsKeepTheirCalibratedPositionThroughAStream)
{
    // The calibration is set before the point is made, because the point is given it on
    // construction and works out its position then.
    Doc()->GetCalibration()->SetCalibration(0.5, 2.0);
    PointMeasureRecord record { { 8, 6 }, 3, 0 };
    CPointMeasure point(4, 1, 1, &record, Doc()->GetCalibration());
    double x, y;
    Doc()->GetCalibration()->CalPoint(record.where, &x, &y);
    EXPECT_EQ(point.GetHLoc(), x);
    EXPECT_EQ(point.GetVLoc(), y);
    Bytes bytes;
    bytes.Put([&](CStream& s) { point.PutTo(s); });
    // The point read back is given no calibration, so its position has to come from the stream.
    CPointMeasure back;
    bytes.Get([&](CStream& s) { back.GetFrom(s); });
    EXPECT_EQ(back.GetHLoc(), x);
    EXPECT_EQ(back.GetPointRec().counter, 3);
    EXPECT_EQ(back.GetNumber(), 4u);
}
