#pragma once

// The stored description of one filter: its name, kind and three wavelength values.

#include "COpticalFilter.h"

class CStream;

class MOpticalFilterPrefData {
public:
    // The size of a record with an empty name, the least a stored filter takes.
    enum : long { kLeastRecordSize = 1 + 2 + 3 * 4 };

    MOpticalFilterPrefData() = default;
    explicit MOpticalFilterPrefData(COpticalFilter& filter);

    // Slots 0-2; any other is an assertion failure.
    void SetWavelength(float value, short slot);
    float GetWavelength(short slot) const;
    // Gives a filter this description: kind, name, then the wavelengths from slot 2 down, so that slot 0, set
    // last, decides its colour.
    void ApplyTo(COpticalFilter& filter) const;

    // Name (length byte and characters), kind (16 bits), three floats; big-endian.
    void PutTo(CStream& stream) const;
    // A record cut short fails and leaves this description as it was.
    void GetFrom(CStream& stream);

    Str255 itsName = { 0 };
    OpFilterType itsType = kFilterKind0;

private:
    float itsWavelengths[COpticalFilter::kWavelengthSlots] = { 0, 0, 0 };
};
