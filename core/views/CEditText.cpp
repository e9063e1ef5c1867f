/*
 * Shows and edits text in a scrolling pane by driving a TextEdit record, macTE. Each way of
 * setting the pane up ends in IEditTextX, which makes the record; the text methods dereference it
 * and so need that step first. Edits check for room, prepare the port, call TextEdit, then let
 * AdjustBounds pass the new text size to the panorama. Scrolling and resizing go through
 * CalcTERects, which brings the frame and the record's rectangles back into agreement. gEditText
 * is the pane that last took the focus, and the click loop scrolls it while the mouse is tracked.
 */
#include "views/CEditText.h"

#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Appearance.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"
#include "views/CScrollPane.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"
#include "views/HandleStateLock.h"

#include <algorithm>
#include <cstring>

TCL_DEFINE_CLASS_INFO(CEditText)

CEditText* gEditText = nullptr;

namespace {

constexpr UInt8 kReturnChar = 13;
constexpr OSType kTextType = FOUR_CHAR_CODE("TEXT");
constexpr short kWhiteColorIndex = 30;

// While TEClick tracks the mouse: the pane that has the focus scrolls towards it.
Boolean TrackingClickLoop(TEPtr)
{
    if (gEditText) {
        Point mouse;
        GetMouse(&mouse);
        LongPt where;
        gEditText->QDToFrame(mouse, &where);
        gEditText->AutoScroll(&where);
    }
    // True tells TEClick to go on tracking; false would end the click early.
    return true;
}

TEClickLoopUPP ClickLoop()
{
    // Made at the first call and shared by every record, so a new pane allocates no further
    // routine descriptor.
    static TEClickLoopUPP loop = NewTEClickLoopUPP(TrackingClickLoop);
    return loop;
}

[[noreturn]] void FailTooLong()
{
    SysBeep(1);
    Failure(paramErr, CEditText::kTooLongMessage);
}

// Hides the pen while it lives, unless drawing is wanted.
class PenHidden {
public:
    // HidePen and ShowPen count up and down, so each hide needs exactly one show on the same port.
    // The port must therefore be prepared before this object is made.
    explicit PenHidden(bool hide)
        : hidden(hide)
    {
        if (hidden)
            HidePen();
    }
    ~PenHidden()
    {
        if (hidden)
            ShowPen();
    }
    PenHidden(const PenHidden&) = delete;
    PenHidden& operator=(const PenHidden&) = delete;

private:
    bool hidden;
};

short Justification(long alignCmd)
{
    if (alignCmd == CAbstractText::cmdFlushRight)
        return teFlushRight;
    if (alignCmd == CAbstractText::cmdCenter)
        return teCenter;
    return teFlushDefault;
}

// Makes a port current with the given text settings while it lives, then puts the port's settings and the
// current port back.
class PortTextSettings {
public:
    PortTextSettings(CGrafPtr port, short font, Style face, short size, short mode)
    {
        GetPort(&savedPort);
        if (port)
            SetPort(port);
        // The settings are read after the switch, so they are those of the port that Apply is
        // about to change.
        GrafPtr current = nullptr;
        GetPort(&current);
        saved = { GetPortTextFont(current), GetPortTextFace(current), GetPortTextSize(current),
            GetPortTextMode(current) };
        Apply(font, face, size, mode);
    }
    ~PortTextSettings()
    {
        // The settings go back while the changed port is still current; switching first would
        // write them into the caller's port.
        Apply(saved.font, saved.face, saved.size, saved.mode);
        SetPort(savedPort);
    }
    PortTextSettings(const PortTextSettings&) = delete;
    PortTextSettings& operator=(const PortTextSettings&) = delete;

private:
    static void Apply(short font, Style face, short size, short mode)
    {
        TextFont(font);
        TextFace(face);
        TextSize(size);
        TextMode(mode);
    }
    struct Settings {
        short font;
        Style face;
        short size;
        short mode;
    };
    GrafPtr savedPort = nullptr;
    Settings saved {};
};

} // namespace

CEditText::CEditText()
    : alignment(0)
    , macTE(nullptr)
    , spacingCmd(cmdSingleSpace)
    , alignCmd(cmdFlushDefault)
{
    wholeLines = true;
}

