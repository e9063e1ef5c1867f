#include "toolbox/ui/TextEdit.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/ScriptText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Scrap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr UInt8 kHome = 0x01;
constexpr UInt8 kEnd = 0x04;
constexpr UInt8 kBackspace = 0x08;
constexpr UInt8 kReturn = 0x0D;
constexpr UInt8 kSpace = 0x20;
constexpr UInt8 kLeftArrow = 0x1C;
constexpr UInt8 kRightArrow = 0x1D;
constexpr UInt8 kUpArrow = 0x1E;
constexpr UInt8 kDownArrow = 0x1F;
constexpr short kShown = 0xFF;
constexpr long kNoWidthLimit = 0x7FFFFFFF;

// ---- Line breaking, shared by the records, text boxes and StyledLineBreak -------------------------------

enum class BreakKind { word, character, end };

struct LineBreak {
    long next; // where the next line starts
    BreakKind kind;
    long width; // of the characters before next, in the port's font
};

// Where the line that starts at start ends: after a return; else, when a character would leave the
// width, after the last space before it (within a word when there is none; at least one character).
template <typename CharWidthOf>
LineBreak FindBreak(const UInt8* text, long start, long end, long width, CharWidthOf charWidthOf)
{
    long used = 0;
    long afterSpace = -1;
    long widthAtSpace = 0;
    for (long i = start; i < end; ++i) {
        UInt8 c = text[i];
        if (c == kReturn)
            return { i + 1, BreakKind::word, used };
        short charWidth = charWidthOf(i);
        if (c == kSpace) {
            used += charWidth;
            afterSpace = i + 1;
            widthAtSpace = used;
            continue;
        }
        if (used + charWidth > width) {
            if (afterSpace > start)
                return { afterSpace, BreakKind::word, widthAtSpace };
            if (i > start)
                return { i, BreakKind::character, used };
            return { i + 1, BreakKind::character, charWidth };
        }
        used += charWidth;
    }
    return { end, BreakKind::end, used };
}

LineBreak FindBreak(const UInt8* text, long start, long end, long width)
{
    return FindBreak(text, start, end, width, [text](long i) { return CharWidth(text[i]); });
}

// A line's length without its return and the spaces that hang at its end.
long VisibleLength(const UInt8* text, long start, long next)
{
    return ::VisibleLength(Ptr(text + start), next - start);
}

short JustifiedLeft(short left, short right, long lineWidth, short just)
{
    long room = right - left - lineWidth;
    if (just == teCenter)
        return short(left + room / 2);
    if (just == teFlushRight)
        return short(left + room);
    return left;
}

Rect Intersection(const Rect& a, const Rect& b)
{
    Rect r = { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
        std::min(a.right, b.right) };
    if (r.bottom < r.top || r.right < r.left)
        r = { 0, 0, 0, 0 };
    return r;
}

// Clips the current port to a rectangle within its clip for as long as it lives.
class ClipToRect {
public:
    explicit ClipToRect(const Rect& r)
        : mSaved(NewRgn())
    {
        RgnHandle clip = NewRgn();
        if (mSaved && clip) {
            GetClip(mSaved);
            RectRgn(clip, &r);
            SectRgn(clip, mSaved, clip);
            SetClip(clip);
        }
        DisposeRgn(clip);
    }
    ~ClipToRect()
    {
        if (mSaved)
            SetClip(mSaved);
        DisposeRgn(mSaved);
    }
    ClipToRect(const ClipToRect&) = delete;
    ClipToRect& operator=(const ClipToRect&) = delete;

private:
    RgnHandle mSaved;
};

// Through the port's own rectangle procedure when it has one, so that its owner decides what lies under the text.
void EraseBox(GrafPtr port, const Rect& box)
{
    if (port->grafProcs && port->grafProcs->rectProc) {
        port->grafProcs->rectProc(kQDGrafVerbErase, &box);
        return;
    }
    toolbox::OwnedRegion area;
    if (!area)
        return;
    RectRgn(area.get(), &box);
    toolbox::PixelCopier::Fill(GetPortBitMapForCopyBits(port), area.get(), UInt32(port->bkColor), port);
}

// ---- Records -----------------------------------------------------------------------------------------

