/*
 * Converts the settings to a big-endian record of fixed layout and back. Decode checks the size
 * before it reads, then judges each value by itself, so a damaged number costs only its own field.
 * Both directions use the same offsets and must change together.
 */
#include "MicrofocusSettings.h"

#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The eight presets fill bytes 4 to 67, and the step ends at byte 99.
enum : int { kPresetsAt = 4, kTopAt = 68, kBottomAt = 76, kZeroAt = 84, kStepAt = 92 };

double LoadDouble(const UInt8* at)
{
    return std::bit_cast<double>(toolbox::LoadBE64(at));
}

void StoreDouble(UInt8* at, double value)
{
    toolbox::StoreBE64(at, std::bit_cast<UInt64>(value));
}

void LoadPosition(const UInt8* at, double* position)
{
    const double value = LoadDouble(at);
    // A NaN or an infinity leaves the position as it was; -5.0 becomes kWindowMinimum.
    if (std::isfinite(value))
        *position = std::clamp(value, MicrofocusSettings::kWindowMinimum, MicrofocusSettings::kWindowMaximum);
}

} // namespace

bool MicrofocusSettings::Decode(Handle record)
{
    if (!record || GetHandleSize(record) != kRecordSize)
        return false;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    deviceID = toolbox::LoadBE32(bytes);
    for (size_t n = 0; n < presets.size(); ++n)
        LoadPosition(bytes + kPresetsAt + 8 * n, &presets[n]);
    LoadPosition(bytes + kTopAt, &top);
    LoadPosition(bytes + kBottomAt, &bottom);
    LoadPosition(bytes + kZeroAt, &zeroOffset);
    const double step = LoadDouble(bytes + kStepAt);
    // A NaN fails the first comparison and is ignored too.
    if (step > 0.0 && step <= kWindowMaximum - kWindowMinimum)
        stepSize = step;
    return true;
}

Handle MicrofocusSettings::Encode() const
{
    // Cleared, so the 128 bytes after the step are stored as zeros.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes, deviceID);
    for (size_t n = 0; n < presets.size(); ++n)
        StoreDouble(bytes + kPresetsAt + 8 * n, presets[n]);
    StoreDouble(bytes + kTopAt, top);
    StoreDouble(bytes + kBottomAt, bottom);
    StoreDouble(bytes + kZeroAt, zeroOffset);
    StoreDouble(bytes + kStepAt, stepSize);
    return record;
}