CEditText::CEditText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, short aLineWidth, Boolean horizontalScroll, Boolean canEdit)
    : CEditText()
{
    IAbstractText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, aLineWidth);
    // Both flags are set before IEditTextX, because GetInterior insets the record's rectangles
    // only for an editable pane.
    hScroll = horizontalScroll;
    editable = canEdit;
    IEditTextX();
}

CEditText::~CEditText()
{
    // Keeps the click loop from calling a pane that no longer exists.
    if (gEditText == this)
        gEditText = nullptr;
    if (macTE)
        TEDispose(macTE);
    macTE = nullptr;
}

void CEditText::IEditText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short aLineWidth, Boolean canEdit)
{
    IAbstractText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, aLineWidth);
    editable = canEdit;
    IEditTextX();
}

void CEditText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CAbstractText::IViewTemp(enclosure, supervisor, viewTemplate);
    spacingCmd = cmdSingleSpace;
    alignCmd = cmdFlushDefault;
    IEditTextX();
}

void CEditText::IEditTextX()
{
    // The port is switched here without Prepare, so the next view that draws must set its port up
    // again. TENew takes its port and text settings from the current port, which is why the switch
    // comes before MakeMacTE.
    ForceNextPrepare();
    if (CGrafPtr port = GetMacPort())
        SetPort(port);
    MakeMacTE();
    SetWholeLines(wholeLines);
    AdjustBounds();
    autoRefresh = lineWidth <= 0;
    TESetClickLoop(ClickLoop(), macTE);
    CalcTERects();
}

void CEditText::MakeMacTE()
{
    LongRect interior;
    GetInterior(&interior);
    Rect view;
    FrameToQDR(&interior, &view);
    Rect dest = view;
    // The text starts above and to the left of the view by the scrolled distance: a vertical
    // position of 3 with a divisor of 12 puts it 36 pixels higher.
    OffsetRect(&dest, short(-HScaleDivisor() * position.h), short(-VScaleDivisor() * position.v));
    macTE = TENew(&dest, &view);
    if (!macTE)
        quorvex_assertion_failed("macTE", "TCL/Sources/CEditText", __LINE__);
}

// ---- Text --------------------------------------------------------------------------------------------------

void CEditText::SetTextPtr(const char* text, long length)
{
    if (length > kMaxTextLength)
        FailTooLong();
    TESetText(text, length, macTE);
    AdjustBounds();
    Refresh();
}

Handle CEditText::GetTextHandle()
{
    // This is the record's own text handle, not a copy: the caller must not dispose of it.
    // CopyTextRange gives a handle the caller owns.
    return TEGetText(macTE);
}

Handle CEditText::CopyTextRange(long start, long end)
{
    // The end is cut to the text: with 10 characters, 8 to 50 copies 2, and 12 to 50 gives an
    // empty handle. The start is not clamped and must not be negative.
    end = std::min(end, GetLength());
    long size = std::max(end - start, 0L);
    // Allocating can move memory, so it comes before either handle is dereferenced.
    Handle copy = NewHandleCanFail(size);
    if (!copy)
        Failure(memFullErr, 0);
    if (size > 0)
        std::memcpy(*copy, *TEGetText(macTE) + start, size_t(size));
    return copy;
}

// TextEdit's insertion calls return no error, so the limit and the memory are tested before the
// text is touched. Only the net growth counts: typing 1 character over 5 selected ones gives -4
// and needs no memory.
void CEditText::CheckInsertion(long count, Boolean replacing)
{
    long selStart, selEnd;
    GetSelection(&selStart, &selEnd);
    long growth = count - (replacing ? selEnd - selStart : 0);
    if (GetLength() + growth > kMaxTextLength)
        FailTooLong();
    if (growth > 0) {
        // A trial block of the needed size, freed at once, shows whether the text can grow.
        Handle room = NewHandleCanFail(growth);
        if (!room)
            Failure(memFullErr, 0);
        DisposeHandle(room);
    }
}

void CEditText::InsertTextPtr(const char* text, long length, Boolean redraw)
{
    // TEInsert puts the text before the selection and does not replace it, so the selected length
    // is not deducted.
    CheckInsertion(length, false);
    Prepare(true);
    TEInsert(text, length, macTE);
    AdjustBounds();
    if (redraw)
        Refresh();
}

// TextEdit does not count the empty line after a final return in nLines. GetNumLines, GetHeight
// and FindLine use this test to add it.
bool CEditText::EndsWithReturn() const
{
    const TERec& te = **macTE;
    return te.teLength > 0 && UInt8((*te.hText)[te.teLength - 1]) == kReturnChar;
}

