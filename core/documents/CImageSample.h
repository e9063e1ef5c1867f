#pragma once

#include "foundation/CBetterString.h"

// A row of integer values taken from an image, with its summary statistics: the histogram sampler makes them,
// the sample graph draws them.
class CImageSample {
public:
    // What GetInfo answers.
    enum Info : int { kInfoMax = 1, kInfoMin = 2, kInfoMean = 3, kInfoModal = 4, kInfoMedian = 5 };

    CImageSample();
    virtual ~CImageSample();

    virtual int GetCount() const;
    virtual int GetMean() const;
    virtual int GetModal() const;
    virtual int GetMedian() const;
    virtual int GetMax() const;
    virtual int GetMaxValue() const;
    virtual int GetMin() const;
    virtual int GetValue(int index) const = 0;
    virtual void SetMaxValue(int value);
    // One of the statistics by its Info number; 0 for any other number.
    virtual int GetInfo(int which) const;
    virtual void SetName(const CBetterString& text);
    virtual CBetterString GetName() const;

protected:
    int count;
    int mean;
    int modal;
    int median;
    int max;
    int min;
    // The top of the value scale used for drawing and for the modal and median.
    int maxValue;
    CBetterString name;
};
