#include "CMeasure.h"

#include "MeasureStreams.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CStream.h"
#include "foundation/CTimeStamp.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"

#include <cmath>
#include <limits>

namespace {
constexpr UInt8 kMeasureVersion = 2;
constexpr double kMicroseconds = 1000000.0;
const char kMissing[] = "???";
} // namespace

CMeasure::CMeasure(UInt32 measureNumber, SInt16 layerID, SInt16 unitCode)
    : layer(layerID)
    , number(measureNumber)
    , units(unitCode)
{
}

void CMeasure::PutTo(CStream& stream)
{
    // The mark is not stored: it only serves while the table's rows move.
    stream.PutChar(char(kMeasureVersion));
    measure_streams::PutString(stream, name);
    stream.PutShort(layer);
    stream.PutLong(SInt32(number));
    stream.PutShort(units);
}

void CMeasure::GetFrom(CStream& stream)
{
    const UInt8 version = measure_streams::GetVersion(stream, kMeasureVersion);
    // The values go straight into the members, so a read that fails half way leaves the earlier
    // fields already replaced.
    measure_streams::GetString(stream, name);
    layer = stream.GetShort();
    // The first form held the number in 16 bits, as handed out then.
    number = version < 2 ? UInt32(UInt16(stream.GetShort())) : UInt32(stream.GetLong());
    units = stream.GetShort();
}

CLayer* CMeasure::FindLayer(CBenchMainDocument* document) const
{
    // Negative numbers stand for no layer; a measure made without one has -1.
    if (!document || !document->GetLayerManager() || layer < 0)
        return nullptr;
    return document->GetLayerManager()->FindLayer(layer);
}

void CMeasure::GetLayerName(CBetterString& text, CBenchMainDocument* document) const
{
    CLayer* found = FindLayer(document);
    if (found)
        found->GetLayerName(text);
    else
        text = kMissing;
}

short CMeasure::GetLayerDepth(CBenchMainDocument* document) const
{
    CLayer* found = FindLayer(document);
    if (!found)
        return -1;
    if (found->IsDeepGreyscaleLayer()) {
        // The lock is held while the significant bits are read and is let go on return.
        CLayerLocker lock(found, false);
        return short(found->GetColourInfo());
    }
    return found->GetLayerDepth();
}

void CMeasure::GetUnits(CBetterString& text, CBenchMainDocument* document) const
{
    CCalibration* calibration = document ? document->GetCalibration() : nullptr;
    // The name is the one the calibration has now. Without a calibration even this unit falls
    // through to the list of unit names below.
    if (units == kOtherUnit && calibration) {
        Str255 unit;
        calibration->GetOtherUnitName(unit);
        text = unit;
        return;
    }
    text.LoadIndString(kUnitNamesListID, units);
}

namespace {

// The layer's stamp and the time base's, or false when any of the four is missing.
bool StampsOf(CLayer* layer, CBenchMainDocument* document, CTimeStamp*& stamp, CTimeStamp*& base)
{
    // The document is used only when a layer was found, and FindLayer finds one only in a document
    // with a layer manager. Callers may therefore pass a null document.
    CLayer* baseLayer = layer ? document->GetLayerManager()->GetTimeBaseLayer() : nullptr;
    stamp = layer ? layer->GetTimeStamp() : nullptr;
    base = baseLayer ? baseLayer->GetTimeStamp() : nullptr;
    return stamp && base;
}

} // namespace

void CMeasure::GetLayerTimestamp(CBetterString& text, CBenchMainDocument* document) const
{
    CTimeStamp *stamp, *base;
    if (StampsOf(FindLayer(document), document, stamp, base))
        stamp->GetRelTimeString(text, *base, kTimeStampFormat);
    else
        text = kMissing;
}

double CMeasure::GetLayerTimestampInSeconds(CBenchMainDocument* document) const
{
    CTimeStamp *stamp, *base;
    if (!StampsOf(FindLayer(document), document, stamp, base))
        return std::numeric_limits<double>::quiet_NaN();
    SInt64 microseconds = 0;
    stamp->GetRelativeMicroseconds(microseconds, *base);
    // A layer 1500000 microseconds after the time base gives 1.5, and one before it gives a
    // negative time.
    return double(microseconds) / kMicroseconds;
}

void CMeasure::GetLayerTimestampInSeconds(CBetterString& text, CBenchMainDocument* document) const
{
    const double seconds = GetLayerTimestampInSeconds(document);
    // The number form marks a missing stamp with NaN, so this test covers a missing layer as well
    // as a missing time base.
    if (std::isnan(seconds))
        text = kMissing;
    else
        text = CBetterString(seconds, CBetterString::kGeneralFormat, 0);
}

double CMeasure::GetMaxValue(CBenchMainDocument* document) const
{
    CLayer* found = FindLayer(document);
    // Type codes from 9 up are taken as the number of bits: 12 gives 4096 - 1 = 4095.
    if (found && found->GetImageTypeCode() >= 9)
        return std::ldexp(1.0, int(found->GetImageTypeCode())) - 1;
    return 255;
}
