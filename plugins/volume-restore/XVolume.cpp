/*
 * Keeps a three-dimensional array in a memory handle and works on it element by element. Taking a
 * lock runs through LockSelf, which locks the handle and caches its data address; Elements hands
 * that address out, and UnlockSelf drops it once the handle is no longer locked. The scalar and
 * volume operators all funnel into ApplyToEach and CombineWith, which lock once and then work
 * block by block, while the sum and the extremes are found in one serial pass.
 */
#include "XVolume.h"

#include "XParallelBlocks.h"

#include "foundation/Failure.h"

#include <algorithm>
#include <cstdint>
#include <limits>

template <typename T>
XVolume<T>::XVolume()
    : storage(0)
{
}

template <typename T>
XVolume<T>::XVolume(std::size_t w, std::size_t h, std::size_t d)
    : width(w)
    , height(h)
    , depth(d)
    , storage(ByteCount(w, h, d))
{
}

template <typename T>
XVolume<T>::~XVolume()
{
    XCHECK_IN_DESTRUCTOR(!storage.IsLocked());
}

template <typename T>
std::size_t XVolume<T>::ByteCount(std::size_t w, std::size_t h, std::size_t d)
{
    std::size_t bytes = 0;
    // Each product is checked before the next uses it: 2048 × 2048 × 512 floats pass with
    // 8589934592 bytes, while a w × h that overflows fails even if d is 0. The last bound keeps
    // byte offsets within ptrdiff_t.
    if (__builtin_mul_overflow(w, h, &bytes) || __builtin_mul_overflow(bytes, d, &bytes)
        || __builtin_mul_overflow(bytes, sizeof(T), &bytes)
        || bytes > std::size_t(std::numeric_limits<std::ptrdiff_t>::max()))
        Failure(memFullErr, 0);
    return bytes;
}

template <typename T>
void XVolume<T>::Copy(const XVolume& v)
{
    // Replacing the handle under a held lock would leave callers with pointers into the old block.
    QX_ASSERT(!storage.IsLocked());
    // Sharing the block is the whole copy: the data move only at the first write of either volume.
    storage = v.storage;
    depth = v.depth;
    height = v.height;
    width = v.width;
    volume = nullptr;
}

template <typename T>
void XVolume<T>::LockSelf(XLockMode mode) const
{
    XLockable::LockFor(storage, mode);
    // Read only after the handle is locked, because a write lock on shared storage may give this
    // volume a block of its own.
    volume = static_cast<T*>(storage.GetData());
}

template <typename T>
void XVolume<T>::UnlockSelf(XLockMode mode) const
{
    XLockable::UnlockFor(storage, mode);
    // Locks can overlap, so the address stays until the last one is gone.
    if (!storage.IsLocked())
        volume = nullptr;
}

template <typename T>
T* XVolume<T>::Elements() const
{
    QX_ASSERT(storage.IsLocked());
    QX_ASSERT(volume);
    return volume;
}

template <typename T>
void XVolume<T>::Fill(T value)
{
    XLock lock(*this, kWriteLock);
    std::fill_n(Elements(), GetCount(), value);
}

template <typename T>
void XVolume<T>::CopyFromPlane(T* plane, std::size_t planeWidth, std::size_t planeHeight, long planeX, long planeY,
    long x, long y, long z) const
{
    XLock lock(*this, kReadLock);
    const std::size_t columns = std::min(width, planeWidth);
    const std::size_t rows = std::min(height, planeHeight);
    // Data go from the volume to the plane. In a volume 4 wide and 3 high, (x, y, z) = (1, 2, 1)
    // starts at 12 + 8 + 1 = 21.
    const T* from = Elements() + (width * height * z + width * y + x);
    T* to = plane + (planeY * planeWidth + planeX);
    for (std::size_t row = 0; row < rows; ++row, from += width, to += planeWidth)
        std::copy_n(from, columns, to);
}

