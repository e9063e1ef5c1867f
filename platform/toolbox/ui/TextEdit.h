#pragma once

// TextEdit: editable text records drawn in their port, and text boxes.
//
// A record holds up to teMaxLength characters in one font, size, style and colour (a styled record
// takes its style through TESetStyle, for all of its text at once). Lines break after a return and,
// when they leave the destination rectangle's width, after the last space (inside a word when a
// word alone is too wide); spaces at the end of a line hang past its edge. Offsets given to any call
// are clamped to the text; an insertion that would make the text longer than teMaxLength is refused
// whole and leaves the record as it was.

#include "toolbox/quickdraw/QuickDraw.h"

// Justifications.
enum {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
    teJustLeft = 0,
    teJustCenter = 1,
    teJustRight = -1,
    teForceLeft = -2
};

// TESetStyle and TEContinuousStyle modes.
enum { doFont = 1, doFace = 2, doSize = 4, doColor = 8, doAll = 15, addSize = 16, doToggle = 32 };

enum { teMaxLength = 32767 };

struct TERec;
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;
typedef Handle CharsHandle;

// Called while TEClick tracks the mouse; answering false stops the tracking.
typedef Boolean (*TEClickLoopProcPtr)(TEPtr pTE);
typedef TEClickLoopProcPtr TEClickLoopUPP;

// Customisation hooks (TECustomHook): the draw hook draws drawLen characters of the text from textOffset at the
// pen; the width hook answers the width of textLen characters from textOffset. A record with a width hook is
// measured, laid out and hit-tested through it; one with a draw hook draws its lines through it.
typedef void (*TEDrawHookProcPtr)(
    unsigned short textOffset, unsigned short drawLen, const void* textBufferPtr, TEPtr tePtr, TEHandle teHdl);
typedef unsigned short (*TEWidthHookProcPtr)(
    unsigned short textLen, unsigned short textOffset, const void* textBufferPtr, TEPtr tePtr, TEHandle teHdl);
typedef TEDrawHookProcPtr TEDrawHookUPP;
typedef TEWidthHookProcPtr TEWidthHookUPP;
typedef void* UniversalProcPtr;
typedef SInt16 TEIntHook;
enum { intDrawHook = 1, intWidthHook = 2 };

struct TextStyle {
    short tsFont;
    Style tsFace;
    short tsSize;
    RGBColor tsColor;
};

struct TERec {
    Rect destRect; // where the lines are laid out; its width is the line width
    Rect viewRect; // what is drawn of them
    Rect selRect;
    short lineHeight;
    short fontAscent;
    Point selPoint;
    short selStart;
    short selEnd;
    short active;
    TEClickLoopUPP clickLoop;
    UInt32 clickTime;
    short clickLoc;
    UInt32 caretTime;
    short caretState; // 0xFF while the caret or the selection is shown inverted
    short just;
    short teLength;
    Handle hText;
    short clikStuff;
    short crOnly; // below 0: lines break only at returns
    short txFont;
    Style txFace;
    short txMode;
    short txSize;
    GrafPtr inPort;
    Boolean styled;
    RGBColor txColor;
    TEDrawHookUPP drawHook;
    TEWidthHookUPP widthHook;
    short nLines;
    // lineStarts[i] is where line i starts; lineStarts[nLines] is teLength.
    short lineStarts[teMaxLength + 2];
};

// TENew and TEStyleNew take the current port and its text settings; nullptr when out of memory.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);

// Text longer than teMaxLength is cut to that length.
void TESetText(const void* text, long length, TEHandle hTE);
// The record's own text handle, not a copy.
CharsHandle TEGetText(TEHandle hTE);

// Inserts before the selection, which moves with its characters.
void TEInsert(const void* text, long length, TEHandle hTE);
void TEDelete(TEHandle hTE);
// Backspace (8), the arrows (0x1C-0x1F), Home (1) and End (4, to the start or end of the caret's paragraph)
// move or delete; any other character replaces the selection.
void TEKey(CharParameter key, TEHandle hTE);
void TESetSelect(long selStart, long selEnd, TEHandle hTE);
// Tracks the mouse until it is released: a drag selects, a second click at the same place within the
// double-click time selects words (a number with its sign and decimal point is one word), extend keeps the far
// end of the selection.
void TEClick(Point pt, Boolean extend, TEHandle hTE);
void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE);
TEClickLoopUPP NewTEClickLoopUPP(TEClickLoopProcPtr userRoutine);
void DisposeTEClickLoopUPP(TEClickLoopUPP userUPP);

// Installs the hook *addr (null: the standard behaviour) and answers the one before in *addr; other selectors
// change nothing.
void TECustomHook(TEIntHook which, UniversalProcPtr* addr, TEHandle hTE);
TEDrawHookUPP NewTEDrawHookUPP(TEDrawHookProcPtr userRoutine);
TEWidthHookUPP NewTEWidthHookUPP(TEWidthHookProcPtr userRoutine);
void DisposeTEDrawHookUPP(TEDrawHookUPP userUPP);
void DisposeTEWidthHookUPP(TEWidthHookUPP userUPP);

// The private scrap: TECut and TECopy fill it, TEPaste inserts it; TEFromScrap and TEToScrap move it
// from and to the Scrap Manager's 'TEXT'.
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
OSErr TEFromScrap();
OSErr TEToScrap();
Handle TEScrapHandle();
long TEGetScrapLength();
void TESetScrapLength(long length);

void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
// Blinks the caret of an active record every caret time.
void TEIdle(TEHandle hTE);
// Draws the lines that meet rUpdate, clipped to it and the view rectangle, without erasing first.
void TEUpdate(const Rect* rUpdate, TEHandle hTE);
void TECalText(TEHandle hTE);
// Takes effect at the next drawing.
void TESetAlignment(short just, TEHandle hTE);

// Height of the lines from startLine to endLine (1-based, either order).
long TEGetHeight(long endLine, long startLine, TEHandle hTE);
short TEGetOffset(Point pt, TEHandle hTE);
// The left edge of the character at offset, on its line's baseline.
Point TEGetPoint(short offset, TEHandle hTE);

Boolean TEContinuousStyle(short* mode, TextStyle* aStyle, TEHandle hTE);
void TEGetStyle(short offset, TextStyle* theStyle, short* lineHeight, short* fontAscent, TEHandle hTE);
void TESetStyle(short mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE);

// Erases box to the back colour and draws the text in it in the port's font, wrapped at word ends to
// the box's width (a word longer than the width is broken; a return starts a new line), each line
// justified, the first line's letters at the top of the box, clipped to the box. The pen stays where it was.
void TETextBox(const void* text, long length, const Rect* box, short just);

// Line breaking in the port's font: where the text from textStart on leaves *textWidth (Fixed).
// *textOffset nonzero on entry means this is the line's first run, which may break inside a word.
// smBreakOverflow: the run fits, *textOffset = textEnd and *textWidth loses its width; else
// *textOffset is where the next line starts (after a return, or after the last space).
enum { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };
typedef SInt8 StyledLineBreakCode;
StyledLineBreakCode StyledLineBreak(
    Ptr textPtr, long textLen, long textStart, long textEnd, long flags, Fixed* textWidth, long* textOffset);