// Makes the record's port current with the record's text settings, and puts everything back after.
class RecordPort {
public:
    explicit RecordPort(const TERec& te)
    {
        GetPort(&mSavedPort);
        if (te.inPort)
            SetPort(te.inPort);
        GrafPtr port = toolbox::CurrentPort();
        mFont = port->txFont;
        mFace = port->txFace;
        mSize = port->txSize;
        mMode = port->txMode;
        TextFont(te.txFont);
        TextFace(te.txFace);
        TextSize(te.txSize);
        TextMode(te.txMode);
    }
    ~RecordPort()
    {
        TextFont(mFont);
        TextFace(mFace);
        TextSize(mSize);
        TextMode(mMode);
        SetPort(mSavedPort);
    }
    RecordPort(const RecordPort&) = delete;
    RecordPort& operator=(const RecordPort&) = delete;

private:
    GrafPtr mSavedPort = nullptr;
    short mFont = 0;
    Style mFace = 0;
    short mSize = 0;
    short mMode = 0;
};

Handle& PrivateScrap()
{
    static Handle scrap = NewHandle(0);
    return scrap;
}

const UInt8* Chars(const TERec& te)
{
    return reinterpret_cast<const UInt8*>(*te.hText);
}

long Clamp(long offset, const TERec& te)
{
    return std::clamp(offset, 0L, long(te.teLength));
}

bool EndsWithReturn(const TERec& te)
{
    return te.teLength > 0 && Chars(te)[te.teLength - 1] == kReturn;
}

// The last line a caret can be on: the empty line after a final return counts.
long LastLine(const TERec& te)
{
    if (te.nLines == 0)
        return 0;
    return EndsWithReturn(te) ? te.nLines : te.nLines - 1;
}

long LineStart(const TERec& te, long line)
{
    return line >= te.nLines ? te.teLength : te.lineStarts[line];
}

long LineOf(const TERec& te, long offset)
{
    const short* first = te.lineStarts;
    const short* found = std::upper_bound(first, first + te.nLines, short(offset));
    long line = long(found - first) - 1 + (offset == te.teLength && EndsWithReturn(te) ? 1 : 0);
    return std::clamp(line, 0L, LastLine(te));
}

void SetMetrics(TERec& te)
{
    FontInfo info;
    GetFontInfo(&info);
    te.fontAscent = info.ascent;
    te.lineHeight = short(info.ascent + info.descent + info.leading);
}

// The width of length characters from start, through the record's width hook when it has one.
short RunWidth(const TERec& te, long start, long length)
{
    if (te.widthHook)
        return short(te.widthHook(UInt16(length), UInt16(start), Chars(te), const_cast<TEPtr>(&te), nullptr));
    return TextWidth(Chars(te), short(start), short(length));
}

// Lays out the lines (the record's port and text settings current).
void Layout(TERec& te)
{
    long width = te.crOnly < 0 ? kNoWidthLimit : te.destRect.right - te.destRect.left;
    const UInt8* text = Chars(te);
    te.nLines = 0;
    te.lineStarts[0] = 0;
    for (long start = 0; start < te.teLength;) {
        start = FindBreak(text, start, te.teLength, width, [&te](long i) { return RunWidth(te, i, 1); }).next;
        te.lineStarts[++te.nLines] = short(start);
    }
}

// Measuring and drawing helpers: the record's port and text settings current.
short LineLeft(const TERec& te, long line)
{
    long start = LineStart(te, line);
    long length = VisibleLength(Chars(te), start, LineStart(te, line + 1));
    short width = RunWidth(te, start, length);
    return JustifiedLeft(te.destRect.left, te.destRect.right, width, te.just);
}

short LineTop(const TERec& te, long line)
{
    return short(te.destRect.top + line * te.lineHeight);
}

short OffsetH(const TERec& te, long line, long offset)
{
    long start = LineStart(te, line);
    return short(LineLeft(te, line) + RunWidth(te, start, offset - start));
}

long OffsetAtPoint(const TERec& te, Point pt)
{
    if (te.nLines == 0 || te.lineHeight <= 0)
        return 0;
    long line = std::clamp(long((pt.v - te.destRect.top) / te.lineHeight), 0L, LastLine(te));
    long start = LineStart(te, line);
    long end = LineStart(te, line + 1);
    if (end > start && Chars(te)[end - 1] == kReturn)
        --end;
    long h = LineLeft(te, line);
    for (long i = start; i < end; ++i) {
        short width = RunWidth(te, i, 1);
        if (pt.h < h + width / 2)
            return i;
        h += width;
    }
    return end;
}

