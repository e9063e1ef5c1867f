#include "toolbox/ui/Appearance.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kSurface { 0xEEEE, 0xEEEE, 0xEEEE };
constexpr RGBColor kShade { 0x8888, 0x8888, 0x8888 };
constexpr RGBColor kHighlight { 0x3333, 0x6666, 0xCCCC };

// Brushes run from 1 to 60 (what the toolbox offers); -1 and -2 are plain black and white.
constexpr ThemeBrush kLastBrush = 60;
constexpr ThemeTextColor kLastTextColor = 60;
constexpr int kScrollArrow = 16;
constexpr int kSliderReserve = 33; // thumb and margins along a slider
constexpr int kSliderThumb = 17;

bool BrushColor(ThemeBrush brush, RGBColor* color)
{
    switch (brush) {
    case -1:
    case kThemeBrushButtonFrameActive:
    case kThemeBrushBlackPen:
        *color = kBlack;
        return true;
    case -2:
    case kThemeBrushButtonActiveLightHighlight:
    case kThemeBrushListViewBackground:
    case kThemeBrushDocumentWindowBackground:
        *color = kWhite;
        return true;
    case kThemeBrushButtonFrameInactive:
    case kThemeBrushButtonActiveDarkShadow:
    case kThemeBrushButtonActiveDarkHighlight:
        *color = kShade;
        return true;
    case kThemeBrushFocusHighlight:
    case kThemeBrushDragHilite:
        *color = kHighlight;
        return true;
    default:
        *color = kSurface;
        return brush >= 1 && brush <= kLastBrush;
    }
}

// Odd text colours are the active ones, even ones inactive.
bool TextColor(ThemeTextColor index, RGBColor* color)
{
    if (index == -1 || index == -2) {
        *color = index == -1 ? kBlack : kWhite;
        return true;
    }
    *color = index % 2 ? kBlack : kShade;
    return index >= 1 && index <= kLastTextColor;
}

Rect Outset(const Rect& r, int by)
{
    return Rect { SInt16(r.top - by), SInt16(r.left - by), SInt16(r.bottom + by), SInt16(r.right + by) };
}

// Frames with the pen of the state, keeping the caller's colours.
class ThemePen {
public:
    explicit ThemePen(ThemeDrawState state)
    {
        GetForeColor(&fSaved);
        GetPenState(&fPen);
        PenNormal();
        RGBForeColor(state == kThemeStateInactive ? &kShade : &kBlack);
    }
    ~ThemePen()
    {
        RGBForeColor(&fSaved);
        SetPenState(&fPen);
    }
    ThemePen(const ThemePen&) = delete;
    ThemePen& operator=(const ThemePen&) = delete;

private:
    RGBColor fSaved {};
    PenState fPen {};
};

void FillWith(const Rect& r, const RGBColor& color)
{
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&color);
    PaintRect(&r);
    RGBForeColor(&saved);
}

OSStatus FrameOutside(const Rect* r, ThemeDrawState state, int outset)
{
    if (!r)
        return paramErr;
    ThemePen pen(state);
    Rect frame = Outset(*r, outset);
    FrameRect(&frame);
    return noErr;
}

std::string MacRoman(CFStringRef text)
{
    CFIndex length = text ? CFStringGetLength(text) : 0;
    std::string bytes(size_t(length), '\0');
    CFIndex used = 0;
    if (length > 0) {
        CFStringGetBytes(text, CFRange { 0, length }, kCFStringEncodingMacRoman, '?', false,
            reinterpret_cast<UInt8*>(bytes.data()), length, &used);
    }
    bytes.resize(size_t(used));
    return bytes;
}

int Width(const std::string& text)
{
    int width = 0;
    for (size_t at = 0; at < text.size(); at += 32767)
        width += TextWidth(text.data(), short(at), short(std::min<size_t>(text.size() - at, 32767)));
    return width;
}

