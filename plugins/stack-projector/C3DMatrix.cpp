/*
 * Accumulates shifts, scalings and turns in one matrix and applies the result to points. Each
 * operation fills a small matrix of its own and hands it to PostMultiply, the single place where
 * it is combined with what m already holds. IsAxisAligned compares exactly, so after turns it can
 * only be expected to succeed once RoundToWhole has removed the residue of the sines and cosines.
 */
#include "C3DMatrix.h"

#include <cmath>
#include <cstring>

namespace {

// Degrees to radians with the factor stored settings and frames were made with, not the exact value.
constexpr double kRadiansPerDegree = 0.017453292;

void Identity(double (&into)[4][4])
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            into[row][column] = row == column ? 1.0 : 0.0;
}

} // namespace

void C3DMatrix::Init()
{
    Identity(m);
}

void C3DMatrix::Copy(const C3DMatrix& other)
{
    std::memcpy(m, other.m, sizeof m);
}

void C3DMatrix::PostMultiply(const double (&by)[4][4])
{
    // The result is gathered apart from m because each row of m is read again for every column;
    // writing in place would spoil values still needed.
    double product[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m[row][k] * by[k][column];
            product[row][column] = sum;
        }
    std::memcpy(m, product, sizeof m);
}

void C3DMatrix::Translate(long tx, long ty, long tz)
{
    double t[4][4];
    Identity(t);
    // The shift sits in the fourth row, which Transform adds unscaled. A later operation still
    // acts on it: Translate(5, 0, 0) followed by Scale(2, 1, 1) leaves 10 in m[3][0].
    t[3][0] = double(tx);
    t[3][1] = double(ty);
    t[3][2] = double(tz);
    PostMultiply(t);
}

void C3DMatrix::Scale(double sx, double sy, double sz)
{
    double s[4][4];
    Identity(s);
    s[0][0] = sx;
    s[1][1] = sy;
    s[2][2] = sz;
    PostMultiply(s);
}

void C3DMatrix::Rotate(long ax, long ay, long az)
{
    // Quarter turns do not come out exact: 90 * 0.017453292 is 1.57079628, so its cosine is about
    // 0.00000005 instead of 0.
    const double cx = std::cos(ax * kRadiansPerDegree), sx = std::sin(ax * kRadiansPerDegree);
    const double cy = std::cos(ay * kRadiansPerDegree), sy = std::sin(ay * kRadiansPerDegree);
    const double cz = std::cos(az * kRadiansPerDegree), sz = std::sin(az * kRadiansPerDegree);
    const double aboutY[4][4] = { { cy, 0, -sy, 0 }, { 0, 1, 0, 0 }, { sy, 0, cy, 0 }, { 0, 0, 0, 1 } };
    const double aboutX[4][4] = { { 1, 0, 0, 0 }, { 0, cx, sx, 0 }, { 0, -sx, cx, 0 }, { 0, 0, 0, 1 } };
    const double aboutZ[4][4] = { { cz, sz, 0, 0 }, { -sz, cz, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
    PostMultiply(aboutY);
    PostMultiply(aboutX);
    PostMultiply(aboutZ);
}

void C3DMatrix::Transform(double x, double y, double z, double* out) const
{
    for (int column = 0; column < 3; ++column)
        out[column] = x * m[0][column] + y * m[1][column] + z * m[2][column] + m[3][column];
}

void C3DMatrix::RoundToWhole()
{
    // Scale factors are rounded too, so 0.4 becomes 0; this suits only matrices whose values ought
    // to be whole.
    for (auto& row : m)
        for (double& value : row)
            value = std::nearbyint(value);
}

bool C3DMatrix::IsAxisAligned() const
{
    for (const auto& row : m)
        for (const double value : row)
            if (value != std::nearbyint(value))
                return false;
    for (int row = 0; row < 3; ++row) {
        int axes = 0;
        for (int column = 0; column < 3; ++column) {
            const double value = m[row][column];
            if (value != 0 && value != 1 && value != -1)
                return false;
            // A negative zero left by rounding compares equal to 0 and is not counted as an axis.
            axes += value != 0;
        }
        if (axes != 1)
            return false;
    }
    return true;
}
