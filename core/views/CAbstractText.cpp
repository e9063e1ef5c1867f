/*
 * Turns keys, commands and menu updates into operations on a text that a subclass stores and
 * draws. Typing and edit commands become tasks that are carried out first and announced to the
 * chain of command afterwards, which makes them undoable. Two fields follow them: taskPending
 * holds the latest task, and itsTypingTask the one that further keys may still extend, so a
 * command clears the latter. The rest is geometry built on the subclass's line and height
 * functions: whole-line frames, scrolling to the selection and page breaks.
 */
#include "views/CAbstractText.h"

#include "foundation/CStream.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CPrinter.h"
#include "views/CScrollPane.h"
#include "views/CTextEditTask.h"
#include "views/CTextStyleTask.h"
#include "views/HandleStateLock.h"

#include <algorithm>
#include <memory>

short CAbstractText::cFirstTaskIndex = 1;

namespace {

enum : UInt8 {
    kHomeKey = 0x73,
    kPageUpKey = 0x74,
    kEndKey = 0x77,
    kPageDownKey = 0x79,
    // The arrow keys are tested as one range, from this code up to kUpArrowKey.
    kLeftArrowKey = 0x7B,
    kUpArrowKey = 0x7E
};
enum : UInt16 { kWholeLinesBit = 0x0100, kHScrollBit = 0x0200 };
// Starting value of both lastFont and lastSize; it differs from any ordinary font number or size,
// so the first CheckMarkStyle looks the menu items up.
constexpr short kNoFont = short(0x8000);
constexpr OSType kTextType = FOUR_CHAR_CODE("TEXT");

short TemplateWord(const char* bytes, int offset)
{
    return toolbox::LoadSignedBE16(bytes + offset);
}

// The menu of a menu choice without a command number: -(menu × 65536 + item).
short MenuOfChoice(long command)
{
    // Item 3 of menu 10 arrives as -(10 × 65536 + 3) = -655363; negated and shifted right by 16
    // bits it gives 10. Ordinary commands give 0, which is no menu.
    return command < 0 ? short(-command >> 16) : 0;
}

bool IsStyleCommand(long command)
{
    // Accepts 30 to 37, 40 to 42 and 50 to 52, and the negative choices from the font and size
    // menus, whose items need not have command numbers.
    return (command >= CAbstractText::cmdPlain && command <= CAbstractText::cmdExtend)
        || (command >= CAbstractText::cmdFlushRight && command <= CAbstractText::cmdCenter)
        || (command >= CAbstractText::cmdSingleSpace && command <= CAbstractText::cmdDoubleSpace)
        || MenuOfChoice(command) == CAbstractText::kFontMenu || MenuOfChoice(command) == CAbstractText::kSizeMenu;
}

// The font with that name, or -1 when no font has it.
short FontNumberOf(ConstStr255Param name)
{
    short number = 0;
    // GetFNum answers 0 for an unknown name, yet 0 is also a real font. Reading the name back
    // tells the two apart; the comparison ignores case but not accents.
    GetFNum(name, &number);
    Str255 found;
    GetFontName(number, found);
    if (found[0] != name[0] || !EqualString(found, name, false, true))
        return -1;
    return number;
}

} // namespace

CAbstractText::CAbstractText()
    : itsTypingTask(nullptr)
    , lineWidth(0)
    , lastFont(kNoFont)
    , lastFontCmd(0)
    , lastSize(kNoFont)
    , lastSizeCmd(0)
    , fixedLineHeights(true)
    , wholeLines(false)
    , editable(true)
    , styleable(true)
    , hScroll(false)
{
    wantsClicks = true;
    canBeGopher = true;
}

CAbstractText::CAbstractText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short aLineWidth, Boolean horizontalScroll)
    : CAbstractText()
{
    IAbstractText(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, aLineWidth);
    // Set after IAbstractText, which resets hScroll to false.
    hScroll = horizontalScroll;
}

