/*
 * Stores the summary numbers and the name of a sample and hands them out as they are. Nothing here
 * calculates a statistic: they are protected fields that start at 0 for a derived class to fill,
 * and only the top of the scale and the name have setters.
 */
#include "documents/CImageSample.h"

namespace {
// GetCount answers this until a derived class stores its own count.
constexpr int kDefaultCount = 255;
}

CImageSample::CImageSample()
    : count(kDefaultCount)
    , mean(0)
    , modal(0)
    , median(0)
    , max(0)
    , min(0)
    , maxValue(0)
{
}

CImageSample::~CImageSample() = default;

int CImageSample::GetCount() const
{
    return count;
}

int CImageSample::GetMean() const
{
    return mean;
}

int CImageSample::GetModal() const
{
    return modal;
}

int CImageSample::GetMedian() const
{
    return median;
}

int CImageSample::GetMax() const
{
    return max;
}

int CImageSample::GetMaxValue() const
{
    return maxValue;
}

int CImageSample::GetMin() const
{
    return min;
}

void CImageSample::SetMaxValue(int value)
{
    maxValue = value;
}

int CImageSample::GetInfo(int which) const
{
    switch (which) {
    case kInfoMax:
        return max;
    case kInfoMin:
        return min;
    case kInfoMean:
        return mean;
    case kInfoModal:
        return modal;
    case kInfoMedian:
        return median;
    default:
        return 0;
    }
}

void CImageSample::SetName(const CBetterString& text)
{
    name = text;
}

CBetterString CImageSample::GetName() const
{
    return name;
}