// ---- Style -------------------------------------------------------------------------------------------------

// Every style change lays the lines out again: widths and heights follow the style, and the bounds and the
// whole-lines frame follow the lines.
void CEditText::StyleChanged()
{
    TECalText(macTE);
    AdjustBounds();
    // Refreshed before and after SetWholeLines, since the frame may change in it: once for the old
    // area, once for the new.
    Refresh();
    RefreshBorder();
    SetWholeLines(wholeLines);
    Refresh();
    RefreshBorder();
}

void CEditText::SetFontNumber(short font)
{
    (**macTE).txFont = font;
    StyleChanged();
}

void CEditText::SetFontStyle(short style)
{
    TERec& te = **macTE;
    // Toggles the given style bits: face 3 with style 1 becomes 2, and a second call brings 3
    // back. Style 0 clears them all.
    te.txFace = style == 0 ? Style(normal) : Style(te.txFace ^ style);
    StyleChanged();
}

void CEditText::SetFontSize(short size)
{
    (**macTE).txSize = size;
    StyleChanged();
}

void CEditText::SetAlignCmd(long cmd)
{
    // The command is kept for GetAlignCmd and PutTo; calling SetAlignment directly changes the
    // record but not this value.
    alignCmd = cmd;
    SetAlignment(Justification(cmd));
}

long CEditText::GetAlignCmd()
{
    return alignCmd;
}

// Changes the record's field and nothing else: unlike StyleChanged, it neither adjusts the bounds
// nor refreshes. SetLineHeight works the same way.
void CEditText::SetFontAscent(short ascent)
{
    (**macTE).fontAscent = ascent;
}

void CEditText::SetLineHeight(short aLineHeight)
{
    (**macTE).lineHeight = aLineHeight;
}

void CEditText::SetTextMode(short mode)
{
    (**macTE).txMode = mode;
    Refresh();
}

void CEditText::SetAlignment(short just)
{
    TESetAlignment(just, macTE);
    alignment = just;
    Refresh();
}

void CEditText::GetTEFontInfo(FontInfo* info)
{
    // GetFontInfo measures with the current port's settings, so the record's font, face and size
    // are put into the port first, and they stay there.
    Prepare(true);
    const TERec& te = **macTE;
    TextFont(te.txFont);
    TextFace(te.txFace);
    TextSize(te.txSize);
    GetFontInfo(info);
}

long CEditText::GetLineWidth(long line)
{
    line = std::clamp(line, 1L, std::max(GetNumLines(), 1L));
    const TERec& te = **macTE;
    // For the empty line after a final return, start and end are both teLength and the width is 0.
    long start = line - 1 < te.nLines ? te.lineStarts[line - 1] : te.teLength;
    long end = line < te.nLines ? te.lineStarts[line] : te.teLength;
    Prepare(true);
    TextFont(te.txFont);
    TextFace(te.txFace);
    TextSize(te.txSize);
    return TextWidth(*te.hText, short(start), short(end - start));
}

void CEditText::GetCharStyle(long offset, TextStyle* style)
{
    TEGetStyle(short(offset), style, nullptr, nullptr, macTE);
}

void CEditText::GetTextStyle(short* mode, TextStyle* style)
{
    TEContinuousStyle(mode, style, macTE);
}

// ---- Lines and offsets -------------------------------------------------------------------------------------

long CEditText::GetHeight(long startLine, long endLine)
{
    // TEGetHeight takes the end line first. It stops at the last line TextEdit counts, so the
    // empty line after a final return is added below: a single line ending in a return, 12 pixels
    // high, gives 24 when endLine is 32767.
    long pixels = TEGetHeight(endLine, startLine, macTE);
    if (endLine > (**macTE).nLines && EndsWithReturn())
        pixels += (**macTE).lineHeight;
    return pixels;
}

long CEditText::GetCharOffset(LongPt* where)
{
    Prepare(true);
    Point qd;
    FrameToQD(where, &qd);
    return TEGetOffset(qd, macTE);
}

void CEditText::GetCharPoint(long offset, LongPt* where)
{
    Prepare(true);
    QDToFrame(TEGetPoint(short(offset), macTE), where);
}