// Port text settings for a theme font, restored afterwards.
class ThemeFont {
public:
    explicit ThemeFont(ThemeFontID id)
    {
        GrafPtr port = toolbox::CurrentPort();
        fFont = GetPortTextFont(port);
        fFace = GetPortTextFace(port);
        fSize = GetPortTextSize(port);
        UseThemeFont(id, 0);
    }
    ~ThemeFont()
    {
        TextFont(fFont);
        TextFace(fFace);
        TextSize(fSize);
    }
    ThemeFont(const ThemeFont&) = delete;
    ThemeFont& operator=(const ThemeFont&) = delete;

private:
    short fFont = 0;
    Style fFace = 0;
    short fSize = 0;
};

int LineHeight()
{
    FontInfo info;
    GetFontInfo(&info);
    return info.ascent + info.descent + info.leading;
}

// Greedy breaking at spaces (and at returns); a word wider than the width stands on a line of its own.
std::vector<std::string> BreakLines(const std::string& text, bool wrap, int width)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find_first_of(" \r\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        std::string joined = line.empty() ? word : line + " " + word;
        if (wrap && !line.empty() && Width(joined) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    lines.push_back(line);
    return lines;
}

int TrackLength(const ThemeTrackDrawInfo& info)
{
    const Rect& r = info.bounds;
    return (info.attributes & kThemeTrackHorizontal) ? r.right - r.left : r.bottom - r.top;
}

bool IsSlider(const ThemeTrackDrawInfo& info)
{
    return info.kind == kThemeMediumSlider || info.kind == kThemeSmallSlider;
}

bool IsScrollBar(const ThemeTrackDrawInfo& info)
{
    return info.kind == kThemeMediumScrollBar || info.kind == kThemeSmallScrollBar;
}

// How far the thumb travels, and the length of the thumb.
int Travel(const ThemeTrackDrawInfo& info)
{
    int reserve = IsSlider(info) ? kSliderReserve : 3 * kScrollArrow;
    return std::max(0, TrackLength(info) - reserve);
}

int ThumbStart(const ThemeTrackDrawInfo& info)
{
    return IsSlider(info) ? (kSliderReserve - kSliderThumb) / 2 : kScrollArrow;
}

int ThumbOffset(const ThemeTrackDrawInfo& info)
{
    long long range = (long long)info.max - info.min;
    if (range <= 0)
        return 0;
    long long at = std::clamp<long long>((long long)info.value - info.min, 0, range);
    if (info.attributes & kThemeTrackRightToLeft)
        at = range - at;
    return int(at * Travel(info) / range);
}

Rect Span(const ThemeTrackDrawInfo& info, int from, int length)
{
    Rect r = info.bounds;
    if (info.attributes & kThemeTrackHorizontal) {
        r.left = SInt16(r.left + from);
        r.right = SInt16(r.left + length);
    } else {
        r.top = SInt16(r.top + from);
        r.bottom = SInt16(r.top + length);
    }
    return r;
}

} // namespace

// ---- Colours --------------------------------------------------------------------------------------------

OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16, Boolean, RGBColor* outColor)
{
    RGBColor color;
    if (!outColor)
        return paramErr;
    if (!BrushColor(inBrush, &color))
        return appearanceBadBrushIndexErr;
    *outColor = color;
    return noErr;
}

OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16, Boolean, RGBColor* outColor)
{
    RGBColor color;
    if (!outColor)
        return paramErr;
    if (!TextColor(inColor, &color))
        return appearanceBadTextColorIndexErr;
    *outColor = color;
    return noErr;
}

OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice)
{
    RGBColor color;
    OSStatus err = GetThemeBrushAsColor(inBrush, inDepth, inIsColorDevice, &color);
    if (err == noErr)
        RGBBackColor(&color);
    return err;
}

OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice)
{
    RGBColor color;
    OSStatus err = GetThemeBrushAsColor(inBrush, inDepth, inIsColorDevice, &color);
    if (err == noErr)
        RGBForeColor(&color);
    return err;
}

OSStatus NormalizeThemeDrawingState()
{
    PenNormal();
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    TextMode(srcOr);
    return noErr;
}

struct OpaqueThemeDrawingState {
    PenState pen;
    PixPatHandle penPixPat;
    RGBColor foreColour;
    RGBColor backColour;
    Pattern backPattern;
    PixPatHandle backPixPat;
    SInt16 textMode;
};

