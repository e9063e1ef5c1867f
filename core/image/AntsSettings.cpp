/*
 * Copies two colours and a pattern number out of a preference record at fixed offsets, once the
 * record is known to reach past the last of them, and disposes of the record whether or not it was
 * long enough.
 */
#include "image/AntsSettings.h"

#include "foundation/Preferences.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

constexpr OSType kGeneralPrefs = 'KVPP';
constexpr short kGeneralPrefsID = 128;
constexpr size_t kForegroundOffset = 12;
constexpr size_t kBackgroundOffset = 18;
constexpr size_t kPatternOffset = 34;

// The general record's colours are in the processor's order once its flipper has read it, as an RGBColor is.
RGBColor ReadColour(const UInt8* bytes)
{
    RGBColor colour;
    std::memcpy(&colour, bytes, sizeof colour);
    return colour;
}

} // namespace

bool ReadAntsSettings(AntsSettings& settings)
{
    Handle record = GetPrefResource(kGeneralPrefs, kGeneralPrefsID, 0);
    if (!record)
        return false;
    // The pattern number is the last field read, two bytes at 34, so 36 bytes pass and 35 leave
    // the settings untouched.
    const bool whole = size_t(GetHandleSize(record)) >= kPatternOffset + 2;
    if (whole) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*record);
        settings.foreground = ReadColour(bytes + kForegroundOffset);
        settings.background = ReadColour(bytes + kBackgroundOffset);
        settings.patternID = toolbox::LoadSignedHost16(bytes + kPatternOffset);
    }
    DisposeHandle(record);
    return whole;
}