long CEditText::FindLine(long offset)
{
    const TERec& te = **macTE;
    if (te.nLines == 0 || offset < te.lineStarts[1])
        return 0;
    if (offset >= te.teLength)
        return EndsWithReturn() ? te.nLines : te.nLines - 1;
    const short* starts = te.lineStarts;
    return long(std::upper_bound(starts, starts + te.nLines, short(offset)) - starts) - 1;
}

long CEditText::GetLength()
{
    return (**macTE).teLength;
}

long CEditText::GetNumLines()
{
    return (**macTE).nLines + (EndsWithReturn() ? 1 : 0);
}

// ---- Editing -----------------------------------------------------------------------------------------------

void CEditText::TypeChar(char theChar, short, EventRecord*)
{
    // Unsigned, because accented characters would be negative as a signed char and pass for
    // control characters. Backspace and the arrow keys add no text and skip the check, so they
    // still work when the text is full.
    UInt8 c = UInt8(theChar);
    if (c >= 32 || c == 9 || c == kReturnChar)
        CheckInsertion(1, true);
    Prepare(true);
    TEKey(theChar, macTE);
    AdjustBounds();
    ScrollToSelection();
}

void CEditText::ScrapToClipboard()
{
    if (!gClipboard)
        return;
    // The scrap handle belongs to TextEdit; HandToHand replaces the variable with a copy, which
    // this method owns and frees whether or not the clipboard takes the data.
    Handle copy = TEScrapHandle();
    if (HandToHand(&copy) != noErr)
        Failure(memFullErr, 0);
    SetHandleSize(copy, TEGetScrapLength());
    try {
        gClipboard->EmptyScrap();
        gClipboard->PutData(kTextType, copy);
    } catch (...) {
        DisposeHandle(copy);
        throw;
    }
    DisposeHandle(copy);
}

void CEditText::PerformEditCommand(long command)
{
    Prepare(true);
    switch (command) {
    case cmdCopy:
        TECopy(macTE);
        ScrapToClipboard();
        break;
    case cmdCut:
        TECut(macTE);
        ScrapToClipboard();
        break;
    case cmdPaste:
        // The check comes before TEFromScrap and TEPaste, so text that is too long fails with the
        // selection intact. Without a clipboard object the count is 0.
        CheckInsertion(gClipboard ? gClipboard->DataSize(kTextType) : 0, true);
        FailIfOSErr(TEFromScrap());
        TEPaste(macTE);
        break;
    case cmdClear:
        TEDelete(macTE);
        break;
    default:
        break;
    }
    AdjustBounds();
    ScrollToSelection();
}

void CEditText::SetFocus(bool focus)
{
    // There is nothing to activate until IEditTextX has made the record. Losing the focus leaves
    // gEditText as it is; another pane taking the focus, or the destructor, changes it.
    if (!macTE)
        return;
    Prepare(true);
    if (focus) {
        TEActivate(macTE);
        gEditText = this;
    } else {
        TEDeactivate(macTE);
    }
}

void CEditText::SetSelection(long selStart, long selEnd, Boolean redraw)
{
    Prepare(true);
    // TESetSelect redraws the highlight at once; hiding the pen changes the selection without
    // showing it.
    PenHidden pen(!redraw);
    TESetSelect(selStart, selEnd, macTE);
}

void CEditText::GetSelection(long* selStart, long* selEnd)
{
    *selStart = (**macTE).selStart;
    *selEnd = (**macTE).selEnd;
}

void CEditText::HideSelection(Boolean hide, Boolean redraw)
{
    Prepare(true);
    PenHidden pen(!redraw);
    if (hide) {
        // Deactivating hides the highlight and the caret but keeps the selection's offsets, so
        // activating brings the same selection back.
        TEDeactivate(macTE);
        return;
    }
    TEActivate(macTE);
    if (redraw)
        gSleepTime = 0;
}

// ---- Geometry ----------------------------------------------------------------------------------------------

void CEditText::GetInterior(LongRect* interior) const
{
    *interior = frame;
    // Leaves a 2-pixel margin on each side between the frame and editable text: a frame of 100 by
    // 20 has an interior of 96 by 16.
    if (editable)
        InsetLongRect(interior, 2, 2);
}

void CEditText::AdjustBounds()
{
    // 32767 as the end line asks for the whole text, including an empty last line.
    short textHeight = short(GetHeight(0, 32767));
    const Rect& view = (**macTE).viewRect;
    long textWidth = lineWidth > 0 ? lineWidth : view.right - view.left;
    LongRect newBounds;
    // The width is rounded up to whole scroll units, so the last pixels stay reachable: 205 pixels
    // with a divisor of 10 give 21.
    SetLongRect(&newBounds, 0, 0, (textWidth + HScaleDivisor() - 1) / HScaleDivisor(), textHeight / VScaleDivisor());
    SetBounds(&newBounds);
}

