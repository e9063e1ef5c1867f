#pragma once

// The small drawing kit the framework's panes, dialogs and plug-ins share: texts from string lists, 3-D
// frames and engraved lines in the screen's grey shades, and saving and restoring a port's drawing state.

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Lists.h"
#include "toolbox/ui/Menus.h"

// Sets the dialog parameter texts ^0 to ^3 to those items of 'STR#' listID; index 0 gives an empty text.
void GetIndParamText(short listID, short i0, short i1, short i2, short i3);
// Nothing without a menu.
void SetIndMenuText(MenuRef menu, short item, short listID, short index);
// Draws the item at the pen position.
void DrawIndString(short listID, short index, bool useCGContext);
void TextBoxIndString(short listID, short index, Rect* box, short justification);
// Does nothing.
void SetIndString(unsigned char* text, short listID, short index);

// The theme's edit-text frame around r inset by 1; the flag is not used.
void Frame3DRect(Rect* r, bool raised);
// Top and right sides in the light shade when raised (dark when not), the others in the other shade.
void Frame3DRoundRect(Rect* r, short ovalWidth, short ovalHeight, bool raised);
// A 3-D line from the pen position to (h, v): a dark line with a white one beside it.
void ThreeDLineTo(short h, short v, bool raised);
// A dialog user-item procedure: an engraved line along the top of the item's box.
void Line3DUserItem(DialogRef dialog, short item);
// The theme's primary group box over r.
void EngraveRect(Rect* r);

// A list definition procedure for rows of text: each cell's bytes on one line in the port's font, inverted when
// the cell is selected.
void DrawTextListCell(
    SInt16 message, Boolean selected, Rect* cellRect, Cell theCell, SInt16 dataOffset, SInt16 dataLen, ListHandle list);

// What a menu definition of swatches answers to the find-item message: the item found (0 for none) both as the
// selected item and as the one under the mouse, with its rectangle when there is one.
void AnswerFoundMenuItem(short* findItemData, short found, const Rect& itemRect);

// The drawing state of a port: pen, colours, text settings and a copy of the clip region.
struct PortStateRecord {
    PenState pen;
    GrafPtr port;
    RgnHandle clip;
    RGBColor fore;
    RGBColor back;
    short font;
    short size;
    short face;
};

// Records the current port's state; each save must be restored exactly once.
void SavePortState(PortStateRecord* state);
// Makes the saved port current again with its saved state, and disposes of the saved clip.
void RestorePortState(PortStateRecord* state);

// Saves the current port's drawing state and restores it when the scope ends, however it ends.
class PortStateSaver {
public:
    PortStateSaver() { SavePortState(&state); }
    ~PortStateSaver() { RestorePortState(&state); }
    PortStateSaver(const PortStateSaver&) = delete;
    PortStateSaver& operator=(const PortStateSaver&) = delete;

private:
    PortStateRecord state;
};

// Keeps the current port's clip region and puts it back when the scope ends.
class ClipSaver {
public:
    ClipSaver();
    ~ClipSaver();
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

private:
    RgnHandle saved;
};
