/*
 * Keeps calibration steps in order and turns them into a flat block and back. GetFullHandle and
 * LoadFromHandle share one layout, a 4-byte count followed by 16 bytes a step, so they must change
 * together.
 */
#include "imageops/CDensityCalibration.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <bit>
#include <cstring>

namespace {
constexpr size_t kCountSize = 4;
constexpr size_t kStepSize = 16;
constexpr OSErr kErrBadCalibrationBlock = 1014;
} // namespace

CDensityCalibration::CDensityCalibration() = default;

CDensityCalibration::~CDensityCalibration() = default;

void CDensityCalibration::AddStep(double pixelValue, double density)
{
    steps.push_back(std::make_unique<CDensityCalibrationStep>(pixelValue, density));
}

const CDensityCalibrationStep* CDensityCalibration::GetStep(long index) const
{
    if (index < 1 || index > CountSteps())
        return nullptr;
    return steps[size_t(index - 1)].get();
}

void CDensityCalibration::RemoveAllSteps()
{
    steps.clear();
}

Handle CDensityCalibration::GetFullHandle() const
{
    if (steps.empty())
        return nullptr;
    // Three steps need 4 + 3 * 16 = 52 bytes.
    Handle block = NewHandle(Size(kCountSize + kStepSize * steps.size()));
    FailIfNull(block);
    auto* bytes = reinterpret_cast<UInt8*>(*block);
    toolbox::StoreBE32(bytes, UInt32(steps.size()));
    bytes += kCountSize;
    for (const auto& step : steps) {
        toolbox::StoreBE64(bytes, std::bit_cast<UInt64>(step->GetPixelValue()));
        toolbox::StoreBE64(bytes + 8, std::bit_cast<UInt64>(step->GetDensity()));
        bytes += kStepSize;
    }
    return block;
}

void CDensityCalibration::LoadFromHandle(char** block)
{
    FailIfNull(block);
    size_t size = size_t(GetHandleSize(block));
    const auto* bytes = reinterpret_cast<const UInt8*>(*block);
    if (size < kCountSize)
        Failure(kErrBadCalibrationBlock, 0);
    UInt32 count = toolbox::LoadBE32(bytes);
    // The size is divided rather than the count multiplied, so a huge count in the block cannot
    // overflow. For 52 bytes, 48 / 16 gives 3 with no remainder, and only a count of 3 passes.
    if ((size - kCountSize) / kStepSize != count || (size - kCountSize) % kStepSize != 0)
        Failure(kErrBadCalibrationBlock, 0);
    // Built aside and moved in at the end, so an allocation that throws midway leaves the old
    // steps in place.
    std::vector<std::unique_ptr<CDensityCalibrationStep>> read;
    read.reserve(count);
    for (bytes += kCountSize; count > 0; --count, bytes += kStepSize)
        read.push_back(std::make_unique<CDensityCalibrationStep>(
            std::bit_cast<double>(toolbox::LoadBE64(bytes)), std::bit_cast<double>(toolbox::LoadBE64(bytes + 8))));
    steps = std::move(read);
}