// Inverts the caret or the selected range.
void InvertSelection(const TERec& te)
{
    ClipToRect clip(te.viewRect);
    long first = LineOf(te, te.selStart);
    long last = LineOf(te, te.selEnd);
    if (te.selStart == te.selEnd) {
        // The caret stands just left of its character, but inside the rectangle at the left edge.
        short h = short(std::max(OffsetH(te, first, te.selStart), short(te.destRect.left + 1)));
        Rect caret = { LineTop(te, first), short(h - 1), LineTop(te, first + 1), h };
        InvertRect(&caret);
        return;
    }
    for (long line = first; line <= last; ++line) {
        short left = line == first ? OffsetH(te, line, te.selStart) : te.destRect.left;
        short right = line == last ? OffsetH(te, line, te.selEnd) : te.destRect.right;
        Rect band = { LineTop(te, line), left, LineTop(te, line + 1), right };
        if (band.right > band.left)
            InvertRect(&band);
    }
}

void ShowSelection(TERec& te, bool show)
{
    if (show == (te.caretState == kShown) || (show && !te.active))
        return;
    RecordPort port(te);
    InvertSelection(te);
    te.caretState = show ? kShown : 0;
    te.caretTime = TickCount();
}

void DrawLines(const TERec& te, const Rect& area)
{
    ClipToRect clip(Intersection(area, te.viewRect));
    RGBColor savedColor;
    GetForeColor(&savedColor);
    if (te.styled)
        RGBForeColor(&te.txColor);
    for (long line = 0; line < te.nLines; ++line) {
        short top = LineTop(te, line);
        if (top >= area.bottom || top + te.lineHeight <= area.top)
            continue;
        long start = LineStart(te, line);
        long length = VisibleLength(Chars(te), start, LineStart(te, line + 1));
        MoveTo(LineLeft(te, line), short(top + te.fontAscent));
        if (te.drawHook)
            te.drawHook(UInt16(start), UInt16(length), Chars(te), const_cast<TEPtr>(&te), nullptr);
        else
            DrawText(Chars(te), short(start), short(length));
    }
    RGBForeColor(&savedColor);
}

// Erases and draws the whole view, the selection shown again when the record is active.
void Redraw(TERec& te)
{
    ShowSelection(te, false);
    {
        RecordPort port(te);
        Layout(te);
        EraseBox(toolbox::CurrentPort(), te.viewRect);
        DrawLines(te, te.viewRect);
    }
    ShowSelection(te, true);
}

void Select(TERec& te, long start, long end)
{
    start = Clamp(start, te);
    end = Clamp(end, te);
    if (start > end)
        std::swap(start, end);
    if (start == te.selStart && end == te.selEnd)
        return;
    bool shown = te.caretState == kShown;
    ShowSelection(te, false);
    te.selStart = short(start);
    te.selEnd = short(end);
    ShowSelection(te, shown || te.active);
}

// Replaces the characters from start to end by text; refused whole when the result would be too long.
bool Replace(TERec& te, long start, long end, const void* text, long length)
{
    if (length < 0 || (length > 0 && !text) || te.teLength - (end - start) + length > teMaxLength)
        return false;
    std::vector<UInt8> chars(Chars(te), Chars(te) + te.teLength);
    auto bytes = static_cast<const UInt8*>(text);
    chars.erase(chars.begin() + start, chars.begin() + end);
    chars.insert(chars.begin() + start, bytes, bytes + length);
    ShowSelection(te, false);
    SetHandleSize(te.hText, Size(chars.size()));
    if (MemError() != noErr)
        return false;
    if (!chars.empty())
        std::memcpy(*te.hText, chars.data(), chars.size());
    te.teLength = short(chars.size());
    return true;
}

void ReplaceSelection(TERec& te, const void* text, long length)
{
    long start = te.selStart;
    if (!Replace(te, start, te.selEnd, text, length))
        return;
    te.selStart = te.selEnd = short(start + length);
    Redraw(te);
}

