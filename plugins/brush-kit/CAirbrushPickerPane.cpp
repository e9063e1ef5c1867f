#include "CAirbrushPickerPane.h"

#include "CColourSelectorPane.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <cstdlib>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr short kStandardColours = 8;
constexpr short kLargestDrop = 10;

// |Random() remainder n|; 0 for an empty range.
short RandomBelow(short n)
{
    return n > 0 ? short(std::abs(Random() % n)) : 0;
}

std::unique_ptr<CGWorld> NewWorld(const Rect& r, short depth)
{
    try {
        return std::make_unique<CGWorld>(&r, depth, nullptr, 0);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

CAirbrushPickerPane::CAirbrushPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetUpOSPorts();
}

CAirbrushPickerPane::~CAirbrushPickerPane() = default;

void CAirbrushPickerPane::GetAirParams(short* radius, short* flow, short* mode) const
{
    *radius = itsRadius;
    *flow = itsFlow;
    *mode = itsMode;
}

void CAirbrushPickerPane::SetAirParams(short radius, short flow, short mode)
{
    if (radius < kSmallestRadius || radius > kLargestRadius || flow < 0 || flow > kLargestFlow || mode < kDiscMode
        || mode > kDarkenMode)
        return;
    itsRadius = radius;
    itsFlow = flow;
    itsMode = mode;
    SetUpOSPorts();
    Refresh();
}

void CAirbrushPickerPane::SetUpOSPorts()
{
    const Rect s { 0, 0, short(2 * itsRadius), short(2 * itsRadius) };
    itsDisc = NewWorld(s, 8);
    if (itsDisc) {
        CGWLocker lock(itsDisc.get(), true);
        RGBBackColor(&kWhite);
        EraseRect(&s);
        RGBForeColor(&itsColour);
        PaintOval(&s);
        RGBForeColor(&kBlack);
    }
    itsMask = NewWorld(s, 32);
    if (!itsMask)
        return;
    CGWLocker lock(itsMask.get(), true);
    RGBBackColor(&kWhite);
    EraseRect(&s);
    Rect ring = s;
    InsetRect(&ring, 1, 1);
    const double step = (itsFlow + 1) * 65535.0 / (itsRadius * 100.0);
    for (double level = 65535.0; level >= 0 && !EmptyRect(&ring); level -= step) {
        const UInt16 grey = UInt16(level);
        const RGBColor colour { grey, grey, grey };
        RGBForeColor(&colour);
        FrameOval(&ring);
        InsetRect(&ring, 1, 1);
    }
    RGBForeColor(&kBlack);
}

void CAirbrushPickerPane::Airbrush(Point p)
{
    const Rect spray { short(p.v - itsRadius), short(p.h - itsRadius), short(p.v + itsRadius), short(p.h + itsRadius) };
    toolbox::OwnedRegion saved;
    toolbox::OwnedRegion circle;
    GetClip(saved.get());
    ScopeGuard restore([&] { SetClip(saved.get()); });
    OpenRgn();
    FrameOval(&spray);
    CloseRgn(circle.get());
    SectRgn(circle.get(), saved.get(), circle.get());
    SetClip(circle.get());
    switch (itsMode) {
    case kSplatterMode:
    case kRandomSplatterMode:
        SplatterPaint(&spray);
        break;
    case kBlendMode:
        AirPaint(&spray, blend);
        break;
    case kLightenMode:
        AirPaint(&spray, addMax);
        break;
    case kDarkenMode:
        AirPaint(&spray, adMin);
        break;
    default:
        AirPaint(&spray, 0);
        break;
    }
}

void CAirbrushPickerPane::AirPaint(const Rect* r, short mode)
{
    if (!itsDisc || !itsMask)
        return;
    Rect source = *r;
    OffsetRect(&source, short(-r->left), short(-r->top));
    Rect destination = *r;
    OffsetRect(&destination, short((-destination.left) % 4), 0);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    GrafPtr port;
    GetPort(&port);
    CGWLocker discLock(itsDisc.get(), false);
    CGWLocker maskLock(itsMask.get(), false);
    CopyDeepMask(reinterpret_cast<const BitMap*>(*itsDisc->GetPixMap(false)),
        reinterpret_cast<const BitMap*>(*itsMask->GetPixMap(false)), GetPortBitMapForCopyBits(port), &source, &source,
        &destination, short(ditherCopy + mode), nullptr);
}

void CAirbrushPickerPane::SplatterPaint(const Rect* r)
{
    const short side = short(r->right - r->left);
    const short drops = RandomBelow(short(itsFlow + 1));
    CTabHandle table = itsMode == kRandomSplatterMode ? GetCTable(kStandardColours) : nullptr;
    ScopeGuard dropTable([&] {
        if (table)
            DisposeCTable(table);
    });
    for (short i = 0; i < drops; ++i) {
        const short d = RandomBelow(kLargestDrop);
        // A drop as large as the square has no room to move: it sits at the top-left.
        const short h = short(r->left + RandomBelow(short(side - d)));
        const short v = short(r->top + RandomBelow(short(side - d)));
        RGBColor colour = itsColour;
        if (table)
            colour = (**table).ctTable[std::min<short>(RandomBelow(255), (**table).ctSize)].rgb;
        RGBForeColor(&colour);
        const Rect drop { v, h, short(v + d), short(h + d) };
        PaintOval(&drop);
    }
    RGBForeColor(&kBlack);
}

void CAirbrushPickerPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == CColourSelectorPane::kColourChanged && info) {
        itsColour = *static_cast<const RGBColor*>(info);
        SetUpOSPorts();
        Refresh();
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}

void CAirbrushPickerPane::Draw(const Rect*)
{
    RGBBackColor(&kWhite);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    const Rect sample { 2, 2, short(2 + 2 * itsRadius), short(2 + 2 * itsRadius) };
    RGBBackColor(&itsColour);
    EraseOval(&sample);
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
    FrameOval(&sample);
    const Rect bar { 6, short(width - 32), 66, short(width - 28) };
    FrameRect(&bar);
    const short knob = short(bar.top + (bar.bottom - bar.top) * itsFlow / 100);
    const Rect handle { short(knob - 2), bar.right, short(knob + 3), short(bar.right + 6) };
    PaintRect(&handle);
}
