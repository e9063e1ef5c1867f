#pragma once

// The styled-text engine: a text of 8-bit characters of any length, in runs of font, face, size and colour,
// paragraphs (ended by a carriage return) each with its alignment, laid out into lines that wrap at the
// destination rectangle's width, with a selection, typing, the clipboard, a one-level undo and pictures or
// sounds embedded as objects, each standing on one marker character of the text.
//
// Layout is kept per paragraph: an edit lays out again only the paragraphs it touches. Text is measured and
// drawn in the engine's port ('port', the current port when none is set) with the toolbox's text calls.
// Offsets given to any call are clamped to the text. Every call that can fail answers an OSErr, noErr for
// success; a failing call leaves the text as it was.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Drag.h"
#include "toolbox/ui/TextEdit.h"

struct WELongPt {
    SInt32 v;
    SInt32 h;
};

struct WELongRect {
    SInt32 top;
    SInt32 left;
    SInt32 bottom;
    SInt32 right;
};

class WEEngine;
typedef WEEngine* WEReference;
struct WEObjectRecord;
typedef WEObjectRecord* WEObjectReference;
typedef FourCharCode WESelector;
typedef SInt16 WEActionKind;

// The character an object stands on.
enum : char { kObjectMarker = 0x01 };

enum : OSErr {
    weCantUndoErr = -10015,
    weEmptySelectionErr = -10013,
    weUnknownObjectTypeErr = -9478,
    weObjectNotFoundErr = -9477,
    weReadOnlyErr = -9476,
    weNotHandledErr = -1708,
    weUndefinedSelectorErr = -50,
    weBadFlavorErr = -9475
};

// Feature numbers of WEFeatureFlag; the same bits (1 << feature) make the feature set of WENew.
enum : SInt16 {
    weFOutlineHilite = 2,
    weFReadOnly = 5,
    weFUndo = 6,
    weFDragAndDrop = 8,
    weFInhibitRecal = 9,
    weFUseTempMem = 10,
    weFDrawOffscreen = 11,
    weFInhibitRedraw = 12,
    weFMonoStyled = 13
};
enum : SInt16 { weBitClear = 0, weBitSet = 1, weBitTest = -1 };

// What WEGetUndoInfo answers.
enum : WEActionKind {
    weAKNone = 0,
    weAKUnspecified = 1,
    weAKTyping = 2,
    weAKCut = 3,
    weAKPaste = 4,
    weAKClear = 5,
    weAKDrag = 6,
    weAKSetStyle = 7
};

// WEPut's options and text encodings.
enum : UInt32 { wePutIntCutAndPaste = 1, wePutAddToTypingSequence = 2 };
enum : UInt32 { kTextEncodingUSASCII = 0x0600, kTextEncodingMultiRun = 0x0FFF };

// Callbacks, set with WESetInfo ('clik', 'pre ', 'post'); 'refc' is a reference value given back by WEGetInfo.
typedef Boolean (*WEClickLoopProcPtr)(WEReference we);
typedef void (*WEPreUpdateProcPtr)(WEReference we);
typedef OSErr (*WEPostUpdateProcPtr)(
    WEReference we, SInt32 fixLength, SInt32 inputAreaStart, SInt32 inputAreaEnd, SInt32 pinStart, SInt32 pinEnd);

// Object handlers ('new ', 'free', 'draw', 'clik'), installed for an object type in the global table.
typedef OSErr (*WENewObjectProcPtr)(Point* defaultObjectSize, WEObjectReference obj);
typedef OSErr (*WEDisposeObjectProcPtr)(WEObjectReference obj);
typedef OSErr (*WEDrawObjectProcPtr)(const Rect* destRect, WEObjectReference obj);
typedef Boolean (*WEClickObjectProcPtr)(Point hitPt, EventModifiers modifiers, UInt32 clickTime, WEObjectReference obj);
typedef void (*WEObjectHandlerProcPtr)();

