#pragma once

// A two-component vector: element 0 is x (horizontal), element 1 is y (vertical). Its length is taken in single
// precision, so that lines and steps measured from it come out as they always have.

#include "foundation/FailureReporting.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cmath>

template <class T> class X2Vector {
public:
    X2Vector() = default;
    X2Vector(T x, T y)
        : elements { x, y }
    {
    }
    explicit X2Vector(const Point& p)
        : elements { T(p.h), T(p.v) }
    {
    }

    static constexpr long GetSize() { return 2; }
    T& operator[](long index)
    {
        QX_ASSERT(index < GetSize());
        return elements[index];
    }
    const T& operator[](long index) const
    {
        QX_ASSERT(index < GetSize());
        return elements[index];
    }
    T X() const { return elements[0]; }
    T Y() const { return elements[1]; }

    X2Vector operator+(const X2Vector& o) const { return { elements[0] + o.elements[0], elements[1] + o.elements[1] }; }
    X2Vector operator-(const X2Vector& o) const { return { elements[0] - o.elements[0], elements[1] - o.elements[1] }; }
    X2Vector operator*(T f) const { return { elements[0] * f, elements[1] * f }; }
    X2Vector operator/(T f) const { return { elements[0] / f, elements[1] / f }; }
    X2Vector& operator+=(const X2Vector& o) { return *this = *this + o; }
    X2Vector& operator-=(const X2Vector& o) { return *this = *this - o; }
    bool operator==(const X2Vector& o) const = default;

    T Dot(const X2Vector& o) const { return elements[0] * o.elements[0] + elements[1] * o.elements[1]; }
    T Length() const { return T(std::sqrt(float(Dot(*this)))); }
    X2Vector& Normalise()
    {
        const T length = Length();
        if (length != T(0))
            *this = *this / length;
        return *this;
    }
    // Each element truncated toward zero (the caller keeps the values within a coordinate's range).
    Point ToPoint() const
    {
        Point p;
        p.h = short(elements[0]);
        p.v = short(elements[1]);
        return p;
    }

private:
    T elements[2] {};
};
