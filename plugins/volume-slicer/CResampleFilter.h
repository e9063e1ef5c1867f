#pragma once

// A reconstruction kernel of the resampler: symmetric about 0 and 0 at and beyond its support radius.

class CResampleFilter {
public:
    virtual ~CResampleFilter() = default;
    // The support radius.
    virtual double GetSize() const = 0;
    virtual double GetValue(double x) const = 0;
};
