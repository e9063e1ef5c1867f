#pragma once

// The Appearance Manager: the theme's colours (brushes for backgrounds and pens, text colours), its
// metrics and fonts, and the drawing of theme parts (buttons, frames, tracks, menu backgrounds and
// titles, text boxes) into the current port. Our theme is a plain one: light grey surfaces, black
// frames and text, grey for what is inactive.

#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"

typedef SInt16 ThemeBrush;
typedef SInt16 ThemeTextColor;
typedef UInt32 ThemeDrawState;
typedef UInt16 ThemeFontID;
typedef UInt16 ThemeButtonKind;
typedef UInt16 ThemeButtonValue;
typedef UInt16 ThemeButtonAdornment;
typedef UInt16 ThemeArrowOrientation;
typedef UInt16 ThemePopupArrowSize;
typedef UInt16 ThemeTrackKind;
typedef UInt16 ThemeTrackAttributes;
typedef UInt8 ThemeTrackEnableState;
typedef UInt8 ThemeTrackPressState;
typedef UInt8 ThemeThumbDirection;
typedef UInt16 ThemeMenuType;
typedef UInt16 ThemeMenuState;
typedef UInt16 ThemeMenuBarState;
typedef UInt32 ThemeMetric;
typedef SInt16 TruncCode;

enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3,
    kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushModelessDialogBackgroundActive = 5,
    kThemeBrushModelessDialogBackgroundInactive = 6,
    kThemeBrushUtilityWindowBackgroundActive = 7,
    kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushListViewBackground = 10,
    kThemeBrushDragHilite = 14,
    kThemeBrushDocumentWindowBackground = 15,
    kThemeBrushFocusHighlight = 19,
    kThemeBrushButtonFrameActive = 27,
    kThemeBrushButtonFrameInactive = 28,
    kThemeBrushButtonFaceActive = 29,
    kThemeBrushButtonFaceInactive = 30,
    kThemeBrushButtonActiveDarkShadow = 32,
    kThemeBrushButtonActiveDarkHighlight = 33,
    kThemeBrushButtonActiveLightHighlight = 35,
    kThemeBrushBlackPen = 45
};

enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1,
    kThemeTextColorDialogInactive = 2,
    kThemeTextColorPushButtonActive = 9,
    kThemeTextColorPushButtonInactive = 10
};

enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };

enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMenuTitleFont = 100,
    kThemeMenuItemFont = 101,
    kThemeCurrentPortFont = 200
};

enum : ThemeButtonKind {
    kThemePushButton = 0,
    kThemeCheckBox = 1,
    kThemeRadioButton = 2,
    kThemeBevelButton = 3,
    kThemeArrowButton = 4,
    kThemePopupButton = 5,
    kThemeDisclosureButton = 6,
    kThemeIncDecButton = 7,
    kThemeSmallBevelButton = 8,
    kThemeLargeBevelButton = 9
};

enum : ThemeButtonValue { kThemeButtonOff = 0, kThemeButtonOn = 1, kThemeButtonMixed = 2 };
enum : ThemeButtonAdornment { kThemeAdornmentNone = 0, kThemeAdornmentDefault = 1, kThemeAdornmentFocus = 4 };

struct ThemeButtonDrawInfo {
    ThemeDrawState state;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
};

enum : ThemeArrowOrientation { kThemeArrowLeft = 0, kThemeArrowDown = 1, kThemeArrowRight = 2, kThemeArrowUp = 3 };
enum : ThemePopupArrowSize { kThemeArrow3pt = 0, kThemeArrow5pt = 1, kThemeArrow7pt = 2, kThemeArrow9pt = 3 };

enum : ThemeTrackKind {
    kThemeMediumScrollBar = 0,
    kThemeSmallScrollBar = 1,
    kThemeMediumSlider = 2,
    kThemeMediumProgressBar = 3,
    kThemeMediumIndeterminateBar = 4,
    kThemeSmallSlider = 6
};

enum : ThemeTrackAttributes { kThemeTrackHorizontal = 1, kThemeTrackRightToLeft = 2, kThemeTrackShowThumb = 4 };
enum : ThemeTrackEnableState { kThemeTrackActive = 0, kThemeTrackDisabled = 1, kThemeTrackInactive = 3 };
enum : ThemeTrackPressState { kThemeThumbPressed = 8 };

