#pragma once

// A 4-by-4 transform of voxel coordinates to view coordinates, stored row by row. A point is the row vector
// (x, y, z, 1) multiplied from the left, and every operation post-multiplies, so the transform called first is
// the one applied first to a point. The fourth column never divides.

class C3DMatrix {
public:
    C3DMatrix() { Init(); }

    void Init();
    void Copy(const C3DMatrix& other);
    void Translate(long tx, long ty, long tz);
    void Scale(double sx, double sy, double sz);
    // Whole degrees; a point is turned about y, then about x, then about z.
    void Rotate(long ax, long ay, long az);
    // Every value to its nearest whole number: turns by quarter turns and whole shifts become exact.
    void RoundToWhole();
    // Whether the turning part moves each axis onto one axis, forwards or backwards, and every value is whole.
    bool IsAxisAligned() const;

    double At(int row, int column) const { return m[row][column]; }
    // The point transformed, in the order x m00 + y m10 + z m20 + m30 (and likewise for y and z).
    void Transform(double x, double y, double z, double* out) const;

private:
    void PostMultiply(const double (&by)[4][4]);

    double m[4][4];
};