OSStatus GetThemeDrawingState(ThemeDrawingState* outState)
{
    if (!outState)
        return paramErr;
    *outState = nullptr;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return paramErr;
    auto* state = new (std::nothrow) OpaqueThemeDrawingState;
    if (!state)
        return memFullErr;
    GetPenState(&state->pen);
    state->penPixPat = port->pnPixPat;
    GetForeColor(&state->foreColour);
    GetBackColor(&state->backColour);
    state->backPattern = port->bkPat;
    state->backPixPat = port->bkPixPat;
    state->textMode = port->txMode;
    *outState = state;
    return noErr;
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow)
{
    if (!inState)
        return paramErr;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return paramErr;
    SetPenState(&inState->pen);
    port->pnPixPat = inState->penPixPat;
    RGBForeColor(&inState->foreColour);
    RGBBackColor(&inState->backColour);
    port->bkPat = inState->backPattern;
    port->bkPixPat = inState->backPixPat;
    TextMode(inState->textMode);
    if (inDisposeNow)
        DisposeThemeDrawingState(inState);
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState)
{
    delete inState;
    return noErr;
}

OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice)
{
    RGBColor color;
    OSStatus err = GetThemeTextColor(inColor, inDepth, inIsColorDevice, &color);
    if (err == noErr)
        RGBForeColor(&color);
    return err;
}

OSStatus SetThemeWindowBackground(WindowRef inWindow, ThemeBrush inBrush, Boolean inUpdate)
{
    RGBColor color;
    GrafPtr port = GetWindowPort(inWindow);
    if (!port)
        return errInvalidWindowRef;
    OSStatus err = GetThemeBrushAsColor(inBrush, 32, true, &color);
    if (err != noErr)
        return err;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    RGBBackColor(&color);
    if (inUpdate) {
        Rect bounds;
        GetPortBounds(port, &bounds);
        EraseRect(&bounds);
        InvalWindowRect(inWindow, &bounds);
    }
    SetPort(saved);
    return noErr;
}

OSStatus ApplyThemeBackground(UInt32, const Rect* bounds, ThemeDrawState inState, SInt16 inDepth, Boolean inColorDev)
{
    if (!bounds)
        return paramErr;
    ThemeBrush brush
        = inState == kThemeStateInactive ? kThemeBrushDialogBackgroundInactive : kThemeBrushDialogBackgroundActive;
    return SetThemeBackground(brush, inDepth, inColorDev);
}

OSStatus CopyThemeIdentifier(CFStringRef* outIdentifier)
{
    if (!outIdentifier)
        return paramErr;
    *outIdentifier = CFStringCreateWithCString(nullptr, "org.quorvex.theme.plain", kCFStringEncodingMacRoman);
    return noErr;
}

// ---- Metrics and fonts ----------------------------------------------------------------------------------

OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32* outMetric)
{
    if (!outMetric)
        return paramErr;
    static constexpr SInt32 kFirstMetrics[] = { 16, 11, 18, 18, 2, 1, 1, 4, 4, 1 };
    if (inMetric < std::size(kFirstMetrics)) {
        *outMetric = kFirstMetrics[inMetric];
        return noErr;
    }
    switch (inMetric) {
    case kThemeMetricPushButtonHeight:
        *outMetric = 20;
        return noErr;
    case kThemeMetricPopupButtonHeight:
        *outMetric = 20;
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus UseThemeFont(ThemeFontID inFontID, ScriptCode)
{
    struct Face {
        ThemeFontID id;
        short font, size;
        Style face;
    };
    static constexpr Face kFaces[] = { { kThemeSystemFont, 0, 12, normal }, { kThemeSmallSystemFont, 3, 10, normal },
        { kThemeSmallEmphasizedSystemFont, 3, 10, bold }, { kThemeViewsFont, 3, 10, normal },
        { kThemeEmphasizedSystemFont, 0, 12, bold }, { kThemeApplicationFont, 3, 12, normal },
        { kThemeLabelFont, 3, 10, normal }, { kThemeMenuTitleFont, 0, 12, normal },
        { kThemeMenuItemFont, 0, 12, normal } };
    if (inFontID == kThemeCurrentPortFont)
        return noErr;
    for (const Face& f : kFaces) {
        if (f.id == inFontID) {
            TextFont(f.font);
            TextSize(f.size);
            TextFace(f.face);
            return noErr;
        }
    }
    return paramErr;
}

// ---- Drawing ----------------------------------------------------------------------------------------------

OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind, const ThemeButtonDrawInfo* inNewInfo,
    const ThemeButtonDrawInfo*, ThemeEraseUPP inEraseProc, ThemeButtonDrawUPP inLabelProc, UInt32 inUserData)
{
    if (!inBounds || !inNewInfo)
        return paramErr;
    const Rect& r = *inBounds;
    if (inEraseProc)
        inEraseProc(&r, inUserData, 32, true);
    bool pressed = inNewInfo->state == kThemeStatePressed || inNewInfo->value == kThemeButtonOn;
    FillWith(r, pressed ? kShade : kSurface);
    {
        ThemePen pen(inNewInfo->state);
        if (inKind == kThemeRadioButton)
            FrameOval(&r);
        else if (inKind == kThemePushButton)
            FrameRoundRect(&r, 8, 8);
        else
            FrameRect(&r);
        if (inKind == kThemeCheckBox && inNewInfo->value != kThemeButtonOff) {
            MoveTo(r.left, r.top);
            LineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
        }
        if (inNewInfo->adornment & kThemeAdornmentDefault) {
            Rect ring = Outset(r, 3);
            PenSize(2, 2);
            FrameRoundRect(&ring, 12, 12);
        }
    }
    if (inLabelProc)
        inLabelProc(&r, inKind, inNewInfo, inUserData, 32, true);
    return noErr;
}

OSStatus DrawThemePlacard(const Rect* inRect, ThemeDrawState inState)
{
    if (!inRect)
        return paramErr;
    FillWith(*inRect, kSurface);
    return FrameOutside(inRect, inState, 0);
}

OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState)
{
    return FrameOutside(inRect, inState, 1);
}

OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState)
{
    return FrameOutside(inRect, inState, 1);
}

OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, Boolean inFillCenter)
{
    if (inRect && inFillCenter)
        EraseRect(inRect);
    return FrameOutside(inRect, inState, 1);
}

OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState)
{
    return FrameOutside(inRect, inState, 0);
}

OSStatus DrawThemeSecondaryGroup(const Rect* inRect, ThemeDrawState)
{
    // A secondary group is the quieter one: always drawn with the inactive pen.
    return FrameOutside(inRect, kThemeStateInactive, 0);
}

OSStatus DrawThemeSeparator(const Rect* inRect, ThemeDrawState inState)
{
    if (!inRect)
        return paramErr;
    ThemePen pen(inState);
    const Rect& r = *inRect;
    bool vertical = r.bottom - r.top > r.right - r.left;
    MoveTo(r.left, r.top);
    if (vertical)
        LineTo(r.left, SInt16(r.bottom - 1));
    else
        LineTo(SInt16(r.right - 1), r.top);
    return noErr;
}

OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus)
{
    if (!inRect)
        return paramErr;
    SInt32 outset = 0;
    GetThemeMetric(kThemeMetricFocusRectOutset, &outset);
    Rect ring = Outset(*inRect, outset);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenSize(SInt16(outset - 1), SInt16(outset - 1));
    if (inHasFocus) {
        RGBColor saved;
        GetForeColor(&saved);
        RGBForeColor(&kHighlight);
        FrameRect(&ring);
        RGBForeColor(&saved);
    } else {
        PenMode(patBic);
        FrameRect(&ring);
    }
    SetPenState(&pen);
    return noErr;
}