CAbstractText::~CAbstractText()
{
    // Told here rather than by the pane, so that the task's farewell reaches a whole text pane.
    if (taskPending && itsSupervisor)
        CBureaucrat::NotifyClean(nullptr);
    // Cleared once announced, so that the base destructors find no task left to announce.
    taskPending = nullptr;
}

void CAbstractText::IAbstractText(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short aLineWidth)
{
    IPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    hScroll = false;
    lineWidth = aLineWidth;
}

void CAbstractText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPanorama::IViewTemp(enclosure, supervisor, viewTemplate);
    lineWidth = TemplateWord(viewTemplate, 38);
    UInt16 flags = UInt16(TemplateWord(viewTemplate, 40));
    wholeLines = (flags & kWholeLinesBit) != 0;
    hScroll = (flags & kHScrollBit) != 0;
    Boolean canEdit = TemplateWord(viewTemplate, 42) != 0;
    Boolean canStyle = TemplateWord(viewTemplate, 44) != 0;
    // wantsClicks is passed as the panorama's set-up left it: a pane that takes no clicks ends up
    // neither editable nor styleable, whatever its template says.
    Specify(canEdit, wantsClicks, canStyle);
}

// ---- Text in and out ---------------------------------------------------------------------------------------

void CAbstractText::SetTextString(ConstStr255Param text)
{
    // The first byte of a Pascal string is its length, so the text starts one byte later.
    SetTextPtr(reinterpret_cast<const char*>(text + 1), text[0]);
}

void CAbstractText::SetTextHandle(Handle text)
{
    // SetTextPtr gets a bare pointer into the block, so the lock has to last until it returns: a
    // block that moved meanwhile would leave the pointer stale.
    HandleStateLock locked(text, false);
    SetTextPtr(*text, GetHandleSize(text));
}

void CAbstractText::InsertTextHandle(Handle text, Boolean redraw)
{
    HandleStateLock locked(text, true);
    InsertTextPtr(*text, GetHandleSize(text), redraw);
}

void CAbstractText::Specify(Boolean canEdit, Boolean selectable, Boolean canStyle)
{
    // Must come before the fields are set, as it overrides what the caller asked for.
    if (!selectable)
        canEdit = canStyle = false;
    editable = canEdit;
    SetWantsClicks(selectable);
    styleable = canStyle;
    SetCanBeGopher(selectable);
}

void CAbstractText::GetSpecification(Boolean* canEdit, Boolean* selectable, Boolean* canStyle)
{
    *canEdit = editable;
    *selectable = wantsClicks;
    *canStyle = styleable;
}

void CAbstractText::SetFontName(ConstStr255Param name)
{
    short number = FontNumberOf(name);
    if (number >= 0)
        SetFontNumber(number);
}

void CAbstractText::SetHorizontalScroll(Boolean horizontalScroll)
{
    hScroll = horizontalScroll;
}

short CAbstractText::Get1Height(long line)
{
    return short(GetHeight(line, line));
}

void CAbstractText::GetCharBefore(long* offset, Str255 chars)
{
    chars[0] = 0;
    if (*offset <= 0 || GetLength() == 0)
        return;
    Handle text = GetTextHandle();
    chars[0] = 1;
    // One byte is taken as one character: from offset 5 it returns byte 4 and leaves the offset at
    // 4.
    chars[1] = UInt8((*text)[*offset - 1]);
    --*offset;
}

void CAbstractText::GetCharAfter(long* offset, Str255 chars)
{
    chars[0] = 0;
    // Unlike GetCharBefore, this leaves the offset where it is; a caller that walks forward has to
    // advance it.
    if (*offset < 0 || *offset >= GetLength())
        return;
    chars[0] = 1;
    chars[1] = UInt8((*GetTextHandle())[*offset]);
}

// ---- Whole lines ------------------------------------------------------------------------------------------

