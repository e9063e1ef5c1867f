/*
 * Draws small interface pieces in the current QuickDraw port and saves or restores that port's
 * state. The string-list calls fetch their text through one local helper, so index 0 means the
 * same to each of them. The two-tone frame and line take their shades from the port's back colour
 * at the time of the call, so that colour must be set first, and they leave a normal pen and a
 * black fore colour behind. Code that needs its earlier port settings afterwards brackets such
 * calls with the save and restore pair or its scoped form.
 */
#include "views/DrawingUtilities.h"

#include "foundation/Failure.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/TextEdit.h"

namespace {

constexpr RGBColor kBlackColour { 0, 0, 0 };
constexpr RGBColor kWhiteColour { 0xFFFF, 0xFFFF, 0xFFFF };

// The item of a string list, empty for index 0.
void IndString(short listID, short index, Str255 text)
{
    text[0] = 0;
    if (index != 0)
        GetIndString(text, listID, index);
}

// The shade halfway between from and to on the main screen.
RGBColor Shade(const RGBColor& from, const RGBColor& to)
{
    RGBColor shade = to;
    // GetGray leaves shade as it was when the device has no distinct colour between the two, so
    // the fallback is the second colour: black for DarkShade, the back colour for LightShade.
    GetGray(GetMainDevice(), &from, &shade);
    return shade;
}

// Between the back colour and black.
RGBColor DarkShade()
{
    RGBColor back;
    GetBackColor(&back);
    return Shade(back, kBlackColour);
}

// Between white and the back colour.
RGBColor LightShade()
{
    RGBColor back;
    GetBackColor(&back);
    return Shade(kWhiteColour, back);
}

void LineInColour(const RGBColor& colour, short h, short v)
{
    RGBForeColor(&colour);
    LineTo(h, v);
}

} // namespace

void GetIndParamText(short listID, short i0, short i1, short i2, short i3)
{
    Str255 texts[4];
    const short indices[4] = { i0, i1, i2, i3 };
    for (int n = 0; n < 4; ++n)
        IndString(listID, indices[n], texts[n]);
    // ParamText sets all four texts at once, so an index of 0 clears its slot: indices 3, 0, 0, 0
    // put item 3 in ^0 and empty ^1 to ^3.
    ParamText(texts[0], texts[1], texts[2], texts[3]);
}

void SetIndMenuText(MenuRef menu, short item, short listID, short index)
{
    if (!menu)
        return;
    Str255 text;
    IndString(listID, index, text);
    SetMenuItemText(menu, item, text);
}

void DrawIndString(short listID, short index, bool)
{
    Str255 text;
    IndString(listID, index, text);
    DrawString(text);
}

void TextBoxIndString(short listID, short index, Rect* box, short justification)
{
    Str255 text;
    IndString(listID, index, text);
    // TETextBox wants plain bytes and a count, so the Pascal length byte is passed as the count
    // and skipped in the text.
    TETextBox(text + 1, text[0], box, justification);
}

void SetIndString(unsigned char*, short, short)
{
}

// ---- 3-D drawing ---------------------------------------------------------------------------------------------

void Frame3DRect(Rect* r, bool)
{
    Rect inside = *r;
    // The theme draws this frame outside the rectangle it is given, so the inset brings it
    // inwards; working on a copy leaves the caller's r alone.
    InsetRect(&inside, 1, 1);
    DrawThemeEditTextFrame(&inside, kThemeStateActive);
}

void Frame3DRoundRect(Rect* r, short ovalWidth, short ovalHeight, bool raised)
{
    RGBColor light = LightShade(), dark = DarkShade();
    toolbox::OwnedRegion outline, topRight, rest;
    // While a region is open, drawing calls are recorded instead of shown. The first recording is
    // the rounded shape, the second the triangle above the diagonal: for a box 100 wide and 40
    // high at 0, 0 its corners are (0, 0), (99, 39) and (99, 0). What the triangle leaves of the
    // shape is the bottom and left part.
    OpenRgn();
    FrameRoundRect(r, ovalWidth, ovalHeight);
    CloseRgn(outline.get());
    OpenRgn();
    MoveTo(r->left, r->top);
    LineTo(short(r->right - 1), short(r->bottom - 1));
    LineTo(short(r->right - 1), r->top);
    LineTo(r->left, r->top);
    CloseRgn(topRight.get());
    DiffRgn(outline.get(), topRight.get(), rest.get());
    {
        // The same outline is framed twice, each time clipped to one part, so the shades meet on
        // the diagonal. The block ends before the colour reset so that the caller's clip is back
        // by then.
        ClipSaver clip;
        PenNormal();
        SetClip(topRight.get());
        RGBForeColor(raised ? &light : &dark);
        FrameRoundRect(r, ovalWidth, ovalHeight);
        SetClip(rest.get());
        RGBForeColor(raised ? &dark : &light);
        FrameRoundRect(r, ovalWidth, ovalHeight);
    }
    ForeColor(blackColor);
}