template <typename T>
void XVolume<T>::CopyToPlane(const T* plane, std::size_t planeWidth, std::size_t planeHeight, long planeX,
    long planeY, long x, long y, long z)
{
    XLock lock(*this, kWriteLock);
    const std::size_t columns = std::min(width, planeWidth);
    const std::size_t rows = std::min(height, planeHeight);
    T* to = Elements() + (width * height * z + width * y + x);
    const T* from = plane + (planeY * planeWidth + planeX);
    for (std::size_t row = 0; row < rows; ++row, from += planeWidth, to += width)
        std::copy_n(from, columns, to);
}

template <typename T>
T XVolume<T>::FindSum() const
{
    XLock lock(*this, kReadLock);
    const T* p1 = Elements();
    // Accumulated in T and in index order, so for float each addition rounds to single precision.
    T sum = 0;
    for (std::size_t i = 0, count = GetCount(); i < count; ++i)
        sum += p1[i];
    return sum;
}

template <typename T>
T XVolume<T>::FindMax() const
{
    XLock lock(*this, kReadLock);
    const T* p1 = Elements();
    // An empty volume answers minus infinity. NaN elements are passed over, since comparing with
    // them is false.
    T result = -std::numeric_limits<T>::infinity();
    for (std::size_t i = 0, count = GetCount(); i < count; ++i)
        result = std::max(result, p1[i]);
    return result;
}

template <typename T>
T XVolume<T>::FindMin() const
{
    XLock lock(*this, kReadLock);
    const T* p1 = Elements();
    T result = std::numeric_limits<T>::infinity();
    for (std::size_t i = 0, count = GetCount(); i < count; ++i)
        result = std::min(result, p1[i]);
    return result;
}

template <typename T>
template <typename Operation>
XVolume<T>& XVolume<T>::ApplyToEach(Operation operation)
{
    XLock lock(*this, kWriteLock);
    T* p1 = Elements();
    // The operation sees a value but no index, so the result does not depend on how the blocks are
    // cut.
    ForEachBlock(GetCount(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            p1[i] = operation(p1[i]);
    });
    return *this;
}

template <typename T>
template <typename Operation>
XVolume<T>& XVolume<T>::CombineWith(const XVolume& v, Operation operation)
{
    XLock lock(*this, kWriteLock);
    XLock otherLock(v, kReadLock);
    // The loop indexes v by this volume's count. Equal counts alone would not do: 2 × 6 × 1 and 3
    // × 4 × 1 would pair unrelated positions.
    QX_ASSERT(v.GetWidth() == GetWidth());
    QX_ASSERT(v.GetHeight() == GetHeight());
    QX_ASSERT(v.GetDepth() == GetDepth());
    T* p1 = Elements();
    const T* p2 = v.Elements();
    ForEachBlock(GetCount(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            p1[i] = operation(p1[i], p2[i]);
    });
    return *this;
}

template <typename T>
XVolume<T>& XVolume<T>::operator+=(const T& value)
{
    const T term = value;
    return ApplyToEach([term](T a) { return a + term; });
}

template <typename T>
XVolume<T>& XVolume<T>::operator-=(const T& value)
{
    const T term = value;
    return ApplyToEach([term](T a) { return a - term; });
}

template <typename T>
XVolume<T>& XVolume<T>::operator*=(const T& value)
{
    // Copied first because value may refer to an element of this volume: scaling {2, 3} by its own
    // first element must give {4, 6}, not {4, 12}.
    const T factor = value;
    return ApplyToEach([factor](T a) { return a * factor; });
}

template <typename T>
XVolume<T>& XVolume<T>::operator*=(const XVolume& v)
{
    return CombineWith(v, [](T a, T b) { return a * b; });
}

template <typename T>
XVolume<T>& XVolume<T>::operator/=(const XVolume& v)
{
    // Zero divisors are not filtered: 1 / 0 gives infinity and 0 / 0 NaN.
    return CombineWith(v, [](T a, T b) { return a / b; });
}

template <typename T>
XVolume<T>& XVolume<T>::operator-=(const XVolume& v)
{
    return CombineWith(v, [](T a, T b) { return a - b; });
}

// The member bodies are in this source file, not the header, so another element type would need
// its own instantiation here to link.
template class XVolume<float>;
