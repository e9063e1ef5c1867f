#pragma once

// A three-dimensional array of values, x fastest, then y, then z, rows and planes without gaps. Its elements are
// reachable only while it is locked; every operation here takes and releases its own lock. Only the float
// instance exists.

#include "memory/XLock.h"
#include "memory/XMemoryHandle.h"

#include "foundation/FailureReporting.h"

#include <cstddef>

template <typename T>
class XVolume : public XLockable {
public:
    XVolume();
    // The memory is allocated at the first lock and its values are not initialised. A volume whose byte count
    // does not fit the address space fails with memFullErr before anything is allocated.
    XVolume(std::size_t width, std::size_t height, std::size_t depth);
    XVolume(const XVolume&) = delete;
    XVolume& operator=(const XVolume&) = delete;
    ~XVolume() override;

    // Takes v's dimensions and shares its storage until either is written.
    void Copy(const XVolume& v);

    std::size_t GetWidth() const { return width; }
    std::size_t GetHeight() const { return height; }
    std::size_t GetDepth() const { return depth; }
    std::size_t GetCount() const { return width * height * depth; }

    T& operator[](std::size_t index) const
    {
        QX_ASSERT(storage.IsLocked());
        QX_ASSERT(volume);
        return volume[index];
    }
    T& operator()(std::size_t x, std::size_t y, std::size_t z) const { return (*this)[(z * height + y) * width + x]; }
    // The address of element 0 while locked.
    T* Elements() const;

    void Fill(T value);

    void CopyFromPlane(T* plane, std::size_t planeWidth, std::size_t planeHeight, long planeX, long planeY, long x,
        long y, long z) const;
    void CopyToPlane(const T* plane, std::size_t planeWidth, std::size_t planeHeight, long planeX, long planeY, long x,
        long y, long z);

    T FindSum() const;
    T FindMax() const;
    T FindMin() const;
    XVolume& operator+=(const T& value);
    XVolume& operator-=(const T& value);
    XVolume& operator*=(const T& value);
    XVolume& operator*=(const XVolume& v);
    XVolume& operator/=(const XVolume& v);
    XVolume& operator-=(const XVolume& v);

    // The byte count of a volume, refused with memFullErr when it does not fit.
    static std::size_t ByteCount(std::size_t width, std::size_t height, std::size_t depth);

protected:
    void LockSelf(XLockMode mode) const override;
    void UnlockSelf(XLockMode mode) const override;

private:
    template <typename Operation>
    XVolume& CombineWith(const XVolume& v, Operation operation);
    template <typename Operation>
    XVolume& ApplyToEach(Operation operation);

    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t depth = 0;
    mutable T* volume = nullptr;
    XMemoryHandle storage;
};