void CAbstractText::SetWholeLines(Boolean whole)
{
    wholeLines = whole;
    LongRect interior;
    GetInterior(&interior);
    // The part of the frame that holds no text. It has to be measured before frame.bottom changes,
    // while frame and interior still belong together.
    long extra = (frame.bottom - frame.top) - (interior.bottom - interior.top);
    // Starts again from the pane's full height, so that repeated calls don't shrink the frame
    // further and turning whole lines off restores it.
    frame.bottom = frame.top + height;
    if (whole && fixedLineHeights) {
        long lineHeight = Get1Height(1);
        // With a height of 100, 12-pixel lines and no extra, 8 lines fit and the frame becomes 96
        // high. At least one line is kept, even in a pane lower than a line.
        if (lineHeight > 0)
            frame.bottom = frame.top + lineHeight * std::max(height / lineHeight, 1L) + extra;
    } else if (whole) {
        LongPt corner = { frame.top + 1, frame.left + 1 };
        long firstLine = FindLine(GetCharOffset(&corner));
        corner.v = frame.bottom - 1;
        long bottomOffset = GetCharOffset(&corner);
        long lastLine = bottomOffset < 1 ? GetNumLines() : FindLine(bottomOffset);
        if (lastLine > firstLine) {
            long shown = GetHeight(firstLine, lastLine + 1);
            while (shown > height && lastLine - 1 > firstLine)
                shown = GetHeight(firstLine, --lastLine);
            if (shown < height)
                frame.bottom = frame.top + shown + extra;
        }
    }
    CalcAperture();
}

Boolean CAbstractText::GetWholeLines()
{
    return wholeLines;
}

// ---- Selection and tasks ----------------------------------------------------------------------------------

void CAbstractText::SelectionChanged()
{
    // Listeners hear of the change first, then the typing task, if one is open.
    BroadcastChange(kTextSelectionChanged, nullptr);
    if (itsTypingTask)
        itsTypingTask->SelectionChanged();
}

void CAbstractText::SelectAll(Boolean redraw)
{
    SetSelection(0, GetLength(), redraw);
}

CTextEditTask* CAbstractText::MakeEditTask(long command)
{
    // Held by a unique_ptr during set-up so that a failure there frees it; the caller then owns
    // the result.
    auto task = std::make_unique<CTextEditTask>();
    task->ITextEditTask(this, command, cFirstTaskIndex);
    return task.release();
}

CTask* CAbstractText::MakeStyleTask(long command)
{
    auto task = std::make_unique<CTextStyleTask>();
    // Typing, cut, copy, paste and clear take five names, so with a first index of 1 the style
    // task's name is number 6. A first index below 1 passes 0.
    task->ITextStyleTask(this, command, cFirstTaskIndex < 1 ? short(0) : short(cFirstTaskIndex + 5));
    return task.release();
}

void CAbstractText::ForgetTask(CTask* task)
{
    // The two fields are checked separately because a typing task is normally in both, while a
    // command's task is only in taskPending.
    if (itsTypingTask == task)
        itsTypingTask = nullptr;
    if (taskPending == task)
        taskPending = nullptr;
}

void CAbstractText::EndTyping()
{
    // Without a typing task nothing is announced, so another task's undo stays available.
    if (itsTypingTask)
        Notify(nullptr);
    itsTypingTask = nullptr;
    taskPending = nullptr;
}

void CAbstractText::RunTask(CTask* task, Boolean clean)
{
    // Done before it is announced: a task that fails (a paste too long for the text) changes nothing, and the
    // undo and the document's changed state stay as they were.
    taskPending = task;
    // Until it is announced the task belongs to this method: a throw from Do deletes it and goes
    // on to the caller.
    try {
        task->Do();
    } catch (...) {
        delete task;
        throw;
    }
    if (clean)
        NotifyClean(task);
    else
        Notify(task);
}

// ---- Keys and commands ------------------------------------------------------------------------------------

