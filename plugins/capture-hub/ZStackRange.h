#pragma once

// Where a z-stack runs, in the drive's units of 0.1 um. Between the drive's limits when the user set both;
// otherwise a small range centred on where the drive stands, kept within the one limit that is set. A drive's
// limits that are not in force span its whole travel: a stack over them would drive the objective into the slide.

class CFocusDrive;

struct ZStackRange {
    // Half the range of a stack without limits: 10 um either side of the drive's position.
    static constexpr long kHalfUnlimitedRange = 100;

    long bottom = 0;
    long top = 0;
};

ZStackRange ZStackRangeOf(CFocusDrive& drive);
