/*
 * Keeps a row of 32-bit values in one memory handle, works out its statistics and moves its values
 * along the index axis. SetResolution allocates the row, while Offset and Scale go through
 * MoveValues, which builds a second row and swaps it in. CalcStats stores its results in the
 * object, and they describe the values as of that call: SetValue, Offset and Scale do not refresh
 * them.
 */
#include "documents/CImageSampleLinear.h"

#include "foundation/Failure.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct HandleDeleter {
    void operator()(Handle h) const { DisposeHandle(h); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter>;

constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };

} // namespace

CImageSampleLinear::CImageSampleLinear()
    : data(nullptr)
    , colour(kWhite)
{
    SetResolution(count);
}

CImageSampleLinear::~CImageSampleLinear()
{
    EmptyData();
}

const SInt32* CImageSampleLinear::Values() const
{
    return data ? reinterpret_cast<const SInt32*>(*data) : nullptr;
}

SInt32* CImageSampleLinear::MutableValues()
{
    return data ? reinterpret_cast<SInt32*>(*data) : nullptr;
}

// With count 0 an index from 0 up comes out as -1, so callers must rule out an empty row first.
int CImageSampleLinear::ClampIndex(int index) const
{
    if (index < 0)
        return 0;
    return index >= count ? count - 1 : index;
}

int CImageSampleLinear::GetValue(int index) const
{
    const SInt32* values = Values();
    if (!values || count <= 0)
        return 0;
    return values[ClampIndex(index)];
}

void CImageSampleLinear::SetValue(int index, int value)
{
    SInt32* values = MutableValues();
    if (!values || count <= 0)
        return;
    values[ClampIndex(index)] = value;
}

void CImageSampleLinear::CommonInit()
{
    SetResolution(count);
}

void CImageSampleLinear::EmptyData()
{
    DisposeHandle(data);
    data = nullptr;
}

void CImageSampleLinear::SetResolution(int n)
{
    EmptyData();
    // Set before the allocation: after a failure count is still the new length while data is null,
    // so readers must check the pointer too.
    count = n < 0 ? 0 : n;
    data = NewHandle(Size(count) * Size(sizeof(SInt32)));
    if (!data)
        Failure(memFullErr, 0);
}

int CImageSampleLinear::GetResolution() const
{
    return count;
}

CImageSampleLinear* CImageSampleLinear::Copy() const
{
    auto copy = std::make_unique<CImageSampleLinear>();
    copy->SetResolution(count);
    if (const SInt32* values = Values())
        std::copy(values, values + count, copy->MutableValues());
    copy->colour = colour;
    copy->mean = mean;
    copy->modal = modal;
    copy->median = median;
    copy->max = max;
    copy->min = min;
    copy->maxValue = maxValue;
    copy->name = name;
    return copy.release();
}

void CImageSampleLinear::SetColour(const RGBColor* newColour)
{
    if (newColour)
        colour = *newColour;
}

RGBColor* CImageSampleLinear::GetColour()
{
    return &colour;
}

void CImageSampleLinear::CalcStats(int flags)
{
    const SInt32* values = Values();
    const int top = maxValue;
    mean = modal = median = max = min = 0;
    if (count <= 0 || !values)
        return;
    max = min = values[0];
    // A wide sum: a long row of large values would overflow 32 bits.
    long long sum = values[0];
    for (int i = 1; i < count; ++i) {
        max = std::max<int>(max, values[i]);
        min = std::min<int>(min, values[i]);
        sum += values[i];
    }
    mean = int(sum / count);
    if ((flags & kStatsWithoutModalAndMedian) || top < 2)
        return;
    // How often each value below the top occurs; other values are not counted.
    std::vector<long> occurrences(size_t(top), 0);
    for (int i = 0; i < count; ++i)
        if (values[i] >= 0 && values[i] < top)
            ++occurrences[size_t(values[i])];
    // The strict comparison keeps the lowest value on a tie.
    for (int v = 1; v < top; ++v)
        if (occurrences[size_t(v)] > occurrences[size_t(modal)])
            modal = v;
    long below = occurrences[0];
    // Ends at the largest v with fewer than count / 2 counted values below it: 1, 1, 3, 5 with a
    // top of 8 give 1.
    for (int v = 1; v < top; ++v) {
        if (below < count / 2)
            median = v;
        below += occurrences[size_t(v)];
    }
}

void CImageSampleLinear::FindMinMaxWithClamp(long* low, long* high, long clamp) const
{
    const SInt32* values = Values();
    if (!values)
        Failure(memFullErr, 0);
    // Nothing to ignore: high is then count itself, one past the last index.
    if (clamp <= 0) {
        *low = 0;
        *high = count;
        return;
    }
    long sum = 0;
    long used = 0;
    while (used < count && sum < clamp)
        sum += values[used++];
    *low = used;
    // For 5, 0, 0, 7, 2 and a clamp of 3, low is 1 and high is 3, since 2 + 7 is the first sum
    // from the end to reach 3.
    sum = 0;
    *high = -1;
    for (long i = count - 1; i >= 0; --i) {
        sum += values[i];
        if (sum >= clamp) {
            *high = i;
            break;
        }
    }
}

template <class Target> void CImageSampleLinear::MoveValues(Target target)
{
    OwnedHandle moved(NewHandleClear(Size(count) * Size(sizeof(SInt32))));
    if (!moved)
        Failure(memFullErr, 0);
    const SInt32* values = Values();
    auto* to = reinterpret_cast<SInt32*>(*moved);
    // The target is limited while still 64 bits wide, because narrowing a huge one to int first
    // could turn it into a valid index.
    for (long i = 0; values && i < count; ++i)
        to[ClampIndex(int(std::clamp<long long>(target(i), -1, count)))] += values[i];
    DisposeHandle(data);
    data = moved.release();
}

void CImageSampleLinear::Offset(long shift)
{
    // Shifting 1, 2, 3, 4 by 1 gives 0, 1, 2, 7: the last two values share the end.
    MoveValues([shift](long i) { return (long long)i + shift; });
}

void CImageSampleLinear::Scale(double factor, long origin)
{
    MoveValues([factor, origin](long i) {
        double target = std::trunc(double(i - origin) * factor + double(origin));
        // An infinite factor times a distance of 0 is not a number, which clamp would let through
        // to the integer conversion.
        if (std::isnan(target))
            return 0LL;
        return (long long)std::clamp(target, -1.0, 2147483647.0);
    });
}
