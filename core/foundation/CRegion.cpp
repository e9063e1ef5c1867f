#include "foundation/CRegion.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

RgnHandle CRegion::NewRegion()
{
    RgnHandle rgn = NewRgn();
    FailIfNull(rgn);
    return rgn;
}

void CRegion::CheckQDError()
{
    FailIfOSErr(QDError());
}

CRegion::CRegion()
    : itsRgn(NewRegion())
{
}

CRegion::CRegion(const Rect& r)
    : itsRgn(NewRegion())
{
    RectRgn(itsRgn, &r);
}

CRegion::CRegion(const CRegion& other)
    : CRegion(other.itsRgn)
{
}

CRegion::CRegion(RgnHandle rgn)
    : itsRgn(NewRegion())
{
    CopyRgn(rgn, itsRgn);
}

CRegion::~CRegion()
{
    DisposeRgn(itsRgn);
}

Boolean CRegion::PtIn(const Point& p) const
{
    return PtInRgn(p, itsRgn);
}

Boolean CRegion::Empty() const
{
    return EmptyRgn(itsRgn);
}

void CRegion::GetBounds(Rect* bounds) const
{
    GetRegionBounds(itsRgn, bounds);
}

Boolean CRegion::RectIn(const Rect& r) const
{
    return RectInRgn(&r, itsRgn);
}

Boolean CRegion::Equal(const CRegion& other) const
{
    return EqualRgn(itsRgn, other.itsRgn);
}

CRegion& CRegion::operator=(const CRegion& other)
{
    Copy(other);
    return *this;
}

CRegion& CRegion::operator=(const Rect& r)
{
    Copy(r);
    return *this;
}

CRegion& CRegion::operator=(RgnHandle rgn)
{
    Copy(rgn);
    return *this;
}

void CRegion::Copy(const CRegion& other)
{
    Copy(other.itsRgn);
}

void CRegion::Copy(const Rect& r)
{
    RectRgn(itsRgn, &r);
    CheckQDError();
}

void CRegion::Copy(RgnHandle rgn)
{
    if (rgn == itsRgn)
        return;
    CopyRgn(rgn, itsRgn);
    CheckQDError();
}

void CRegion::Apply(SetOperation operation, const CRegion& other)
{
    operation(itsRgn, other.itsRgn, itsRgn);
    CheckQDError();
}

CRegion CRegion::Combined(SetOperation operation, const CRegion& other) const
{
    // The result's destructor disposes of its region when the operation fails.
    CRegion result;
    operation(itsRgn, other.itsRgn, result.itsRgn);
    CheckQDError();
    return result;
}

void CRegion::SectWith(const CRegion& other)
{
    Apply(SectRgn, other);
}

void CRegion::UnionWith(const CRegion& other)
{
    Apply(UnionRgn, other);
}

void CRegion::DiffWith(const CRegion& other)
{
    Apply(DiffRgn, other);
}

void CRegion::XorWith(const CRegion& other)
{
    Apply(XorRgn, other);
}

CRegion& CRegion::operator&=(const CRegion& other)
{
    SectWith(other);
    return *this;
}

CRegion& CRegion::operator+=(const CRegion& other)
{
    UnionWith(other);
    return *this;
}

CRegion& CRegion::operator-=(const CRegion& other)
{
    DiffWith(other);
    return *this;
}

CRegion& CRegion::operator^=(const CRegion& other)
{
    XorWith(other);
    return *this;
}

CRegion CRegion::Sect(const CRegion& other) const
{
    return Combined(SectRgn, other);
}

CRegion CRegion::Union(const CRegion& other) const
{
    return Combined(UnionRgn, other);
}

CRegion CRegion::Diff(const CRegion& other) const
{
    return Combined(DiffRgn, other);
}

CRegion CRegion::Xor(const CRegion& other) const
{
    return Combined(XorRgn, other);
}

void CRegion::Inset(int dh, int dv)
{
    InsetRgn(itsRgn, short(dh), short(dv));
    CheckQDError();
}

void CRegion::Offset(int dh, int dv)
{
    OffsetRgn(itsRgn, short(dh), short(dv));
    CheckQDError();
}

void CRegion::SetEmpty()
{
    SetEmptyRgn(itsRgn);
    CheckQDError();
}

void CRegion::Map(const CRect& from, const CRect& to)
{
    MapRgn(itsRgn, &from, &to);
    CheckQDError();
}

void CRegion::Open()
{
    OpenRgn();
    CheckQDError();
}

void CRegion::Close()
{
    CloseRgn(itsRgn);
    CheckQDError();
}

void CRegion::MakeOutline(long thickness)
{
    CRegion inner(*this);
    inner.Inset(short(thickness), short(thickness));
    DiffWith(inner);
}

void CRegion::SectClip() const
{
    CRegion clip;
    GetClip(clip.itsRgn);
    clip.SectWith(*this);
    SetClip(clip.itsRgn);
}