void CAbstractText::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    // Command-key combinations and these scrolling keys belong to the panorama. They are handled
    // before the editable test, so a read-only text still scrolls.
    if ((event && (event->modifiers & cmdKey)) || keyCode == kHomeKey || keyCode == kPageUpKey
        || keyCode == kPageDownKey) {
        CPanorama::DoKeyDown(theChar, keyCode, event);
        return;
    }
    if (keyCode == kEndKey) {
        if (!itsScrollPane)
            return;
        long hExtent, vExtent;
        GetExtent(&hExtent, &vExtent);
        short hSpan, vSpan;
        itsScrollPane->GetSpans(&hSpan, &vSpan);
        // Stops with the last lines at the bottom of the pane: an extent of 40 and a span of 10
        // scroll to 30, and a text shorter than the span stays at 0. The horizontal position goes
        // back to 0.
        LongPt end = { SInt32(std::max(vExtent - vSpan, 0L)), 0 };
        ScrollTo(&end, true);
        itsScrollPane->Calibrate();
        return;
    }
    if (!editable)
        return;
    // Arrows move the selection without a task, so they leave the undo alone. SelectionChanged
    // then tells an open typing task that the insertion point has moved.
    if (keyCode >= kLeftArrowKey && keyCode <= kUpArrowKey) {
        TypeChar(theChar, event ? short(event->modifiers) : 0, event);
        SelectionChanged();
        return;
    }
    // Successive keys join the open task, so that one undo takes back the whole run of typing.
    if (itsTypingTask && itsTypingTask->CanStillType()) {
        itsTypingTask->DoTyping(theChar, keyCode, event);
        return;
    }
    // Must precede the new task: EndTyping clears both task fields and would wipe it out of them.
    EndTyping();
    std::unique_ptr<CTextEditTask> task(MakeEditTask(0));
    taskPending = task.get();
    itsTypingTask = task.get();
    // Typed before it is announced: a key the text cannot take leaves the undo as it was.
    task->DoTyping(theChar, keyCode, event);
    // Ownership passes to the chain of command here, only after the first key has gone in.
    Notify(task.release());
}

void CAbstractText::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    // A held command key acts once, on the first key-down, and isn't repeated.
    if (event && (event->modifiers & cmdKey))
        return;
    DoKeyDown(theChar, keyCode, event);
}

void CAbstractText::DoCommand(long command)
{
    switch (command) {
    case cmdCut:
    case cmdPaste:
    case cmdClear:
        if (!editable) {
            SysBeep(3);
            return;
        }
        // Ends the run of typing, so that the next key starts a task of its own instead of
        // extending one older than this command.
        itsTypingTask = nullptr;
        RunTask(MakeEditTask(command), false);
        return;
    case cmdCopy:
        itsTypingTask = nullptr;
        // Copying leaves the text as it was, so it is allowed in a read-only pane and announced as
        // clean.
        RunTask(MakeEditTask(command), true);
        return;
    case cmdSelectAll:
        Prepare(true);
        SelectAll(true);
        SelectionChanged();
        return;
    default:
        break;
    }
    if (!IsStyleCommand(command)) {
        CPanorama::DoCommand(command);
        return;
    }
    if (!styleable)
        return;
    // As for the edit commands, keys typed after a style change start a new task.
    itsTypingTask = nullptr;
    RunTask(MakeStyleTask(command), false);
}

void CAbstractText::UpdateMenus()
{
    CPanorama::UpdateMenus();
    if (!gBartender)
        return;
    if (wantsClicks)
        gBartender->EnableCmd(cmdSelectAll);
    long selStart, selEnd;
    GetSelection(&selStart, &selEnd);
    // An empty selection has nothing to cut, copy or clear; copying alone doesn't need an editable
    // text.
    if (selStart != selEnd) {
        gBartender->EnableCmd(cmdCopy);
        if (editable) {
            gBartender->EnableCmd(cmdCut);
            gBartender->EnableCmd(cmdClear);
        }
    }
    // Paste depends on the clipboard holding some plain text, not on the selection.
    if (editable && gClipboard && gClipboard->DataSize(kTextType) > 0)
        gBartender->EnableCmd(cmdPaste);
    if (styleable)
        CheckMarkStyle();
}