// Creation and settings.
OSErr WENew(const WELongRect* destRect, const WELongRect* viewRect, UInt32 features, WEReference* we);
void WEDispose(WEReference we);
// 'refc' (void*), 'port' (GrafPtr), 'clik', 'pre ', 'post' (procedure pointers): *info holds the value.
OSErr WESetInfo(WESelector selector, const void* info, WEReference we);
OSErr WEGetInfo(WESelector selector, void* info, WEReference we);
// action weBitClear, weBitSet or weBitTest (also 65535); answers whether the feature was on.
SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we);

// Objects. we null installs in the global table.
OSErr WEInstallObjectHandler(
    FourCharCode objectType, WESelector handlerSelector, WEObjectHandlerProcPtr handler, WEReference we);
Handle WEGetObjectDataHandle(WEObjectReference obj);
FourCharCode WEGetObjectType(WEObjectReference obj);
Point WEGetObjectSize(WEObjectReference obj);
// Puts the object in place of the selection; the engine owns the data from then on. A size of (0, 0) asks the
// type's 'new ' handler (a type without one gets 32 by 32).
OSErr WEInsertObject(FourCharCode objectType, Handle objectDataHandle, Point objectSize, WEReference we);

// Text and lines (lines count from 0).
SInt32 WEGetTextLength(WEReference we);
SInt16 WEGetChar(SInt32 offset, WEReference we);
SInt32 WECountLines(WEReference we);
SInt32 WEOffsetToLine(SInt32 offset, WEReference we);
SInt32 WEGetLineStart(SInt32 line, WEReference we);
// Pixels of lines startLine to endLine - 1.
SInt32 WEGetHeight(SInt32 startLine, SInt32 endLine, WEReference we);
SInt32 WEGetOffset(const WELongPt* thePoint, SInt16* edge, WEReference we);
// The left edge of the character at offset, on the top of its line; *lineHeight its line's height.
void WEGetPoint(SInt32 offset, SInt16 direction, WELongPt* thePoint, SInt16* lineHeight, WEReference we);
// A new region the caller disposes of.
RgnHandle WEGetHiliteRgn(SInt32 rangeStart, SInt32 rangeEnd, WEReference we);

// Layout and drawing.
void WEGetDestRect(WELongRect* destRect, WEReference we);
void WESetDestRect(const WELongRect* destRect, WEReference we);
void WEGetViewRect(WELongRect* viewRect, WEReference we);
void WESetViewRect(const WELongRect* viewRect, WEReference we);
OSErr WECalText(WEReference we);
// Draws what meets the region (the whole view rectangle when none), erasing behind the lines first.
void WEUpdate(RgnHandle updateRgn, WEReference we);

// Selection.
void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we);
void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we);

// Events.
void WEActivate(WEReference we);
void WEDeactivate(WEReference we);
Boolean WEIsActive(WEReference we);
void WEIdle(UInt32* maxSleep, WEReference we);
Boolean WEAdjustCursor(Point mouseLoc, RgnHandle mouseRgn, WEReference we);
// Tracks the mouse until it is released: a drag selects, a double click selects a word, shift extends. With
// weFDragAndDrop, a press in the selection that moves drags the selection: dropped in the same engine it moves
// there as one action of kind weAKDrag, elsewhere its text, styles and objects are copied.
void WEClick(Point hitPt, EventModifiers modifiers, UInt32 clickTime, WEReference we);
// Backspace (8) and forward delete (0x7F) delete, the arrows (0x1C-0x1F), home (1) and end (4) move, any other
// character replaces the selection and joins the typing sequence.
void WEKey(SInt16 key, EventModifiers modifiers, WEReference we);
Boolean WEIsTyping(WEReference we);
// Inline input: the input method's text takes the place of the active input area (the selection when no session
// is going on), as typing; its first fixLength bytes are confirmed and leave the area, the rest stays active until
// the next update, and the session ends when nothing is left in it. The 'pre ' callback runs before the change;
// the 'post' callback after it, given the fixed length, the active area (empty at the caret once the session is
// over) and the range to keep in view; its error is the answer.
OSErr WEUpdateInlineInput(const void* text, SInt32 length, SInt32 fixLength, WEReference we);
Boolean WEIsInlineInput(WEReference we);
// Confirms the active area as it stands and ends the session; nothing without one.
OSErr WEStopInlineSession(WEReference we);