struct ScrollBarTrackInfo {
    SInt32 viewsize;
    ThemeTrackPressState pressState;
};
struct SliderTrackInfo {
    ThemeThumbDirection thumbDir;
    ThemeTrackPressState pressState;
};
struct ProgressTrackInfo {
    UInt8 phase;
};

struct ThemeTrackDrawInfo {
    ThemeTrackKind kind;
    Rect bounds;
    SInt32 min;
    SInt32 max;
    SInt32 value;
    UInt32 reserved;
    ThemeTrackAttributes attributes;
    ThemeTrackEnableState enableState;
    UInt8 filler1;
    union {
        ScrollBarTrackInfo scrollbar;
        SliderTrackInfo slider;
        ProgressTrackInfo progress;
    } trackInfo;
};

enum : ThemeMenuType { kThemeMenuTypePullDown = 0, kThemeMenuTypePopUp = 1, kThemeMenuTypeHierarchical = 2 };
enum : ThemeMenuState { kThemeMenuActive = 0, kThemeMenuSelected = 1, kThemeMenuDisabled = 3 };
enum : ThemeMenuBarState { kThemeMenuBarNormal = 0, kThemeMenuBarSelected = 1 };

enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricSmallScrollBarWidth = 1,
    kThemeMetricCheckBoxHeight = 2,
    kThemeMetricRadioButtonHeight = 3,
    kThemeMetricEditTextWhitespace = 4,
    kThemeMetricEditTextFrameOutset = 5,
    kThemeMetricListBoxFrameOutset = 6,
    kThemeMetricFocusRectOutset = 7,
    kThemeMetricImageWellThickness = 8,
    kThemeMetricScrollBarOverlap = 9,
    kThemeMetricPushButtonHeight = 19,
    kThemeMetricPopupButtonHeight = 30
};

enum : TruncCode { truncEnd = 0, truncMiddle = 0x4000 };

enum { appearanceBadBrushIndexErr = -30560, appearanceBadTextColorIndexErr = -30561, themeBadTextColorErr = -30565 };

typedef void (*ThemeEraseProcPtr)(const Rect* bounds, UInt32 eraseData, SInt16 depth, Boolean isColorDev);
typedef ThemeEraseProcPtr ThemeEraseUPP;
typedef void (*ThemeButtonDrawProcPtr)(const Rect* bounds, ThemeButtonKind kind, const ThemeButtonDrawInfo* info,
    UInt32 userData, SInt16 depth, Boolean isColorDev);
typedef ThemeButtonDrawProcPtr ThemeButtonDrawUPP;
typedef void (*MenuTitleDrawingProcPtr)(
    const Rect* inBounds, SInt16 inDepth, Boolean inIsColorDevice, SInt32 inUserData);
typedef MenuTitleDrawingProcPtr MenuTitleDrawingUPP;
inline MenuTitleDrawingUPP NewMenuTitleDrawingUPP(MenuTitleDrawingProcPtr proc)
{
    return proc;
}
inline void DisposeMenuTitleDrawingUPP(MenuTitleDrawingUPP)
{
}

// ---- Colours --------------------------------------------------------------------------------------------

OSStatus GetThemeBrushAsColor(ThemeBrush inBrush, SInt16 inDepth, Boolean inColorDev, RGBColor* outColor);
OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inColorDev, RGBColor* outColor);
// The brush as the current port's background colour, pen (fore) colour; the text colour as the fore colour.
OSStatus SetThemeBackground(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus SetThemePen(ThemeBrush inBrush, SInt16 inDepth, Boolean inIsColorDevice);
OSStatus SetThemeTextColor(ThemeTextColor inColor, SInt16 inDepth, Boolean inIsColorDevice);
// The window's port takes the brush as its background; with update the content is erased and redrawn.
OSStatus SetThemeWindowBackground(WindowRef inWindow, ThemeBrush inBrush, Boolean inUpdate);
// Pen normal, black text colour on the window background, plain text mode: the theme's neutral drawing state.
OSStatus NormalizeThemeDrawingState();
// The current port's drawing state as the theme sees it: pen (place, size, mode and patterns), foreground and
// background colours, background pattern and text mode. Getting it fails with paramErr without a current port and
// memFullErr without memory; setting applies it to the current port (and disposes of it when disposeNow).
typedef struct OpaqueThemeDrawingState* ThemeDrawingState;
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);
enum : UInt32 { kThemeBackgroundTabPane = 1, kThemeBackgroundPlacard = 2, kThemeBackgroundWindowHeader = 3 };
OSStatus ApplyThemeBackground(
    UInt32 inKind, const Rect* bounds, ThemeDrawState inState, SInt16 inDepth, Boolean inColorDev);
