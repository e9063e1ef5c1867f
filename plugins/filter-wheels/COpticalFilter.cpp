/*
 * Keeps a filter's kind, name and wavelength values, and derives from them the colour it is shown
 * in. The colour is worked out only when slot 0 is set, from the kind held at that moment, so a
 * caller sets the kind first and slot 0 last. Construction from another filter and Clone share one
 * copying routine, which gives each filter a name string of its own.
 */
#include "COpticalFilter.h"

#include "foundation/Failure.h"
#include "image/CColourTable.h"

#include <cmath>

namespace {

constexpr RGBColor kWhite = { 65535, 65535, 65535 };

bool IsSlot(short slot)
{
    return slot >= 0 && slot < COpticalFilter::kWavelengthSlots;
}

// Lets the copying constructor check its source inside the initialiser list, before the first
// member is read through it.
COpticalFilter& Required(COpticalFilter* filter)
{
    if (!filter)
        Failure(memFullErr, 0);
    return *filter;
}

} // namespace

COpticalFilter::COpticalFilter(OpFilterType type)
    : itsType(type)
    , itsName(std::make_unique<CBetterString>())
{
}

COpticalFilter::COpticalFilter(COpticalFilter* source)
    : itsType(Required(source).itsType)
    , itsName(std::make_unique<CBetterString>())
{
    CopyFrom(*source);
}

COpticalFilter::~COpticalFilter() = default;

void COpticalFilter::CopyFrom(const COpticalFilter& source)
{
    itsType = source.itsType;
    for (short slot = 0; slot < kWavelengthSlots; ++slot)
        itsWavelengths[slot] = source.itsWavelengths[slot];
    itsColour = source.itsColour;
    itsHasColour = source.itsHasColour;
    // A fresh string, because each filter deletes its own name; sharing the pointer would free it
    // twice.
    itsName = std::make_unique<CBetterString>(*source.itsName);
}

void COpticalFilter::Clone(COpticalFilter* source)
{
    if (&Required(source) != this)
        CopyFrom(*source);
}

void COpticalFilter::SetType(OpFilterType type)
{
    itsType = type;
}

OpFilterType COpticalFilter::GetType()
{
    return itsType;
}

void COpticalFilter::SetName(const unsigned char* name)
{
    *itsName = name;
}

// Deletes the previous string. Null gives an empty name, so itsName can be dereferenced elsewhere
// without a check.
void COpticalFilter::SetName(CBetterString* name)
{
    itsName.reset(name ? name : new CBetterString);
}

void COpticalFilter::GetName(unsigned char* name)
{
    itsName->GetPStr(name);
}

void COpticalFilter::GetName(CBetterString* name)
{
    *name = *itsName;
}

void COpticalFilter::SetWavelength(float value, short slot)
{
    if (!IsSlot(slot))
        return;
    itsWavelengths[slot] = value;
    // Slots 1 and 2 stop after this reset, with itsHasColour left as it was; setting one of them
    // after slot 0 therefore leaves the colour white.
    itsColour = kWhite;
    if (slot != 0)
        return;
    switch (itsType) {
    case kWavelengthFilter: {
        // Wavelengths outside the visible range (or no number at all) have no colour.
        const bool visible = std::isfinite(value) && value >= 380 && value < 781;
        // The conversion takes whole numbers, so 780.9 is looked up as 780, which is why the limit
        // above is 781.
        itsHasColour = visible && WaveToRGB(short(value), &itsColour) == noErr;
        if (!itsHasColour)
            itsColour = kWhite;
        break;
    }
    case kNeutralDensityFilter:
        CalcNeutralDensityColour();
        itsHasColour = true;
        break;
    default:
        itsHasColour = false;
        break;
    }
}

float COpticalFilter::GetWavelength(short slot)
{
    return IsSlot(slot) ? itsWavelengths[slot] : 0;
}

void COpticalFilter::GetColour(RGBColor* colour)
{
    *colour = itsColour;
}

void COpticalFilter::SetForeColourToFilter()
{
    RGBForeColor(&itsColour);
}

// Transmissions beyond 0-100 % are held at the ends, and a transmission that is not a number reads as 0.
void COpticalFilter::CalcNeutralDensityColour()
{
    // 50 % gives 32767.5, stored as level 32767; 120 % gives 78642 and is held at 65535. The clamp
    // must come before the cast, since converting an out-of-range float to UInt16 is undefined.
    float grey = 65535.0f * itsWavelengths[0] / 100.0f;
    if (std::isnan(grey))
        grey = 0;
    grey = std::fmin(std::fmax(grey, 0.0f), 65535.0f);
    const UInt16 level = UInt16(grey);
    itsColour = { level, level, level };
}
