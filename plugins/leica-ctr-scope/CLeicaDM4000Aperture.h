#pragma once

// A diaphragm of a DM4000-class stand: it reads its range with the queries of those stands, on every unit, and
// answers its probe with its largest value.

#include "CLeicaCTRAperture.h"

class CLeicaDM4000Aperture : public CLeicaCTRAperture {
public:
    using CLeicaCTRAperture::CLeicaCTRAperture;

protected:
    long LargestQuery() const override { return itsUnitBase + 27; }
    long SmallestQuery() const override { return itsUnitBase + 28; }
    long ProbeQuery() const override { return itsUnitBase + 27; }
    bool FixedRange() const override { return false; }
};
