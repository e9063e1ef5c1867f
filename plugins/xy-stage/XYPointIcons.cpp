#include "XYPointIcons.h"

#include "image/CGWorld.h"

#include <algorithm>

XYPointIcons::XYPointIcons()
    : itsIcons(std::make_unique<CGWorld>(short(kPicture)))
{
    itsIcons->SetBoundsOrigin(0, 0);
}

XYPointIcons::~XYPointIcons() = default;

void XYPointIcons::Plot(short n, Point centre) const
{
    const short index = std::clamp<short>(n, 0, short(kCount - 1));
    const Rect from = { 0, short(index * kSide), kSide, short(index * kSide + kSide) };
    const Rect to = { short(centre.v - 4), short(centre.h - 4), short(centre.v - 4 + kSide), short(centre.h - 4 + kSide) };
    GrafPtr port = nullptr;
    GetPort(&port);
    itsIcons->CopyOut(port, &from, &to, srcOr, nullptr);
}

void XYPointIcons::PlotColourIcon(short id, Point anchor, bool centred)
{
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    Rect r = (**icon).iconPMap.bounds;
    short h = short(anchor.h - r.left);
    short v = short(anchor.v - r.top);
    if (centred) {
        h = short(h - (r.right - r.left) / 2);
        v = short(v - (r.bottom - r.top) / 2);
    }
    OffsetRect(&r, h, v);
    PlotCIconHandle(&r, kAlignAbsoluteCenter, kTransformNone, icon);
    DisposeCIcon(icon);
}
