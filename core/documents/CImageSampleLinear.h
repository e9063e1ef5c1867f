#pragma once

#include "documents/CImageSample.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

// A sample of count 32-bit values held in a memory handle, with the colour of its curve. An index below 0
// reads and writes value 0, one past the end the last value.
class CImageSampleLinear : public CImageSample {
public:
    // CalcStats flags: bit 0 leaves out the modal and median.
    enum : int { kStatsWithoutModalAndMedian = 1 };

    // A white sample of 255 values (not cleared).
    CImageSampleLinear();
    ~CImageSampleLinear() override;
    CImageSampleLinear(const CImageSampleLinear&) = delete;
    CImageSampleLinear& operator=(const CImageSampleLinear&) = delete;

    int GetValue(int index) const override;

    // Gives the sample the resolution of its count.
    virtual void CommonInit();
    virtual void EmptyData();
    // A new sample with a copy of the values, the colour, the statistics and the name; the caller owns it.
    virtual CImageSampleLinear* Copy() const;
    // count becomes n, with n values not cleared; no memory fails -108 and leaves the sample without values.
    virtual void SetResolution(int n);
    virtual int GetResolution() const;
    virtual void CalcStats(int flags);
    virtual void SetValue(int index, int value);
    virtual void SetColour(const RGBColor* newColour);
    virtual RGBColor* GetColour();
    // The index range left when clamp counts are ignored at each end: low is one past the index where the
    // running sum from the start reaches clamp, high the index where the sum from the end reaches it (-1 when
    // it never does). A sample without values fails -108.
    virtual void FindMinMaxWithClamp(long* low, long* high, long clamp) const;
    // Moves every value shift places along the index axis, adding up the values that land on one index;
    // those moved past either end land on the end.
    virtual void Offset(long shift);
    // Moves value i to trunc((i - origin) * factor + origin), as Offset does.
    virtual void Scale(double factor, long origin);

    // The values themselves, for readers that walk them all; null without values.
    const SInt32* Values() const;

protected:
    SInt32* MutableValues();
    int ClampIndex(int index) const;
    // Moves the values to target (index), adding them up in a new cleared array of the same length.
    template <class Target> void MoveValues(Target target);

    Handle data;
    RGBColor colour;
};
