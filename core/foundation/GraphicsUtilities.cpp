#include "foundation/GraphicsUtilities.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/LCFString.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Appearance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

// Sides computed wide and stored with the wrap of the rectangle's own side type.
template <typename Side> Side TruncToSide(double value)
{
    if (std::isnan(value))
        return 0;
    return Side(std::int64_t(std::clamp(std::trunc(value), -9.0e18, 9.0e18)));
}

template <typename Side, typename R> Side WidthOf(const R& r)
{
    return Side(r.right - r.left);
}

template <typename Side, typename R> Side HeightOf(const R& r)
{
    return Side(r.bottom - r.top);
}

template <typename Side, typename R> void Move(R& r, std::int64_t dh, std::int64_t dv)
{
    r.left = Side(r.left + dh);
    r.right = Side(r.right + dh);
    r.top = Side(r.top + dv);
    r.bottom = Side(r.bottom + dv);
}

template <typename Side, typename R> void Centre(R& r, const R& into)
{
    Move<Side>(r, std::int64_t(into.left) - r.left, std::int64_t(into.top) - r.top);
    Move<Side>(r, Side(WidthOf<Side>(into) - WidthOf<Side>(r)) / 2, Side(HeightOf<Side>(into) - HeightOf<Side>(r)) / 2);
}

template <typename Side, typename R> void Fit(const R& shape, R& frame)
{
    Side shapeWidth = WidthOf<Side>(shape);
    Side shapeHeight = HeightOf<Side>(shape);
    if (shapeWidth <= 0 || shapeHeight <= 0)
        return;
    double aspect = double(shapeWidth) / double(shapeHeight);
    Side frameWidth = WidthOf<Side>(frame);
    Side frameHeight = HeightOf<Side>(frame);

    R candidate = frame;
    candidate.bottom = TruncToSide<Side>(frame.top + frameWidth / aspect);
    Move<Side>(candidate, 0, Side(frameHeight - HeightOf<Side>(candidate)) / 2);
    if (candidate.top < frame.top) {
        candidate = frame;
        candidate.right = TruncToSide<Side>(frame.left + frameHeight * aspect);
        Move<Side>(candidate, Side(frameWidth - WidthOf<Side>(candidate)) / 2, 0);
    }
    frame = candidate;
}

bool Overlap(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right)
        && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool IsSeparator(unsigned char c)
{
    return c == '/' || c == ':';
}

} // namespace

void CentreRects(Rect* r, const Rect* into)
{
    Centre<SInt16>(*r, *into);
}

void CentreRects(LongRect* r, const LongRect* into)
{
    Centre<SInt32>(*r, *into);
}

void CentreRects(Rect* outer, Rect* r)
{
    CentreRects(r, const_cast<const Rect*>(outer));
}

void BetterScale2Rects(Rect* shape, Rect* frame)
{
    Fit<SInt16>(*shape, *frame);
}

void BetterScale2Rects(LongRect* shape, LongRect* frame)
{
    Fit<SInt32>(*shape, *frame);
}

void GetPictureFrame(PicHandle picture, Rect* frame)
{
    QDGetPictureBounds(picture, frame);
}

short GetScreenDepth(const Rect* r)
{
    short deepest = 0;
    if (r) {
        for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
            if (Overlap(*r, (**device).gdRect))
                deepest = std::max(deepest, (**(**device).gdPMap).pixelSize);
        }
    }
    if (deepest)
        return deepest;
    GDHandle main = GetMainDevice();
    return main ? (**(**main).gdPMap).pixelSize : 32;
}

Boolean HasAppearanceManager()
{
    SInt32 response = 0;
    return Gestalt(gestaltAppearanceAttr, &response) == noErr && (response & (1 << gestaltAppearanceExists));
}

Boolean GetThemeStateForWindow(WindowPtr window)
{
    return window && window == FrontNonFloatingWindow();
}

Boolean GetThemeStateForDialog(DialogPtr dialog)
{
    return dialog && GetThemeStateForWindow(GetDialogWindow(dialog));
}

void DrawCentredText(CBetterString& text, short h, short v, bool wrap)
{
    LCFString string(static_cast<const char*>(text), kCFStringEncodingMacRoman);
    Point size { 0, 0 };
    SInt16 baseline = 0;
    FailIfOSErr(GetThemeTextDimensions(
        string.GetStringRef(), kThemeCurrentPortFont, kThemeStateActive, false, &size, &baseline));
    FontInfo info;
    GetFontInfo(&info);
    const short halfWidth = short(size.h / 2);
    Rect box { short(v - info.ascent), short(h - (halfWidth + 1)), short(v + info.descent), short(h + halfWidth + 1) };
    FailIfOSErr(
        DrawThemeTextBox(string.GetStringRef(), kThemeCurrentPortFont, kThemeStateActive, wrap, &box, 1, nullptr));
}

void WrapPathnameToRect(const unsigned char* path, Rect* r)
{
    toolbox::OwnedRegion savedClip;
    FailIfNull(savedClip.get());
    GetClip(savedClip.get());
    ClipRect(r);

    FontInfo info;
    GetFontInfo(&info);
    short lineHeight = short(info.ascent + info.descent + info.leading);
    MoveTo(r->left, short(r->top + info.ascent));

    int length = path ? path[0] : 0;
    const unsigned char* text = path ? path + 1 : nullptr;
    for (int start = 0; start < length;) {
        int end = start + 1;
        while (end < length && !IsSeparator(text[end]))
            ++end;
        if (!start && IsSeparator(text[0]))
            end = 1;
        short count = short(end - start);
        Point pen;
        GetPen(&pen);
        if (TextWidth(text, short(start), count) > r->right - pen.h)
            MoveTo(r->left, short(pen.v + lineHeight));
        DrawText(text, short(start), count);
        start = end;
    }

    SetClip(savedClip.get());
}

void DebugBitmap(BitMap* bits)
{
    Rect below = bits->bounds;
    Move<SInt16>(below, 0, 20);
    CopyBits(bits, toolbox::ScreenBits(), &bits->bounds, &below, srcCopy, nullptr);
}

Handle QuorvexNamespace::SwapPortPicSaveHandle(GrafPtr port, Handle newHandle)
{
    Handle previous = port->picSave;
    port->picSave = newHandle;
    return previous;
}

namespace {

bool HasDitherProcs(GrafPtr port)
{
    CQDProcsPtr procs = GetPortGrafProcs(port);
    return procs && procs->bitsProc == DitherBitsProc;
}

} // namespace

void InstallDitherProc(GrafPtr port)
{
    if (!IsPortColor(port) || HasDitherProcs(port))
        return;
    auto* procs = new (std::nothrow) CQDProcs;
    if (!procs)
        return;
    SetStdCProcs(procs);
    procs->bitsProc = NewQDBitsUPP(DitherBitsProc);
    SetPortGrafProcs(port, procs);
}

void DitherBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, short mode, RgnHandle maskRgn)
{
    StdBits(srcBits, srcRect, dstRect, short(mode | ditherCopy), maskRgn);
}

void RemoveDitherProc(GrafPtr port)
{
    if (!HasDitherProcs(port))
        return;
    CQDProcsPtr procs = GetPortGrafProcs(port);
    DisposeQDBitsUPP(procs->bitsProc);
    SetPortGrafProcs(port, nullptr);
    delete procs;
}