bool IsWordChar(UInt8 c)
{
    return c >= 0x80 || std::isalnum(c);
}

bool IsDigitAt(const TERec& te, long offset)
{
    return offset >= 0 && offset < te.teLength && std::isdigit(Chars(te)[offset]);
}

// Inside a word at offset: a word character, or a decimal point or comma between two digits, so that a number
// such as 1234.5 is one word.
bool InWordAt(const TERec& te, long offset)
{
    if (offset < 0 || offset >= te.teLength)
        return false;
    UInt8 c = Chars(te)[offset];
    if (c == '.' || c == ',')
        return IsDigitAt(te, offset - 1) && IsDigitAt(te, offset + 1);
    return IsWordChar(c);
}

// The word around offset (the offset alone outside words); a minus sign just before a number belongs to it.
void WordAt(const TERec& te, long offset, long* start, long* end)
{
    *start = *end = offset;
    while (InWordAt(te, *start - 1))
        --*start;
    while (InWordAt(te, *end))
        ++*end;
    if (*start > 0 && Chars(te)[*start - 1] == '-' && IsDigitAt(te, *start) && !InWordAt(te, *start - 2))
        --*start;
}

// Where the paragraph of the selection's start begins, or (toEnd) where it ends before its return: a field's
// number that wraps onto a further line is still one paragraph.
long ParagraphEdge(const TERec& te, bool toEnd)
{
    const UInt8* text = Chars(te);
    long at = te.selStart;
    if (toEnd) {
        while (at < te.teLength && text[at] != kReturn)
            ++at;
    } else {
        while (at > 0 && text[at - 1] != kReturn)
            --at;
    }
    return at;
}

void MoveVertically(TERec& te, long lines)
{
    long offset;
    {
        RecordPort port(te);
        long line = LineOf(te, te.selStart) + lines;
        if (line < 0 || line > LastLine(te)) {
            offset = line < 0 ? 0 : te.teLength;
        } else {
            Point pt = { short(LineTop(te, line) + te.fontAscent), OffsetH(te, line - lines, te.selStart) };
            offset = OffsetAtPoint(te, pt);
        }
    }
    Select(te, offset, offset);
}

TEHandle NewRecord(const Rect* destRect, const Rect* viewRect, bool styled)
{
    if (!destRect || !viewRect)
        return nullptr;
    Handle record = NewHandleClear(sizeof(TERec));
    Handle text = NewHandle(0);
    if (!record || !text) {
        DisposeHandle(record);
        DisposeHandle(text);
        return nullptr;
    }
    TEHandle hTE = reinterpret_cast<TEHandle>(record);
    TERec& te = *new (*record) TERec {};
    GrafPtr port = toolbox::CurrentPort();
    te.destRect = *destRect;
    te.viewRect = *viewRect;
    te.hText = text;
    te.inPort = port;
    te.txFont = port->txFont;
    te.txFace = port->txFace;
    te.txSize = port->txSize;
    te.txMode = port->txMode;
    te.styled = styled;
    GetForeColor(&te.txColor);
    te.just = teFlushDefault;
    te.clickLoc = -1;
    RecordPort settings(te);
    SetMetrics(te);
    return hTE;
}

} // namespace

TEHandle TENew(const Rect* destRect, const Rect* viewRect)
{
    return NewRecord(destRect, viewRect, false);
}

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect)
{
    return NewRecord(destRect, viewRect, true);
}

