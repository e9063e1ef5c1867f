/*
 * Stores a calibration as a flat record in a handle and reads it back through handle streams. The
 * record has no tags, so both functions must keep the same fields in the same order and widths.
 */
#include "image/CalibrationSettings.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CCalibration.h"

#include <cstring>
#include <memory>

namespace {

constexpr int kReservedLongs = 8;
constexpr UInt16 kFirstUnit = 1;

} // namespace

void WriteCalibrationSettings(const CalibrationSettings& settings, Handle record)
{
    SetHandleSize(record, 0);
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(record));
    stream->PutDouble(settings.unitsPerPixelX);
    stream->PutDouble(settings.unitsPerPixelY);
    stream->PutShort(SInt16(settings.unit));
    stream->PutChar(settings.squarePixels ? 1 : 0);
    stream->PutChar(settings.yAxisUp ? 1 : 0);
    stream->PutStr255(settings.unitName);
    // With the name's length byte the fixed part is 53 bytes, so a two-letter unit name gives a
    // record of 55.
    for (int n = 0; n < kReservedLongs; ++n)
        stream->PutLong(0);
    stream->Close();
}

CalibrationSettings ReadCalibrationSettings(Handle record)
{
    if (!record || GetHandleSize(record) == 0)
        Failure(kErrNoSuchCalibration, 0);
    CalibrationSettings settings;
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record));
        // Declared after the stream, so it closes the stream before the pointer deletes it, also
        // when a read throws.
        ScopeGuard close([&] { stream->Close(); });
        settings.unitsPerPixelX = stream->GetDouble();
        settings.unitsPerPixelY = stream->GetDouble();
        settings.unit = UInt16(stream->GetShort());
        settings.squarePixels = stream->GetChar() != 0;
        settings.yAxisUp = stream->GetChar() != 0;
        stream->GetStr255(settings.unitName);
        for (int n = 0; n < kReservedLongs; ++n)
            stream->GetLong();
    } catch (const CException&) {
        Failure(kErrNoSuchCalibration, 0);
    }
    // Unit 0, the default of a fresh CalibrationSettings, is refused here.
    if (settings.unit < kFirstUnit || settings.unit > kOtherUnit)
        Failure(kErrNoSuchCalibration, 0);
    return settings;
}
