#include "BrushFootprint.h"

#include "toolbox/quickdraw/QuickDraw.h"

void PaintFootprint(short type, Point p, short width, short height)
{
    const short halfW = short(width >> 1);
    const short halfH = short(height >> 1);
    Rect r { 0, 0, height, width };
    OffsetRect(&r, short(p.h - halfW), short(p.v - halfH));
    switch (type) {
    case kRoundBrush:
        PaintOval(&r);
        break;
    case kSquareBrush:
        PaintRect(&r);
        break;
    case kSlantRightBrush:
        MoveTo(short(p.h - halfW), short(p.v + halfH - 1));
        LineTo(short(p.h + halfW - 1), short(p.v - halfH));
        break;
    case kSlantLeftBrush:
        MoveTo(short(p.h + halfW - 1), short(p.v + halfH - 1));
        LineTo(short(p.h - halfW), short(p.v - halfH));
        break;
    default:
        break;
    }
}

void PaintBrushLine(short type, Point from, Point to, short width, short height)
{
    if (type == kSlantRightBrush || type == kSlantLeftBrush)
        PenSize(2, 2);
    if (from.h == to.h && from.v == to.v) {
        PaintFootprint(type, from, width, height);
        return;
    }
    Bresenham(from, to, [&](Point p) { PaintFootprint(type, p, width, height); });
}