void TEDispose(TEHandle hTE)
{
    if (!hTE)
        return;
    DisposeHandle((**hTE).hText);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

void TESetText(const void* text, long length, TEHandle hTE)
{
    if (!hTE)
        return;
    TERec& te = **hTE;
    length = std::clamp(length, 0L, long(teMaxLength));
    if (!Replace(te, 0, te.teLength, text, length))
        return;
    te.selStart = te.selEnd = te.teLength;
    RecordPort port(te);
    Layout(te);
}

CharsHandle TEGetText(TEHandle hTE)
{
    return hTE ? (**hTE).hText : nullptr;
}

void TEInsert(const void* text, long length, TEHandle hTE)
{
    if (!hTE || length <= 0)
        return;
    TERec& te = **hTE;
    if (!Replace(te, te.selStart, te.selStart, text, length))
        return;
    te.selStart = short(te.selStart + length);
    te.selEnd = short(te.selEnd + length);
    Redraw(te);
}

void TEDelete(TEHandle hTE)
{
    if (hTE && (**hTE).selStart != (**hTE).selEnd)
        ReplaceSelection(**hTE, nullptr, 0);
}

void TEKey(CharParameter key, TEHandle hTE)
{
    if (!hTE)
        return;
    TERec& te = **hTE;
    UInt8 c = UInt8(key);
    bool range = te.selStart != te.selEnd;
    switch (c) {
    case kBackspace:
        ShowSelection(te, false);
        if (!range && te.selStart > 0)
            te.selStart = short(te.selStart - 1);
        TEDelete(hTE);
        ShowSelection(te, true);
        break;
    case kLeftArrow:
        Select(te, range ? te.selStart : te.selStart - 1, range ? te.selStart : te.selStart - 1);
        break;
    case kRightArrow:
        Select(te, range ? te.selEnd : te.selEnd + 1, range ? te.selEnd : te.selEnd + 1);
        break;
    case kUpArrow:
    case kDownArrow:
        MoveVertically(te, c == kUpArrow ? -1 : 1);
        break;
    case kHome:
    case kEnd: {
        long edge = ParagraphEdge(te, c == kEnd);
        Select(te, edge, edge);
        break;
    }
    default:
        ReplaceSelection(te, &c, 1);
        break;
    }
}

void TESetSelect(long selStart, long selEnd, TEHandle hTE)
{
    if (hTE)
        Select(**hTE, selStart, selEnd);
}

void TEClick(Point pt, Boolean extend, TEHandle hTE)
{
    if (!hTE)
        return;
    TERec& te = **hTE;
    long offset;
    {
        RecordPort port(te);
        offset = OffsetAtPoint(te, pt);
    }
    UInt32 now = TickCount();
    bool words = !extend && offset == te.clickLoc && now - te.clickTime <= GetDblTime();
    long anchorStart = offset, anchorEnd = offset;
    if (words)
        WordAt(te, offset, &anchorStart, &anchorEnd);
    else if (extend)
        anchorStart = anchorEnd = offset <= te.selStart ? te.selEnd : te.selStart;
    Select(te, std::min(anchorStart, offset), std::max(anchorEnd, offset));
    while (WaitMouseUp()) {
        if (te.clickLoop && !te.clickLoop(*hTE))
            break;
        Point mouse;
        GetMouse(&mouse);
        long start, end;
        {
            RecordPort port(te);
            start = end = OffsetAtPoint(te, mouse);
        }
        if (words)
            WordAt(te, start, &start, &end);
        Select(te, std::min(anchorStart, start), std::max(anchorEnd, end));
    }
    te.clickTime = TickCount();
    te.clickLoc = short(offset);
    te.clikStuff = words ? 2 : 1;
}

void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE)
{
    if (hTE)
        (**hTE).clickLoop = clikProc;
}