// Check-marks the font, size, face and alignment that the whole selection shares.
void CAbstractText::CheckMarkStyle()
{
    // Uses gBartender unchecked; UpdateMenus has made sure it exists. The mode goes in as the
    // attributes asked about and comes back with those the selection shares, so a mixed font, size
    // or face gets no mark.
    short mode = doFont | doFace | doSize;
    TextStyle style {};
    GetTextStyle(&mode, &style);
    if (mode & doFont) {
        // The menu is searched only when the font differs from last time; otherwise the remembered
        // command is reused. A command of 0 means that the menu has no item for this font.
        if (style.tsFont != lastFont) {
            Str255 name;
            GetFontName(style.tsFont, name);
            short item = gBartender->FindItemText(kFontMenu, name);
            lastFontCmd = item > 0 ? gBartender->FindCmdNumber(kFontMenu, item) : 0;
            lastFont = style.tsFont;
        }
        if (lastFontCmd)
            gBartender->CheckMarkCmd(lastFontCmd, true);
    }
    if (mode & doSize) {
        // Size 0 stands for the default size and is turned into the real number, since the menu is
        // searched for its digits.
        short size = style.tsSize == 0 ? GetDefFontSize() : style.tsSize;
        if (size != lastSize) {
            Str255 text;
            NumToString(size, text);
            short item = gBartender->FindItemText(kSizeMenu, text);
            lastSizeCmd = item > 0 ? gBartender->FindCmdNumber(kSizeMenu, item) : 0;
            lastSize = size;
        }
        if (lastSizeCmd)
            gBartender->CheckMarkCmd(lastSizeCmd, true);
    }
    if (mode & doFace) {
        if (style.tsFace == 0)
            gBartender->CheckMarkCmd(cmdPlain, true);
        // Bit 0 is bold, command 31, and bit 6 is extend, command 37. A face of 3 therefore marks
        // commands 31 and 32.
        for (long bit = 0; bit <= cmdExtend - cmdBold; ++bit) {
            if (style.tsFace & (1 << bit))
                gBartender->CheckMarkCmd(cmdBold + bit, true);
        }
    }
    if (long align = GetAlignCmd())
        gBartender->CheckMarkCmd(align, true);
}

Boolean CAbstractText::BecomeGopher(Boolean become)
{
    // When the panorama refuses the change, focus and menus stay untouched.
    if (!CPanorama::BecomeGopher(become))
        return false;
    SetFocus(become);
    if (styleable && gBartender) {
        // The three text menus are enabled only while a styleable text has the keyboard.
        for (short menu : { kFontMenu, kSizeMenu, kStyleMenu }) {
            if (become)
                gBartender->EnableMenu(menu);
            else
                gBartender->DisableMenu(menu);
        }
    }
    return true;
}

void CAbstractText::AdjustCursor(Point, RgnHandle)
{
    if (wantsClicks && gIBeamCursor)
        SetCursor(*gIBeamCursor);
}

void CAbstractText::ResizeFrame(const Rect* delta)
{
    CPanorama::ResizeFrame(delta);
    // The new height may cut a line, so the whole-line frame is worked out again; with whole lines
    // off this just applies the new height.
    SetWholeLines(wholeLines);
}

// ---- Scrolling and printing -------------------------------------------------------------------------------

