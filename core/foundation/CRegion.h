#pragma once

// Owns exactly one QuickDraw region. A handle given to a constructor or an assignment is copied, never adopted;
// copying a CRegion copies the shape into the region the target already owns.

#include "foundation/CRect.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CRegion {
public:
    CRegion();
    CRegion(const Rect& r);
    CRegion(const CRegion& other);
    CRegion(RgnHandle rgn);
    ~CRegion();

    operator RgnHandle() const { return itsRgn; }

    Boolean PtIn(const Point& p) const;
    Boolean Empty() const;
    void GetBounds(Rect* bounds) const;
    // Whether any part of r meets the region.
    Boolean RectIn(const Rect& r) const;
    Boolean Equal(const CRegion& other) const;

    CRegion& operator=(const CRegion& other);
    CRegion& operator=(const Rect& r);
    CRegion& operator=(RgnHandle rgn);
    void Copy(const CRegion& other);
    void Copy(const Rect& r);
    void Copy(RgnHandle rgn);

    void SectWith(const CRegion& other);
    void UnionWith(const CRegion& other);
    void DiffWith(const CRegion& other);
    void XorWith(const CRegion& other);
    CRegion& operator&=(const CRegion& other);
    CRegion& operator+=(const CRegion& other);
    CRegion& operator-=(const CRegion& other);
    CRegion& operator^=(const CRegion& other);

    CRegion Sect(const CRegion& other) const;
    CRegion Union(const CRegion& other) const;
    CRegion Diff(const CRegion& other) const;
    CRegion Xor(const CRegion& other) const;
    CRegion operator&(const CRegion& other) const { return Sect(other); }
    CRegion operator+(const CRegion& other) const { return Union(other); }
    CRegion operator-(const CRegion& other) const { return Diff(other); }
    CRegion operator^(const CRegion& other) const { return Xor(other); }

    // Arguments are cut to 16 bits; negative insets grow the shape.
    void Inset(int dh, int dv);
    void Offset(int dh, int dv);
    void SetEmpty();
    // Maps the shape from the frame of one rectangle to that of another.
    void Map(const CRect& from, const CRect& to);
    // Starts recording an outline in the current port: the lines drawn until Close form the region's shape.
    void Open();
    void Close();
    // Turns the region into its inner border of the given thickness.
    void MakeOutline(long thickness);
    // Intersects the current port's clip region with the region.
    void SectClip() const;

private:
    typedef void (*SetOperation)(RgnHandle, RgnHandle, RgnHandle);

    static RgnHandle NewRegion();
    // Fails with the QuickDraw error of the last call, when there is one.
    static void CheckQDError();
    void Apply(SetOperation operation, const CRegion& other);
    CRegion Combined(SetOperation operation, const CRegion& other) const;

    RgnHandle itsRgn;
};