TEClickLoopUPP NewTEClickLoopUPP(TEClickLoopProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeTEClickLoopUPP(TEClickLoopUPP)
{
}

void TECustomHook(TEIntHook which, UniversalProcPtr* addr, TEHandle hTE)
{
    if (!addr || !hTE || !*hTE)
        return;
    TERec& te = **hTE;
    UniversalProcPtr before = nullptr;
    if (which == intDrawHook) {
        before = reinterpret_cast<UniversalProcPtr>(te.drawHook);
        te.drawHook = reinterpret_cast<TEDrawHookUPP>(*addr);
    } else if (which == intWidthHook) {
        before = reinterpret_cast<UniversalProcPtr>(te.widthHook);
        te.widthHook = reinterpret_cast<TEWidthHookUPP>(*addr);
    } else {
        return;
    }
    *addr = before;
}

TEDrawHookUPP NewTEDrawHookUPP(TEDrawHookProcPtr userRoutine)
{
    return userRoutine;
}

TEWidthHookUPP NewTEWidthHookUPP(TEWidthHookProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeTEDrawHookUPP(TEDrawHookUPP)
{
}

void DisposeTEWidthHookUPP(TEWidthHookUPP)
{
}

void TECopy(TEHandle hTE)
{
    if (!hTE || (**hTE).selStart == (**hTE).selEnd)
        return;
    const TERec& te = **hTE;
    Handle& scrap = PrivateScrap();
    if (!scrap)
        scrap = NewHandle(0);
    if (!scrap)
        return;
    long length = te.selEnd - te.selStart;
    SetHandleSize(scrap, length);
    if (MemError() == noErr)
        std::memcpy(*scrap, Chars(te) + te.selStart, size_t(length));
}

void TECut(TEHandle hTE)
{
    TECopy(hTE);
    TEDelete(hTE);
}

void TEPaste(TEHandle hTE)
{
    Handle scrap = PrivateScrap();
    if (!hTE || !scrap)
        return;
    std::vector<UInt8> chars(*scrap, *scrap + GetHandleSize(scrap));
    ReplaceSelection(**hTE, chars.data(), long(chars.size()));
}

OSErr TEFromScrap()
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    OSStatus status = GetCurrentScrap(&scrap);
    if (status == noErr)
        status = GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size);
    if (status != noErr)
        return OSErr(status);
    if (size > teMaxLength)
        return OSErr(memFullErr);
    Handle& mine = PrivateScrap();
    std::vector<UInt8> chars(static_cast<size_t>(size));
    status = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &size, chars.data());
    if (status != noErr)
        return OSErr(status);
    Handle copy = nullptr;
    OSErr err = PtrToHand(chars.data(), &copy, size);
    if (err != noErr)
        return err;
    DisposeHandle(mine);
    mine = copy;
    return noErr;
}

OSErr TEToScrap()
{
    Handle scrap = PrivateScrap();
    ScrapRef ref = nullptr;
    OSStatus status = ClearCurrentScrap();
    if (status == noErr)
        status = GetCurrentScrap(&ref);
    if (status == noErr && scrap)
        status = PutScrapFlavor(ref, kScrapFlavorTypeText, kScrapFlavorMaskNone, GetHandleSize(scrap), *scrap);
    return OSErr(status);
}

Handle TEScrapHandle()
{
    return PrivateScrap();
}

long TEGetScrapLength()
{
    return PrivateScrap() ? GetHandleSize(PrivateScrap()) : 0;
}

void TESetScrapLength(long length)
{
    if (PrivateScrap())
        SetHandleSize(PrivateScrap(), std::max(length, 0L));
}

void TEActivate(TEHandle hTE)
{
    if (!hTE)
        return;
    (**hTE).active = 1;
    ShowSelection(**hTE, true);
}

void TEDeactivate(TEHandle hTE)
{
    if (!hTE)
        return;
    ShowSelection(**hTE, false);
    (**hTE).active = 0;
}

void TEIdle(TEHandle hTE)
{
    if (!hTE)
        return;
    TERec& te = **hTE;
    if (!te.active || te.selStart != te.selEnd || TickCount() - te.caretTime < GetCaretTime())
        return;
    ShowSelection(te, te.caretState != kShown);
}

void TEUpdate(const Rect* rUpdate, TEHandle hTE)
{
    if (!hTE || !rUpdate)
        return;
    TERec& te = **hTE;
    RecordPort port(te);
    DrawLines(te, *rUpdate);
    if (te.caretState == kShown) {
        ClipToRect clip(*rUpdate);
        InvertSelection(te);
    }
}

void TECalText(TEHandle hTE)
{
    if (!hTE)
        return;
    TERec& te = **hTE;
    RecordPort port(te);
    SetMetrics(te);
    Layout(te);
}

void TESetAlignment(short just, TEHandle hTE)
{
    if (hTE)
        (**hTE).just = just;
}

long TEGetHeight(long endLine, long startLine, TEHandle hTE)
{
    if (!hTE)
        return 0;
    const TERec& te = **hTE;
    long lines = std::max(long(te.nLines), 1L);
    long first = std::clamp(std::min(startLine, endLine), 1L, lines);
    long last = std::clamp(std::max(startLine, endLine), 1L, lines);
    return (last - first + 1) * te.lineHeight;
}

short TEGetOffset(Point pt, TEHandle hTE)
{
    if (!hTE)
        return 0;
    RecordPort port(**hTE);
    return short(OffsetAtPoint(**hTE, pt));
}