OSStatus DrawThemePopupArrow(const Rect* bounds, ThemeArrowOrientation orientation, ThemePopupArrowSize size,
    ThemeDrawState state, ThemeEraseUPP eraseProc, UInt32 eraseData)
{
    if (!bounds || orientation > kThemeArrowUp || size > kThemeArrow9pt)
        return paramErr;
    if (eraseProc)
        eraseProc(bounds, eraseData, 32, true);
    ThemePen pen(state);
    int base = 3 + 2 * size; // 3, 5, 7 or 9 pixels across
    int h = (bounds->left + bounds->right - base) / 2;
    int v = (bounds->top + bounds->bottom - base) / 2;
    for (int row = 0; row < (base + 1) / 2; ++row) {
        int from = row, to = base - 1 - row;
        switch (orientation) {
        case kThemeArrowDown:
            MoveTo(SInt16(h + from), SInt16(v + row));
            LineTo(SInt16(h + to), SInt16(v + row));
            break;
        case kThemeArrowUp:
            MoveTo(SInt16(h + from), SInt16(v + base / 2 - row));
            LineTo(SInt16(h + to), SInt16(v + base / 2 - row));
            break;
        case kThemeArrowRight:
            MoveTo(SInt16(h + row), SInt16(v + from));
            LineTo(SInt16(h + row), SInt16(v + to));
            break;
        default:
            MoveTo(SInt16(h + base / 2 - row), SInt16(v + from));
            LineTo(SInt16(h + base / 2 - row), SInt16(v + to));
            break;
        }
    }
    return noErr;
}

OSStatus DrawThemeMenuBackground(const Rect* inMenuRect, ThemeMenuType inMenuType)
{
    if (!inMenuRect || inMenuType > kThemeMenuTypeHierarchical)
        return paramErr;
    FillWith(*inMenuRect, kWhite);
    return noErr;
}

OSStatus DrawThemeMenuBarBackground(const Rect* inBounds, ThemeMenuBarState, UInt32)
{
    if (!inBounds)
        return paramErr;
    FillWith(*inBounds, kWhite);
    ThemePen pen(kThemeStateActive);
    MoveTo(inBounds->left, SInt16(inBounds->bottom - 1));
    LineTo(SInt16(inBounds->right - 1), SInt16(inBounds->bottom - 1));
    return noErr;
}

OSStatus DrawThemeMenuTitle(const Rect* inMenuBarRect, const Rect* inTitleRect, ThemeMenuState inState, UInt32,
    MenuTitleDrawingUPP inTitleProc, UInt32 inTitleData)
{
    if (!inMenuBarRect || !inTitleRect)
        return paramErr;
    Rect title = *inTitleRect;
    title.bottom = std::min(title.bottom, SInt16(inMenuBarRect->bottom - 1));
    FillWith(title, inState == kThemeMenuSelected ? kBlack : kWhite);
    if (inTitleProc)
        inTitleProc(&title, 32, true, SInt32(inTitleData));
    return noErr;
}

OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* drawInfo, RgnHandle, ThemeEraseUPP eraseProc, UInt32 eraseData)
{
    if (!drawInfo)
        return paramErr;
    const ThemeTrackDrawInfo& info = *drawInfo;
    if (eraseProc)
        eraseProc(&info.bounds, eraseData, 32, true);
    ThemeDrawState state = info.enableState == kThemeTrackActive ? kThemeStateActive : kThemeStateInactive;
    if (info.kind == kThemeMediumProgressBar || info.kind == kThemeMediumIndeterminateBar) {
        FillWith(info.bounds, kSurface);
        long long range = (long long)info.max - info.min;
        Rect done = info.bounds;
        if (range > 0 && info.kind == kThemeMediumProgressBar) {
            long long at = std::clamp<long long>((long long)info.value - info.min, 0, range);
            done.right = SInt16(done.left + (done.right - done.left) * at / range);
            FillWith(done, kHighlight);
        }
        return FrameOutside(&info.bounds, state, 0);
    }
    if (!IsSlider(info) && !IsScrollBar(info))
        return paramErr;
    int length = TrackLength(info);
    Rect groove = IsSlider(info) ? Span(info, ThumbStart(info), std::max(0, length - 2 * ThumbStart(info)))
                                 : Span(info, kScrollArrow, std::max(0, length - 2 * kScrollArrow));
    FillWith(info.bounds, kSurface);
    {
        ThemePen pen(state);
        FrameRect(&groove);
    }
    if ((info.attributes & kThemeTrackShowThumb) || IsScrollBar(info)) {
        int thumbLength = IsSlider(info) ? kSliderThumb : kScrollArrow;
        Rect thumb = Span(info, ThumbStart(info) + ThumbOffset(info), thumbLength);
        bool pressed = (IsSlider(info) ? info.trackInfo.slider.pressState : info.trackInfo.scrollbar.pressState) != 0;
        FillWith(thumb, pressed ? kShade : kHighlight);
        ThemePen pen(state);
        FrameRect(&thumb);
    }
    return noErr;
}

