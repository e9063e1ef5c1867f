#pragma once

// A uniformly sampled function read back with linear interpolation.

#include <vector>

class XInterpolatedArray {
public:
    virtual ~XInterpolatedArray() = default;

    // Replaces the samples by a copy of count values.
    virtual void SetSampleData(const double* samples, long count);
    // The interpolated value at position; 0 at or beyond the last sample, and below the start.
    virtual double GetSamplePoint(double position) const;
    virtual void SetSpacing(double newSpacing) { spacing = newSpacing; }
    void SetStart(double newStart) { start = newStart; }

private:
    std::vector<double> data;
    double start = 0.0;
    double spacing = 1.0;
};
