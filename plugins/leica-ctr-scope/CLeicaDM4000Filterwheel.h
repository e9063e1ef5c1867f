#pragma once

// A filter turret of a DM4000-class stand (DM4000, DM4500, DM5000, DM6000): it counts its positions as those
// stands do and answers its probe only on one of them.

#include "CLeicaCTRFilterwheel.h"

class CLeicaDM4000Filterwheel : public CLeicaCTRFilterwheel {
public:
    using CLeicaCTRFilterwheel::CLeicaCTRFilterwheel;

    bool CheckComms() override;

    // Whether the stand's model text names a DM4000-class stand.
    static bool IsDM4000Class(const CBetterString& model);

protected:
    long CountQuery() const override;
};
