#pragma once

// The Control Manager: buttons, check boxes, radio buttons, scroll bars, sliders, pop-up buttons and
// the plain Appearance panes, each in a window, drawn into the window's port in its local coordinates.
// Every window with controls has a root control that embeds them; a control may embed others (group
// boxes, user panes), and hiding, deactivating or disposing of a control does the same to what it embeds.
//
// The control's definition comes from its procID (the definition id times 16 plus the variant). Values
// are kept within minimum ... maximum. TrackControl and HandleControlClick follow the mouse through the
// posted events until the button is released; an action procedure runs on every step of the tracking:
// for the arrows and page parts while the mouse stays inside the part, and for the indicator of the live
// scroll bar (386) and the live slider (49) after each move of the thumb, with the value already set.

#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Windows.h"

struct OpaqueControlRef;
typedef OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef SInt16 ControlPartCode;
typedef ResType ControlDataTag;
typedef SInt16 ControlFocusPart;
// A control's reference value: wide enough to hold a pointer to the object that owns the control.
typedef intptr_t SRefCon;

typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;
inline ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc)
{
    return proc;
}
inline void DisposeControlActionUPP(ControlActionUPP)
{
}

// Definitions (procID).
enum {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    kControlPushButtonProc = 368,
    kControlCheckBoxProc = 369,
    kControlRadioButtonProc = 370,
    kControlBevelButtonSmallBevelProc = 32,
    kControlBevelButtonNormalBevelProc = 33,
    kControlBevelButtonLargeBevelProc = 34,
    kControlSliderProc = 48,
    kControlSliderLiveFeedback = 1,
    kControlProgressBarProc = 80,
    kControlLittleArrowsProc = 96,
    kControlSeparatorLineProc = 144,
    kControlGroupBoxTextTitleProc = 160,
    kControlGroupBoxSecondaryTextTitleProc = 164,
    kControlPlacardProc = 224,
    kControlUserPaneProc = 256,
    kControlEditTextProc = 272,
    kControlStaticTextProc = 288,
    kControlScrollBarProc = 384,
    kControlScrollBarLiveProc = 386,
    kControlPopupButtonProc = 400,
    kControlPopupFixedWidthVariant = 1,
    kControlPopupVariableWidthVariant = 2,
    kControlPopupUseWFontVariant = 8,
    popupMenuProc = 1008
};

// Part codes.
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlEditTextPart = 5,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 12,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
    kControlDisabledPart = 254,
    kControlInactivePart = 255,
    inButton = 10,
    inCheckBox = 11,
    inUpButton = 20,
    inDownButton = 21,
    inPageUp = 22,
    inPageDown = 23,
    inThumb = 129
};

// Check box and radio values.
enum { kControlCheckBoxUncheckedValue = 0, kControlCheckBoxCheckedValue = 1, kControlCheckBoxMixedValue = 2 };

// Data tags.
enum : ControlDataTag {
    kControlPopupButtonMenuHandleTag = 'mhan',
    kControlPopupButtonMenuRefTag = 'mhan',
    kControlPopupButtonMenuIDTag = 'mnid',
    kControlPopupButtonOwnedMenuRefTag = 'omrf',
    kControlEditTextTextTag = 'text',
    kControlStaticTextTextTag = 'text',
    kControlFontStyleTag = 'font',
    kControlProgressBarIndeterminateTag = 'inde',
    kControlBevelButtonContentTag = 'cont'
};

// ControlFontStyleRec flags.
enum {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
    kControlUseAllMask = 0x00FF
};

struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};

enum {
    errMessageNotSupported = -30580,
    errDataNotSupported = -30581,
    errControlDoesntSupportFocus = -30582,
    errUnknownControl = -30584,
    errCouldntSetFocus = -30585,
    errNoRootControl = -30586,
    errRootAlreadyExists = -30587,
    errInvalidPartCode = -30588,
    errControlIsNotEmbedder = -30590,
    errDataSizeMismatch = -30591,
    errControlHiddenOrDisabled = -30592,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595
};

// ---- Making and disposing ----------------------------------------------------------------------------