// Clipboard: 'TEXT', 'styl' and 'SOUP' go to the scrap; a paste takes them, or a 'PICT' alone as a picture object.
OSErr WECut(WEReference we);
OSErr WECopy(WEReference we);
OSErr WEPaste(WEReference we);
Boolean WECanPaste(WEReference we);
OSErr WEDelete(WEReference we);

// Replaces [rangeStart, rangeEnd) by the text; the caret goes after it. Flavours:
// 'styl' (native style scrap, offsets from the text's start) and 'SOUP' (this engine's object soup); without
// 'styl' the text takes the style before the range. A style scrap whose count does not fit its size, or whose
// offsets go past the text or back, is refused (paramErr); a soup this engine cannot read leaves out its objects.
OSErr WEPut(SInt32 rangeStart, SInt32 rangeEnd, const void* textPtr, SInt32 textLength, UInt32 textEncoding,
    UInt32 putOptions, UInt32 flavorCount, const FourCharCode* flavorTypes, const Handle* flavorHandles,
    WEReference we);
// Fills the handle with the range as 'TEXT', 'styl' (native style scrap), 'SOUP' or 'WEst' (the engine's own
// style table).
OSErr WEStreamRange(
    SInt32 rangeStart, SInt32 rangeEnd, FourCharCode flavorType, UInt32 streamOptions, Handle outData, WEReference we);

// Attributes: 'font' (short), 'plan', 'bold', 'ital', 'undl', 'outl', 'shad', 'cond', 'pexp' (Boolean), 'ptsz'
// (Fixed), 'colr' (RGBColor), 'pjst' (alignment tag 'deft', 'left', 'rght', 'cent', 'full', over the range's
// paragraphs); reading also 'styl' (the TextStyle of the character at the offset) and 'stet' (the same, but at an
// empty selection's caret the style typing there takes). Over an empty range a character style is what typing
// there takes.
OSErr WESetOneAttribute(SInt32 rangeStart, SInt32 rangeEnd, WESelector attributeSelector, const void* attributeValue,
    ByteCount attributeValueSize, WEReference we);
OSErr WEGetOneAttribute(
    SInt32 offset, WESelector attributeSelector, void* attributeValue, ByteCount attributeValueSize, WEReference we);
// Applies a native style scrap to the selection, its offsets counted from the selection's start.
OSErr WEUseStyleScrap(Handle styleScrap, WEReference we);

// Undo: the last action can be undone, and then redone.
UInt32 WEGetModCount(WEReference we);
OSErr WEUndo(WEReference we);
WEActionKind WEGetUndoInfo(Boolean* redoFlag, WEReference we);

// Drags bring text (with its style scrap and soup) or a picture, as a paste does, from the first item that has
// either. Tracking answers noErr while the drag can be dropped (the engine takes drops: weFDragAndDrop, not read
// only), highlighting the view rectangle from entering the window until leaving it. Receiving puts what the drag
// brings where it was released (global; the current port is the engine's) as one action of kind weAKDrag, or
// moves the engine's own dragged selection there; dragNotAcceptedErr for a drag without either flavour.
OSErr WETrackDrag(DragTrackingMessage message, DragReference drag, WEReference we);
OSErr WEReceiveDrag(DragReference drag, WEReference we);

// The byte-order flipper of style scraps: turns one between big-endian and native order; paramErr when its count
// does not fit its size. WENew installs it for 'styl' in the Resource Manager's domain.
OSStatus WEFlipStyleScrap(void* data, ByteCount size, Boolean currentlyNative);