OSStatus CopyThemeIdentifier(CFStringRef* outIdentifier);

// ---- Metrics and fonts ----------------------------------------------------------------------------------

OSStatus GetThemeMetric(ThemeMetric inMetric, SInt32* outMetric);
// The font, size and style of a theme font in the current port (kThemeCurrentPortFont: left as it is).
OSStatus UseThemeFont(ThemeFontID inFontID, ScriptCode inScript);

// ---- Drawing (current port, local coordinates) -------------------------------------------------------

OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind, const ThemeButtonDrawInfo* inNewInfo,
    const ThemeButtonDrawInfo* inPrevInfo, ThemeEraseUPP inEraseProc, ThemeButtonDrawUPP inLabelProc,
    UInt32 inUserData);
OSStatus DrawThemePlacard(const Rect* inRect, ThemeDrawState inState);
// Frames drawn just outside the rectangle (by the frame outset metrics).
OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState);
// A sunken well around the rectangle; with fill the inside is erased to the background first.
OSStatus DrawThemeGenericWell(const Rect* inRect, ThemeDrawState inState, Boolean inFillCenter);
OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeSecondaryGroup(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeSeparator(const Rect* inRect, ThemeDrawState inState);
// A ring outside the rectangle (the focus outset); hasFocus false erases it to the background.
OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus);
OSStatus DrawThemePopupArrow(const Rect* bounds, ThemeArrowOrientation orientation, ThemePopupArrowSize size,
    ThemeDrawState state, ThemeEraseUPP eraseProc, UInt32 eraseData);
OSStatus DrawThemeMenuBackground(const Rect* inMenuRect, ThemeMenuType inMenuType);
OSStatus DrawThemeMenuBarBackground(const Rect* inBounds, ThemeMenuBarState inState, UInt32 inAttributes);
// The title's background (selected: inverted), then the procedure to draw its contents in titleRect.
OSStatus DrawThemeMenuTitle(const Rect* inMenuBarRect, const Rect* inTitleRect, ThemeMenuState inState,
    UInt32 inAttributes, MenuTitleDrawingUPP inTitleProc, UInt32 inTitleData);

// Tracks: scroll bars have 16-pixel arrows and thumb at each end; sliders leave 33 pixels of the
// length for the thumb and the margins, so a 133-pixel slider travels 100 pixels.
OSStatus DrawThemeTrack(
    const ThemeTrackDrawInfo* drawInfo, RgnHandle rgnGhost, ThemeEraseUPP eraseProc, UInt32 eraseData);
// The value for the thumb at relativePosition pixels from the start of its travel (from the top or left;
// right-to-left tracks count from the maximum). Clamped to the range.
OSStatus GetThemeTrackLiveValue(const ThemeTrackDrawInfo* drawInfo, SInt32 relativePosition, SInt32* value);

// ---- Text -----------------------------------------------------------------------------------------------

// Wrapped at word breaks to the box's width when wrapToWidth, justified (0 left, 1 centre, -1 right); active text in
// the port's foreground colour, inactive text shaded, pressed text black.
OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState, Boolean inWrapToWidth,
    const Rect* inBoundingBox, SInt16 inJust, void* inContext);
// ioBounds in: (h) the wrap width when wrapping; out: width (h) and height (v). outBaseline: the
// baseline's offset from the bottom of the first line (0 or negative).
OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
    Boolean inWrapToWidth, Point* ioBounds, SInt16* outBaseline);
// Shortens the text with an ellipsis at its end or middle until it fits the width.
OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
    SInt16 inPixelWidthLimit, TruncCode inTruncWhere, Boolean* outTruncated);
