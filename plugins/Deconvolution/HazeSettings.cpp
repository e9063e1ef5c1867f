/*
 * Turns the settings into a fixed-size record and back, and keeps that record in the user's
 * preferences. The record carries no field tags or version, so WriteTo and ReadFrom must name the
 * same fields in the same order and widths. Saving runs through ToHandle and WriteTo; loading
 * checks the record's size before ReadFrom sees it.
 */
#include "HazeSettings.h"

#include "DeconvolutionGlobals.h"

#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "toolbox/storage/MacMemory.h"

#include <memory>

namespace {

// Zero longs that fill the record: the fields take 94 bytes, and 13 x 4 = 52 more give 146. A new
// field must take its bytes from here to keep the size.
constexpr int kReservedWords = 13;

void PutFlag(CStream& stream, bool flag)
{
    stream.PutChar(flag ? 1 : 0);
}

bool GetFlag(CStream& stream)
{
    return stream.GetChar() != 0;
}

} // namespace

void THazeSettings::WriteTo(CStream& stream) const
{
    stream.PutDouble(removal);
    stream.PutDouble(gain);
    stream.PutDouble(offset);
    stream.PutLong(neighbours);
    PutFlag(stream, nearestOnly);
    PutFlag(stream, smoothing);
    PutFlag(stream, shadow);
    PutFlag(stream, selectedLayers);
    stream.PutDouble(zSpacing);
    stream.PutDouble(0.0); // the former sample pixel size
    stream.PutDouble(cameraPixelSize);
    stream.PutLong(binning);
    stream.PutDouble(refractiveIndex);
    stream.PutDouble(aperture);
    stream.PutDouble(wavelength);
    PutFlag(stream, sameDocument);
    PutFlag(stream, autoGain);
    stream.PutDouble(magnification);
    for (int i = 0; i < kReservedWords; ++i)
        stream.PutLong(0);
}

void THazeSettings::ReadFrom(CStream& stream)
{
    // Reading goes into a copy, assigned only after the last field, so an exception on the way
    // leaves this object unchanged.
    THazeSettings read = *this;
    read.removal = stream.GetDouble();
    read.gain = stream.GetDouble();
    read.offset = stream.GetDouble();
    read.neighbours = stream.GetLong();
    read.nearestOnly = GetFlag(stream);
    read.smoothing = GetFlag(stream);
    read.shadow = GetFlag(stream);
    read.selectedLayers = GetFlag(stream);
    read.zSpacing = stream.GetDouble();
    const double formerSamplePixelSize = stream.GetDouble();
    read.cameraPixelSize = stream.GetDouble();
    read.binning = stream.GetLong();
    read.refractiveIndex = stream.GetDouble();
    read.aperture = stream.GetDouble();
    read.wavelength = stream.GetDouble();
    read.sameDocument = GetFlag(stream);
    read.autoGain = GetFlag(stream);
    read.magnification = stream.GetDouble();
    // With binning 1, a camera pixel of 6.45e-6 and a former sample pixel of 6.45e-8, the
    // magnification comes out as 100.
    if (read.magnification == 0.0)
        read.magnification = formerSamplePixelSize != 0.0
            ? double(read.binning) * read.cameraPixelSize / formerSamplePixelSize
            : magnification;
    *this = read;
}

bool THazeSettings::LoadFromPrefs()
{
    Handle record = GetPrefResource(kRecordType, gRB, kUserPrefLevel);
    if (!record)
        return false;
    // The handle is disposed of on every way out; the stream, living in the inner block, is gone
    // by then.
    ScopeGuard dispose([record] { DisposeHandle(record); });
    if (GetHandleSize(record) != kRecordSize)
        return false;
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record));
        ReadFrom(*stream);
        stream->Close();
    } catch (const CException&) {
        return false;
    }
    return true;
}

Handle THazeSettings::ToHandle() const
{
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(nullptr));
    FailIfNull(stream.get());
    WriteTo(*stream);
    stream->Close();
    // The handle outlives the stream and passes to the caller, who must dispose of it or hand it
    // on.
    Handle record = stream->GetStreamHandle();
    FailIfNull(record);
    // The stream's handle keeps its first block whole: the record is what was written.
    SetHandleSize(record, kRecordSize);
    return record;
}

void THazeSettings::SaveToPrefs() const
{
    Handle record = ToHandle();
    // The preferences take the handle, unless their file cannot be opened.
    if (UpdateOrAddPrefResource(kRecordType, gRB, record, kUserPrefLevel) != 0)
        DisposeHandle(record);
}