Point TEGetPoint(short offset, TEHandle hTE)
{
    if (!hTE)
        return { 0, 0 };
    const TERec& te = **hTE;
    RecordPort port(te);
    long clamped = Clamp(offset, te);
    long line = LineOf(te, clamped);
    return { short(LineTop(te, line) + te.fontAscent), OffsetH(te, line, clamped) };
}

Boolean TEContinuousStyle(short* mode, TextStyle* aStyle, TEHandle hTE)
{
    if (!hTE || !mode || !aStyle)
        return false;
    TextStyle style;
    TEGetStyle(0, &style, nullptr, nullptr, hTE);
    if (*mode & doFont)
        aStyle->tsFont = style.tsFont;
    if (*mode & doFace)
        aStyle->tsFace = style.tsFace;
    if (*mode & doSize)
        aStyle->tsSize = style.tsSize;
    if (*mode & doColor)
        aStyle->tsColor = style.tsColor;
    return true;
}

void TEGetStyle(short, TextStyle* theStyle, short* lineHeight, short* fontAscent, TEHandle hTE)
{
    if (!hTE)
        return;
    const TERec& te = **hTE;
    if (theStyle)
        *theStyle = { te.txFont, te.txFace, te.txSize, te.txColor };
    if (lineHeight)
        *lineHeight = te.lineHeight;
    if (fontAscent)
        *fontAscent = te.fontAscent;
}

void TESetStyle(short mode, const TextStyle* newStyle, Boolean fRedraw, TEHandle hTE)
{
    if (!hTE || !newStyle)
        return;
    TERec& te = **hTE;
    if (mode & doFont)
        te.txFont = newStyle->tsFont;
    if (mode & doFace)
        te.txFace = Style((mode & doToggle) ? (te.txFace ^ newStyle->tsFace) : newStyle->tsFace);
    if (mode & addSize)
        te.txSize = short(std::max(te.txSize + newStyle->tsSize, 1));
    else if (mode & doSize)
        te.txSize = newStyle->tsSize;
    if (mode & doColor)
        te.txColor = newStyle->tsColor;
    TECalText(hTE);
    if (fRedraw)
        Redraw(te);
}

void TETextBox(const void* text, long length, const Rect* box, short just)
{
    if (!box || box->right <= box->left || box->bottom <= box->top)
        return;
    GrafPtr port = toolbox::CurrentPort();
    EraseBox(port, *box);
    if (!text || length <= 0)
        return;
    ClipToRect clip(*box);
    Point savedPen = port->pnLoc;
    auto bytes = static_cast<const UInt8*>(text);
    FontInfo info;
    GetFontInfo(&info);
    int lineHeight = info.ascent + info.descent + info.leading;
    int baseline = box->top + info.ascent;
    for (long start = 0; start < length && baseline - info.ascent < box->bottom; baseline += lineHeight) {
        LineBreak line = FindBreak(bytes, start, length, box->right - box->left);
        short visible = short(std::min(VisibleLength(bytes, start, line.next), long(teMaxLength)));
        short width = TextWidth(bytes + start, 0, visible);
        port->pnLoc = { SInt16(baseline), JustifiedLeft(box->left, box->right, width, just) };
        DrawText(bytes + start, 0, visible);
        start = line.next;
    }
    port->pnLoc = savedPen;
}

StyledLineBreakCode StyledLineBreak(
    Ptr textPtr, long textLen, long textStart, long textEnd, long, Fixed* textWidth, long* textOffset)
{
    if (!textPtr || !textWidth || !textOffset)
        return smBreakOverflow;
    textLen = std::max(textLen, 0L);
    textEnd = std::clamp(textEnd, 0L, textLen);
    textStart = std::clamp(textStart, 0L, textEnd);
    bool firstRun = *textOffset != 0;
    auto bytes = reinterpret_cast<const UInt8*>(textPtr);
    LineBreak line = FindBreak(bytes, textStart, textEnd, std::max(*textWidth, 0) >> 16);
    if (line.kind == BreakKind::end) {
        *textWidth -= Fixed(line.width << 16);
        *textOffset = textEnd;
        return smBreakOverflow;
    }
    if (line.kind == BreakKind::character && !firstRun) {
        *textOffset = textStart;
        return smBreakWord;
    }
    *textOffset = line.next;
    return line.kind == BreakKind::word ? smBreakWord : smBreakChar;
}