// Leaves the text's rectangle where it is and moves the frame's coordinates to match the scroll
// position. With frame top 0, interior and text top 2 and 36 pixels scrolled, dv is 36 - 2 + 2 =
// 36 and the view's top becomes 38. A second call gives 36 - 38 + 2 = 0, so repeating it does no
// harm.
void CEditText::CalcTERects()
{
    LongRect interior;
    GetInterior(&interior);
    TERec& te = **macTE;
    short dh = short(HScaleDivisor() * position.h - interior.left + te.destRect.left);
    short dv = short(VScaleDivisor() * position.v - interior.top + te.destRect.top);
    OffsetLongRect(&frame, dh, dv);
    // The origin moves by the same amount as the frame, so the pane keeps its place in the window;
    // the aperture and the port setup depend on both and are renewed.
    hOrigin += dh;
    vOrigin += dv;
    CalcAperture();
    ForceNextPrepare();
    // Read again because the frame has moved since the first call.
    GetInterior(&interior);
    // A fixed line width sets the right edge from the text's left edge; otherwise lines wrap at
    // the interior's edge. Both are limited to what a 16-bit coordinate holds.
    te.destRect.right = lineWidth > 0 ? short(std::min(long(te.destRect.left) + lineWidth, 32767L))
                                      : short(std::clamp(long(interior.right), -32768L, 32767L));
    LongToQDRect(&interior, &te.viewRect);
    TECalText(macTE);
}

void CEditText::ResizeFrame(const Rect* delta)
{
    CAbstractText::ResizeFrame(delta);
    TERec& te = **macTE;
    // The text follows the frame's top left corner first; otherwise CalcTERects would take the
    // move for a scroll. AdjustBounds comes last, as new line breaks change the height.
    OffsetRect(&te.destRect, delta->left, delta->top);
    CalcTERects();
    AdjustBounds();
}

void CEditText::GetSteps(short* hStep, short* vStep)
{
    CPanorama::GetSteps(hStep, vStep);
    // Steps or scales that were set to something other than 1 are kept. Only the plain default is
    // replaced, by two of the widest characters across and one line down.
    if (*hStep != 1 || *vStep != 1 || hScale != 1 || vScale != 1)
        return;
    FontInfo info;
    GetTEFontInfo(&info);
    *hStep = short(2 * info.widMax);
    *vStep = (**macTE).lineHeight;
}

void CEditText::Scroll(long hDelta, long vDelta, Boolean)
{
    // The text stays where it lies in frame coordinates: the view rectangle follows the scrolled interior.
    CPanorama::Scroll(hDelta, vDelta, false);
    CalcTERects();
    Refresh();
    // Draws at once, because scrolling also happens inside TEClick, when the event loop is not
    // running to handle updates.
    if (CWindow* window = GetWindow())
        window->Update();
}

// ---- Drawing and the mouse ---------------------------------------------------------------------------------

void CEditText::Draw(const Rect* area)
{
    EraseRect(area);
    GrafPtr current = nullptr;
    GetPort(&current);
    TERec& te = **macTE;
    // TEUpdate draws into the record's own port, so that is exchanged for the current one during
    // the call. The last line goes through the handle again, since drawing may have moved the
    // record.
    GrafPtr own = te.inPort;
    te.inPort = current;
    // A disabled field's text is shaded, as the theme draws inactive text.
    RGBColor fore;
    GetForeColor(&fore);
    if (!IsViewEnabled())
        SetThemeTextColor(kThemeTextColorDialogInactive, 32, true);
    TEUpdate(area, macTE);
    RGBForeColor(&fore);
    (**macTE).inPort = own;
}

