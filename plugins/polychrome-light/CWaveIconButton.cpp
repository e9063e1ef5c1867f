#include "CWaveIconButton.h"

#include "CLightSpectrumPane.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CDrawingEnvironment.h"
#include "views/CGroupButtonEnclosure.h"
#include "views/RedrawPane.h"

#include <cmath>
#include <memory>

namespace {

struct RegionDeleter {
    void operator()(RgnHandle region) const { DisposeRgn(region); }
};
using Region = std::unique_ptr<std::remove_pointer_t<RgnHandle>, RegionDeleter>;

bool HasGroupEnclosure(CView* view)
{
    for (; view; view = view->GetEnclosure()) {
        if (dynamic_cast<CGroupButtonEnclosure*>(view))
            return true;
    }
    return false;
}

// A component of 16 bits as linear light.
double LinearLight(UInt16 component)
{
    const double c = component / 65535.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

bool CWaveIconButton::NeedsLightInk(const RGBColor& colour)
{
    // Below this luminance white stands out from the colour more than black does.
    constexpr double kEqualContrast = 0.179;
    const double luminance
        = 0.2126 * LinearLight(colour.red) + 0.7152 * LinearLight(colour.green) + 0.0722 * LinearLight(colour.blue);
    return luminance < kEqualContrast;
}

CWaveIconButton::CWaveIconButton(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, short kind, short pressHilite, short border, short iconID,
    short pressedID, short onID, short onPressedID)
    : CNewIconButton(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, kind, pressHilite, border,
        iconID, pressedID, onID, onPressedID)
{
    // A button made outside any window joins its group once it is placed in one.
    if (!GetGroupEnclosure() && HasGroupEnclosure(enclosure))
        IGroupButton(enclosure);
    IWaveIconButton();
}

void CWaveIconButton::IWaveIconButton()
{
    itsColour = CLightSpectrumPane::SpectrumColour(itsWavelength);
}

void CWaveIconButton::SetButtonWavelengthColour(double wavelength)
{
    itsWavelength = wavelength;
    itsColour = CLightSpectrumPane::SpectrumColour(wavelength);
    if (ReallyVisible() && frame.right > frame.left && frame.bottom > frame.top)
        RedrawPane(this);
}

RgnHandle CWaveIconButton::MakePaintRegion()
{
    CIconHandle icon = GetColourIcon();
    if (!icon || !*icon)
        return nullptr;
    Rect box;
    FrameToQDR(&frame, &box);
    Region paint(NewRgn());
    Region mask(NewRgn());
    RectRgn(paint.get(), &box);
    BitMap maskBits = (**icon).iconMask;
    maskBits.baseAddr = reinterpret_cast<Ptr>((**icon).iconMaskData);
    if (BitMapToRegion(mask.get(), &maskBits) != noErr)
        return paint.release();
    // The icon is drawn centred in the frame.
    const Rect& bounds = maskBits.bounds;
    OffsetRgn(mask.get(), short((box.left + box.right - bounds.right - bounds.left) / 2),
        short((box.top + box.bottom - bounds.bottom - bounds.top) / 2));
    DiffRgn(paint.get(), mask.get(), paint.get());
    return paint.release();
}

void CWaveIconButton::DrawIcon(Boolean hilite)
{
    CNewIconButton::DrawIcon(hilite);
    Region paint(MakePaintRegion());
    if (!paint)
        return;
    RGBColor previous;
    GetForeColor(&previous);
    RGBForeColor(&itsColour);
    PaintRgn(paint.get());
    // The icon's black digit and frame would vanish on a dark store (an empty one, or one outside the visible
    // range, is black): they are drawn in white there.
    if (NeedsLightInk(itsColour)) {
        constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
        Rect box;
        FrameToQDR(&frame, &box);
        Region ink(NewRgn());
        RectRgn(ink.get(), &box);
        DiffRgn(ink.get(), paint.get(), ink.get());
        RGBForeColor(&kWhite);
        PaintRgn(ink.get());
    }
    RGBForeColor(&previous);
}