void CAbstractText::ScrollToSelection()
{
    long selStart, selEnd;
    GetSelection(&selStart, &selEnd);
    long startLine = FindLine(selStart);
    long endLine = selStart == selEnd ? startLine : FindLine(selEnd);
    // FindLine counts lines from 0, so the height through startLine + 1 reaches the bottom edge of
    // the selection's first line.
    long bottomOfStart = GetHeight(0, startLine + 1);
    long topOfEnd = endLine == 0 ? 0 : GetHeight(0, endLine);
    long frameHeight = frame.bottom - frame.top;
    LongPt to = position;
    // Scrolls down when the first selected line ends at or below the frame's lower edge: a bottom
    // at 240 in a 200-pixel frame gives 40. Otherwise it scrolls up when the last selected line
    // starts above the view.
    if (bottomOfStart >= position.v + frameHeight)
        to.v = SInt32(bottomOfStart - frameHeight);
    else if (topOfEnd < position.v)
        to.v = SInt32(topOfEnd);
    if (hScroll) {
        LongPt point;
        GetCharPoint(to.v == topOfEnd ? selEnd : selStart, &point);
        // Converts pixels to horizontal scroll units: a character at 350 in a 300-pixel frame with
        // a divisor of 10 gives 5. A character within the first frame width gives 0.
        to.h = std::max((point.h - (frame.right - frame.left)) / HScaleDivisor(), 0);
    }
    // Returning before the selection is hidden spares a needless redraw.
    if (EqualLongPt(&to, &position))
        return;
    HideSelection(true, true);
    ScrollTo(&to, true);
    HideSelection(false, true);
}

void CAbstractText::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    if (fixedLineHeights) {
        short lineHeight = Get1Height(1);
        // Rounds the page down to whole lines: 700 pixels with 12-pixel lines give 58 lines, or
        // 696. A line taller than the page gives 0, and the full page height is used below.
        short pageLines = lineHeight > 0 ? short(lineHeight * (pageHeight / lineHeight)) : pageHeight;
        CPanorama::Paginate(printer, pageWidth, pageLines > 0 ? pageLines : pageHeight);
        return;
    }
    printer->ResetPagination();
    printer->SetHorizPageBreak(1, pageWidth);
    short page = 0;
    long acc = 0;
    long pageBottom = pageHeight;
    long lines = GetNumLines();
    for (long line = 1; line <= lines; ++line) {
        short lineHeight = Get1Height(line);
        acc += lineHeight;
        // A line that would cross the page's bottom moves to the next page. With 100-pixel pages
        // and three 40-pixel lines the sum reaches 120, so the break falls at 80 and the next page
        // ends at 180.
        if (acc > pageBottom) {
            long pageBreak = acc - lineHeight;
            printer->SetVertPageBreak(++page, pageBreak);
            pageBottom = pageBreak + pageHeight;
        }
    }
    // Closes the last page if any text lies on it. In the example above 120 is more than 80, so
    // break 2 is set at 180; an empty text gets no break here.
    if (acc > pageBottom - pageHeight)
        printer->SetVertPageBreak(short(page + 1), pageBottom);
}

// ---- Streams ----------------------------------------------------------------------------------------------

void CAbstractText::PutTo(CStream& stream)
{
    // The last byte packs two flags, 1 for styleable and 2 for horizontal scrolling, so 3 means
    // both. GetFrom reads in this same order, with the panorama's data last, so the two have to
    // change together.
    stream << lineWidth << char(fixedLineHeights) << char(wholeLines) << char(editable)
           << char((styleable ? 1 : 0) | (hScroll ? 2 : 0));
    CPanorama::PutTo(stream);
}

void CAbstractText::GetFrom(CStream& stream)
{
    char fixedByte, wholeByte, editByte, flags;
    stream >> lineWidth >> fixedByte >> wholeByte >> editByte >> flags;
    fixedLineHeights = fixedByte != 0;
    wholeLines = wholeByte != 0;
    editable = editByte != 0;
    styleable = (flags & 1) != 0;
    hScroll = (flags & 2) != 0;
    // Tasks aren't stored in the stream, so a pane read back begins with no typing to continue.
    itsTypingTask = nullptr;
    CPanorama::GetFrom(stream);
}
