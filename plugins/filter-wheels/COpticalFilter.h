#pragma once

// What sits in one position of a filter wheel: a kind, a name, up to three wavelength values and the colour the
// palettes show it in, which slot 0 decides: a wavelength filter takes the colour of its wavelength, a
// neutral-density filter a grey of its transmission; other kinds have none (white).

#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>

enum OpFilterType : SInt32 {
    kFilterKind0 = 0,
    kFilterKind1 = 1,
    kWavelengthFilter = 2,
    kNeutralDensityFilter = 5
};

class COpticalFilter {
public:
    enum : short { kWavelengthSlots = 3 };

    explicit COpticalFilter(OpFilterType type);
    // A copy of the source; null raises -108.
    explicit COpticalFilter(COpticalFilter* source);
    virtual ~COpticalFilter();
    COpticalFilter(const COpticalFilter&) = delete;
    COpticalFilter& operator=(const COpticalFilter&) = delete;

    // Setting the kind leaves the colour as it is.
    virtual void SetType(OpFilterType type);
    virtual OpFilterType GetType();
    virtual void SetName(const unsigned char* name);
    // The filter takes the string over.
    virtual void SetName(CBetterString* name);
    virtual void GetName(unsigned char* name);
    virtual void GetName(CBetterString* name);
    // Slots 0-2; a value set resets the colour, and slot 0 gives it anew by the kind. Other slots are ignored
    // (and read 0).
    virtual void SetWavelength(float value, short slot);
    virtual float GetWavelength(short slot);
    virtual void GetColour(RGBColor* colour);
    virtual void SetForeColourToFilter();
    // Becomes a copy of the source (null raises -108; itself, nothing).
    virtual void Clone(COpticalFilter* source);
    // A grey of the transmission in slot 0 (per cent): 100 white, 0 black.
    virtual void CalcNeutralDensityColour();

    bool HasColour() const { return itsHasColour; }

private:
    void CopyFrom(const COpticalFilter& source);

    OpFilterType itsType;
    float itsWavelengths[kWavelengthSlots] = { 0, 0, 0 };
    std::unique_ptr<CBetterString> itsName;
    RGBColor itsColour = { 65535, 65535, 65535 };
    Boolean itsHasColour = true;
};
