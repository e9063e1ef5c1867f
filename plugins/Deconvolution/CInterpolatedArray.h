#pragma once

// A function sampled at equal spacing from a start position, read between the samples by linear interpolation.
// It also reads one profile of a profile text file: numbers between "{" and "}", separated by ",".

#include "foundation/CCollaborator.h"

#include <vector>

class CStream;

class CInterpolatedArray : public CCollaborator {
public:
    // The reader's limits: values of one profile, and characters of one number's text.
    static constexpr long kMaxProfileValues = 100;
    static constexpr long kMaxTokenLength = 255;

    CInterpolatedArray() = default;

    // Keeps a copy of n values (none for n <= 0).
    virtual void SetSampleData(const double* values, long n);
    // The linearly interpolated value at x; -50 outside start .. start + (count - 1) x spacing or with fewer than
    // two samples.
    virtual double GetSamplePoint(double x) const;
    virtual void SetStart(double value) { start = value; }
    virtual void SetSpacing(double value) { spacing = value; }
    // count x spacing, without the start.
    virtual double GetEnd() const { return double(samples.size()) * spacing; }
    // Reads the next profile of the stream; the samples are the first n - 1 of its n numbers (the last number of
    // every list is read and dropped). Fails with -39 when the stream ends before another "{" with only white
    // space left, and with -50 for a damaged profile: a blank number or one that is no number, more than 100
    // numbers, a number text of 256 characters or more, a missing "}" or other text after the last profile. A
    // failure leaves the samples as they were.
    virtual void ReadFromText(CStream& stream);

    long GetCount() const { return long(samples.size()); }
    const std::vector<double>& GetSamples() const { return samples; }

private:
    std::vector<double> samples;
    double start = 0.0;
    double spacing = 1.0;
};