void ThreeDLineTo(short h, short v, bool raised)
{
    Point p;
    GetPen(&p);
    // The second line lies one pixel to the right of a vertical line, or one below a horizontal
    // one. From (10, 10) to (60, 10), 0 > 50 is false, so dv is 1 and the lines run at 10 and 11.
    bool vertical = v - p.v > h - p.h;
    short dh = vertical ? 1 : 0, dv = vertical ? 0 : 1;
    RGBColor dark = DarkShade();
    PenNormal();
    // Sunken puts dark on the first line and white beside it; raised swaps them. The second stroke
    // runs backwards, so the pen ends at or beside its starting point, not at (h, v): move it
    // before drawing a connected line.
    if (!raised) {
        LineInColour(dark, h, v);
        MoveTo(short(h + dh), short(v + dv));
        LineInColour(kWhiteColour, short(p.h + dh), short(p.v + dv));
    } else {
        MoveTo(short(p.h + dh), short(p.v + dv));
        LineInColour(dark, short(h + dh), short(v + dv));
        MoveTo(h, v);
        LineInColour(kWhiteColour, p.h, p.v);
    }
    ForeColor(blackColor);
}

void Line3DUserItem(DialogRef dialog, short item)
{
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, item, &type, &handle, &box);
    MoveTo(box.left, box.top);
    ThreeDLineTo(box.right, box.top, false);
}

void EngraveRect(Rect* r)
{
    DrawThemePrimaryGroup(r, kThemeStateActive);
}

void DrawTextListCell(SInt16 message, Boolean selected, Rect* cellRect, Cell theCell, SInt16, SInt16, ListHandle list)
{
    constexpr short kTextInset = 4;
    // Both messages redraw the whole cell from an erased box, so the inversion below never lands
    // on an already inverted cell.
    if (message != lDrawMsg && message != lHiliteMsg)
        return;
    EraseRect(cellRect);
    SInt16 length = 0;
    if (const void* text = LGetCellData(theCell, list, &length)) {
        FontInfo info;
        GetFontInfo(&info);
        // The baseline leaves room for descenders plus one pixel: bottom 20 and descent 3 give 16.
        MoveTo(SInt16(cellRect->left + kTextInset), SInt16(cellRect->bottom - info.descent - 1));
        DrawText(text, 0, length);
    }
    if (selected)
        InvertRect(cellRect);
}

void AnswerFoundMenuItem(short* findItemData, short found, const Rect& itemRect)
{
    // The pointer must address a whole MDEFFindItemData, not a single short.
    auto* data = reinterpret_cast<MDEFFindItemData*>(findItemData);
    data->trackingData.itemSelected = MenuItemIndex(found);
    data->trackingData.itemUnderMouse = MenuItemIndex(found);
    if (found)
        data->trackingData.itemRect = itemRect;
}

// ---- Port state ----------------------------------------------------------------------------------------------

void SavePortState(PortStateRecord* state)
{
    GetPort(&state->port);
    GetPenState(&state->pen);
    GetForeColor(&state->fore);
    GetBackColor(&state->back);
    state->font = GetPortTextFont(state->port);
    state->size = GetPortTextSize(state->port);
    state->face = GetPortTextFace(state->port);
    state->clip = NewRgn();
    FailIfNull(state->clip);
    GetClip(state->clip);
}

void RestorePortState(PortStateRecord* state)
{
    // The port goes first because the setters after it act on the current port.
    SetPort(state->port);
    SetPenState(&state->pen);
    RGBForeColor(&state->fore);
    RGBBackColor(&state->back);
    TextFont(state->font);
    TextSize(state->size);
    TextFace(Style(state->face & 0xFF));
    if (state->clip) {
        SetClip(state->clip);
        DisposeRgn(state->clip);
        // Clearing the handle keeps a repeated restore from disposing of the same region twice.
        state->clip = nullptr;
    }
}

ClipSaver::ClipSaver()
    : saved(NewRgn())
{
    FailIfNull(saved);
    GetClip(saved);
}

ClipSaver::~ClipSaver()
{
    // This acts on whichever port is current now, so the port must be the one that was current at
    // construction.
    SetClip(saved);
    DisposeRgn(saved);
}