OSStatus GetThemeTrackLiveValue(const ThemeTrackDrawInfo* drawInfo, SInt32 relativePosition, SInt32* value)
{
    if (!drawInfo || !value)
        return paramErr;
    const ThemeTrackDrawInfo& info = *drawInfo;
    long long range = (long long)info.max - info.min;
    int travel = Travel(info);
    if (range <= 0 || travel <= 0) {
        *value = info.min;
        return noErr;
    }
    long long at = std::clamp<long long>(relativePosition, 0, travel);
    long long units = (at * range + travel / 2) / travel;
    *value = SInt32((info.attributes & kThemeTrackRightToLeft) ? info.max - units : info.min + units);
    return noErr;
}

// ---- Text -----------------------------------------------------------------------------------------------

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState, Boolean inWrapToWidth,
    const Rect* inBoundingBox, SInt16 inJust, void*)
{
    if (!inString || !inBoundingBox)
        return paramErr;
    ThemeFont font(inFontID);
    // Active text takes the port's foreground colour (as SetThemeTextColor or RGBForeColor set it); inactive text
    // is shaded and pressed text black.
    RGBColor saved;
    GetForeColor(&saved);
    if (inState != kThemeStateActive)
        RGBForeColor(inState == kThemeStateInactive ? &kShade : &kBlack);
    FontInfo info;
    GetFontInfo(&info);
    const Rect& box = *inBoundingBox;
    int v = box.top + info.ascent;
    for (const std::string& line : BreakLines(MacRoman(inString), inWrapToWidth, box.right - box.left)) {
        if (v - info.ascent >= box.bottom)
            break;
        int width = Width(line);
        int h = inJust == 1 ? (box.left + box.right - width) / 2 : inJust == -1 ? box.right - width : box.left;
        MoveTo(SInt16(h), SInt16(v));
        DrawText(line.data(), 0, short(std::min<size_t>(line.size(), 32767)));
        v += LineHeight();
    }
    RGBForeColor(&saved);
    return noErr;
}

OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState, Boolean inWrapToWidth,
    Point* ioBounds, SInt16* outBaseline)
{
    if (!inString || !ioBounds)
        return paramErr;
    ThemeFont font(inFontID);
    FontInfo info;
    GetFontInfo(&info);
    auto lines = BreakLines(MacRoman(inString), inWrapToWidth && ioBounds->h > 0, ioBounds->h);
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, Width(line));
    ioBounds->h = SInt16(std::min(widest, 32767));
    ioBounds->v = SInt16(std::min<size_t>(lines.size() * size_t(LineHeight()), 32767));
    if (outBaseline)
        *outBaseline = SInt16(-info.descent);
    return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID, ThemeDrawState, SInt16 inPixelWidthLimit,
    TruncCode inTruncWhere, Boolean* outTruncated)
{
    if (!inString)
        return paramErr;
    if (outTruncated)
        *outTruncated = false;
    ThemeFont font(inFontID);
    std::string text = MacRoman(inString);
    if (Width(text) <= inPixelWidthLimit)
        return noErr;
    const std::string ellipsis = "\xC9";
    std::string shortened;
    for (size_t keep = text.size(); keep-- > 0;) {
        size_t head = inTruncWhere == truncMiddle ? (keep + 1) / 2 : keep;
        shortened = text.substr(0, head) + ellipsis + text.substr(text.size() - (keep - head));
        if (Width(shortened) <= inPixelWidthLimit)
            break;
    }
    CFStringRef replacement = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(shortened.data()),
        CFIndex(shortened.size()), kCFStringEncodingMacRoman, false);
    CFStringReplaceAll(inString, replacement);
    CFRelease(replacement);
    if (outTruncated)
        *outTruncated = true;
    return noErr;
}