// A control in the window, embedded in its root control (made when the window has none). For a pop-up
// button, minimum is the menu's id (a menu of the bar, else 'MENU' of the chain) and maximum the title's
// width; afterwards the value is 1, the minimum 1 and the maximum the number of items. Null for an
// unknown definition or a null window.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle, Boolean visible,
    SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue, SInt16 procID, SRefCon controlReference);
// From a 'CNTL' resource of the chain: bounds, value, visible, maximum, minimum, procID, reference, title.
// Null when it is missing or malformed.
ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow);
// Removes the control (and what it embeds) from its window and erases it when it was shown.
void DisposeControl(ControlRef theControl);
// Every control of the window.
void KillControls(WindowRef theWindow);

OSErr CreateRootControl(WindowRef inWindow, ControlRef* outControl);
OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl);
OSErr EmbedControl(ControlRef inControl, ControlRef inContainer);
OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent);
OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren);
OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl);
WindowRef GetControlOwner(ControlRef control);

// ---- Drawing and state -----------------------------------------------------------------------------

void DrawControls(WindowRef theWindow);
void Draw1Control(ControlRef theControl);
void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion);
void ShowControl(ControlRef theControl);
void HideControl(ControlRef theControl);
OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlRef inControl);
OSErr ActivateControl(ControlRef inControl);
OSErr DeactivateControl(ControlRef inControl);
Boolean IsControlActive(ControlRef inControl);
// 0 normal, 1 ... 253 that part hilited, 254 disabled, 255 inactive.
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
UInt16 GetControlHilite(ControlRef control);
Boolean IsControlHilited(ControlRef control);

// ---- Values and properties ---------------------------------------------------------------------------

SInt16 GetControlValue(ControlRef theControl);
void SetControlValue(ControlRef theControl, SInt16 newValue);
SInt16 GetControlMinimum(ControlRef theControl);
void SetControlMinimum(ControlRef theControl, SInt16 newMinimum);
SInt16 GetControlMaximum(ControlRef theControl);
void SetControlMaximum(ControlRef theControl, SInt16 newMaximum);
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);
SInt32 GetControlViewSize(ControlRef theControl);
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize);
SRefCon GetControlReference(ControlRef theControl);
void SetControlReference(ControlRef theControl, SRefCon data);
void GetControlTitle(ControlRef theControl, Str255 title);
void SetControlTitle(ControlRef theControl, ConstStr255Param title);
SInt16 GetControlVariant(ControlRef theControl);
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
// Moves the control's top-left to (h, v), keeping its size; SizeControl keeps the top-left.
void MoveControl(ControlRef theControl, SInt16 h, SInt16 v);
void SizeControl(ControlRef theControl, SInt16 w, SInt16 h);
ControlActionUPP GetControlAction(ControlRef theControl);
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);

// 'mhan'/'omrf' (a MenuRef), 'mnid' (SInt16), 'text' (the characters, no length byte), 'font' (a
// ControlFontStyleRec), 'inde' (Boolean). errDataNotSupported for a tag the control has not;
// errDataSizeMismatch when a fixed-size datum is given the wrong size.
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ControlDataTag inTagName, Size inBufferSize,
    void* inBuffer, Size* outActualSize);
OSErr SetControlData(
    ControlRef inControl, ControlPartCode inPart, ControlDataTag inTagName, Size inSize, const void* inData);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ControlDataTag inTagName, Size* outMaxSize);
MenuRef GetControlPopupMenuHandle(ControlRef control);
void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu);

// ---- Clicks -------------------------------------------------------------------------------------------

// The part of a visible, active control under the point (local), 0 for none.
ControlPartCode TestControl(ControlRef theControl, Point testPoint);
// The frontmost visible control of the window under the point (local) and its part; 0 and null for none.
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef* theControl);
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);
// Follows the press at startPoint (local) until the release: the part released in, 0 when the mouse
// went up outside it. actionProc (ControlActionUPP)-1 uses the control's own action procedure.
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
ControlPartCode HandleControlClick(
    ControlRef inControl, Point inWhere, EventModifiers inModifiers, ControlActionUPP inAction);