void CEditText::DoClick(Point hitPt, short modifiers, long)
{
    Prepare(true);
    // TEClick returns only when the button is up, having used up the release, so a mouse-up event
    // is made for gLastMouseUp. Its position is that of the press.
    TEClick(hitPt, (modifiers & shiftKey) != 0, macTE);
    Point global = hitPt;
    LocalToGlobal(&global);
    gLastMouseUp = EventRecord { mouseUp, 0, TickCount(), global, EventModifiers(modifiers) };
    SelectionChanged();
    long selStart, selEnd;
    GetSelection(&selStart, &selEnd);
    // A read-only pane keeps the focus only while something is selected, so that it can be copied;
    // a plain click hands the focus to the supervisor.
    if (!editable && gGopher == this && selStart == selEnd && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
}

void CEditText::Dawdle(SInt32* maxSleep)
{
    // Read-only or hidden panes have no caret to blink and leave maxSleep alone. For the others
    // the sleep is set to the caret time, so TEIdle is called again in time for the next blink.
    if (!editable || !ReallyVisible())
        return;
    Prepare(true);
    TEIdle(macTE);
    *maxSleep = SInt32(GetCaretTime());
}

void CEditText::Enable()
{
    CAbstractText::Enable();
    if (editable)
        SetCanBeGopher(true);
}

void CEditText::Disable()
{
    CAbstractText::Disable();
    if (!editable)
        return;
    SetCanBeGopher(false);
    // A disabled field must not go on receiving keys, so the focus passes to the supervisor.
    if (gGopher == this && itsSupervisor)
        itsSupervisor->BecomeGopher(true);
}

void CEditText::SetupThemeState()
{
    CAbstractText::SetupThemeState();
    if (!editable)
        return;
    // Applied after the inherited setup, so that the EraseRect in Draw gives an editable field a
    // white background.
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    BackColor(kWhiteColorIndex);
}

// ---- Printing ----------------------------------------------------------------------------------------------

void CEditText::AboutToPrint(short* first, short* last)
{
    // Keeps the highlight and caret off the printed page; with redraw false the screen does not
    // change. DonePrinting reverses it.
    if (IsActive())
        HideSelection(true, false);
    CAbstractText::AboutToPrint(first, last);
}

void CEditText::DonePrinting()
{
    CAbstractText::DonePrinting();
    CalcTERects();
    if (IsActive())
        HideSelection(false, false);
}

// ---- Streams -----------------------------------------------------------------------------------------------

void CEditText::PutTo(CStream& stream)
{
    // GetFrom reads in this same order, with the inherited data after the text, so the two must
    // change together. The font goes out by name because its number can differ between systems.
    const TERec& te = **macTE;
    Str255 fontName;
    GetFontName(te.txFont, fontName);
    stream << SInt32(spacingCmd) << SInt32(alignCmd) << SInt16(0) << SInt16(te.txFace) << te.txMode << te.txSize
           << te.teLength;
    stream.PutStr255(fontName);
    {
        Handle text = te.hText;
        // Writing to the stream may move memory, so the text is locked while its pointer is in
        // use.
        HandleStateLock locked(text, true);
        stream.PutRaw(*text, te.teLength);
    }
    CAbstractText::PutTo(stream);
}

void CEditText::GetFrom(CStream& stream)
{
    SInt32 spacing, align;
    SInt16 zero, style, mode, size, length;
    Str255 fontName;
    stream >> spacing >> align >> zero >> style >> mode >> size >> length;
    stream.GetStr255(fontName);
    // The length comes from the stream and is checked before it sizes the block and the read.
    if (length < 0 || length > kMaxTextLength)
        Failure(kObjectStreamFailure, 0);
    Handle text = NewHandleCanFail(length);
    if (!text)
        Failure(memFullErr, 0);
    // Frees the text on every way out, including a failed read.
    struct Disposer {
        Handle h;
        ~Disposer() { DisposeHandle(h); }
    } disposer { text };
    if (length > 0)
        stream.GetRaw(*text, length);
    // The inherited data must be in place before IEditTextX, which builds the record from the
    // frame, scroll position and line width.
    CAbstractText::GetFrom(stream);
    spacingCmd = spacing;
    alignCmd = align;
    // GetFNum gives 0, the system font, for a name that is not installed.
    short font = 0;
    GetFNum(fontName, &font);

    {
        // The record takes the port's text settings when it is made.
        PortTextSettings settings(GetMacPort(), font, Style(style), size, mode);
        if (macTE)
            TEDispose(macTE);
        // Cleared so that a failure in IEditTextX does not leave the destructor a disposed record.
        macTE = nullptr;
        IEditTextX();
    }
    SetTextHandle(text);
    // The new record starts with the default alignment, so the stored command is applied to it
    // again.
    SetAlignCmd(alignCmd);
}
