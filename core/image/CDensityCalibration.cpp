/*
 * Passes a raw pixel value through a chain of calibration steps, each step's output becoming the
 * next one's input, and turns the chain into a handle and back. The records themselves are written
 * and read by the steps; here only the count in front of them is handled. Two further helpers tell
 * which images and layers hold index values, and give a new step the matching input range.
 */
#include "image/CDensityCalibration.h"

#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/StreamMakers.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/ImageKinds.h"

#include <algorithm>
#include <memory>

namespace {

// The smallest step record: the fixed fields and three empty texts.
constexpr long kLeastStepRecordSize = 4 + 58 + 3 * 5;
constexpr long kMostDeepBits = 16;

bool IsDeepTypeCode(unsigned long code)
{
    return code > 8;
}

} // namespace

double CDensityCalibration::GetMappedValueFor(double value) const
{
    for (const CDensityCalibrationStep& step : *this)
        value = step.GetMappedValueFor(value);
    return value;
}

Handle CDensityCalibration::GetFullHandle() const
{
    if (empty())
        return nullptr;
    std::unique_ptr<CHandleStream> stream(NewOutputHandleStream(nullptr));
    try {
        stream->PutLong(SInt32(size()));
        for (const CDensityCalibrationStep& step : *this)
            step.SaveTo(*stream);
        stream->Close();
    } catch (...) {
        // The unique_ptr gives the stream up first, so that it does not delete it again after
        // DisposeAll.
        stream.release()->DisposeAll();
        throw;
    }
    return stream->GetStreamHandle();
}

void CDensityCalibration::LoadFromHandle(Handle h)
{
    FailIfNull(h);
    std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(h));
    FailIfNull(stream.get());
    if (stream->Remaining() < 4)
        Failure(kErrDensityStepLoad, 0);
    SInt32 count = stream->GetLong();
    // Checked before the vector is allocated, so a damaged count cannot ask for huge memory: with
    // 200 bytes left, 200 / 77 allows at most 2 steps.
    if (count < 0 || count > stream->Remaining() / kLeastStepRecordSize)
        Failure(kErrDensityStepLoad, 0);
    // Read aside: a bad record leaves the calibration as it was.
    std::vector<CDensityCalibrationStep> read(static_cast<size_t>(count));
    for (CDensityCalibrationStep& step : read)
        step.LoadFrom(*stream);
    stream->Close();
    swap(read);
}

void CDensityCalibration::RemoveInvalidSteps()
{
    // Such a step hands its input on unchanged, so erasing it alters no mapped value, though it
    // can change which step supplies the output units.
    std::erase_if(*this, [](const CDensityCalibrationStep& step) { return !step.IsValid(); });
}

CBetterString CDensityCalibration::GetOutputUnits() const
{
    if (empty())
        return CBetterString(kDensityUnitsTexts, 1);
    return back().GetOutputUnits();
}

Boolean CDensityCalibration::IsIndexGWorld(const CGWorld* image)
{
    if (!image)
        return false;
    return IsDeepGrayGW(image) || image->GetDepth() == 8;
}

Boolean CDensityCalibration::IsIndexLayer(const CLayer* layer)
{
    if (!layer)
        return false;
    unsigned long code = layer->GetImageTypeCode();
    return code == 5 || code == 6 || IsDeepTypeCode(code);
}

void CDensityCalibration::SetStepLimits(CDensityCalibrationStep* step, const CLayer* layer)
{
    FailIfNull(step);
    // A null layer counts as code 0 and so ends in the assertion, leaving the step's range
    // untouched.
    unsigned long code = layer ? layer->GetImageTypeCode() : 0;
    if (code == 5 || code == 6)
        SetStepLimitsForBits(step, 8);
    else if (IsDeepTypeCode(code) && code <= kMostDeepBits)
        SetStepLimitsForBits(step, long(code));
    else
        QX_ASSERT(false);
}

void CDensityCalibration::SetStepLimits(CDensityCalibrationStep* step, const CGWorld* image)
{
    FailIfNull(step);
    if (IsDeepGrayGW(image) && image->GetColourInfo() > 8 && image->GetColourInfo() <= kMostDeepBits)
        SetStepLimitsForBits(step, image->GetColourInfo());
    else if (image && image->GetDepth() == 8)
        SetStepLimitsForBits(step, 8);
    else
        QX_ASSERT(false);
}

void CDensityCalibration::SetStepLimitsForBits(CDensityCalibrationStep* step, long bits)
{
    // 12 bits give 0 to 4095, one input per raw value.
    step->SetXRange(0, double((1L << bits) - 1), 1);
}
