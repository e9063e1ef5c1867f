// The styled-text pane's commands, menus, keys, clicks, idle time, activation and undo.

#include "CWASTEText.h"

#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Scrap.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

namespace {

// Keys that move rather than type: home, page up, end, page down and the four arrows.
bool IsMovementKey(UInt8 keyCode)
{
    switch (keyCode) {
    case 115:
    case 116:
    case 119:
    case 121:
    case 123:
    case 124:
    case 125:
    case 126:
        return true;
    default:
        return false;
    }
}

long ClipboardSize(OSType type)
{
    return gClipboard ? gClipboard->DataSize(type) : 0;
}

} // namespace

void CWASTEText::PerformEditCommand(long command)
{
    PrepareToChange();
    OSErr err = noErr;
    {
        // The guard covers just the switch with the engine calls. Their error is kept in err and
        // raised at the end, after the bounds and the scroll position have been brought up to
        // date.
        AllocationsMayFail failable;
        switch (command) {
        case cmdCopy:
        case cmdCut:
            if (gClipboard)
                gClipboard->EmptyGlobalScrap();
            err = command == cmdCopy ? WECopy(engine) : WECut(engine);
            if (err == noErr && gClipboard)
                gClipboard->UpdateDisplay();
            break;
        case cmdPaste:
            CheckInsertion(ClipboardSize('TEXT'), ClipboardSize('styl'), true);
            err = WEPaste(engine);
            break;
        case cmdClear:
            err = WEDelete(engine);
            break;
        default:
            break;
        }
    }
    AdjustBounds();
    ScrollToSelection();
    // Copying, cutting or clearing with nothing selected is no error to the user, so
    // weEmptySelectionErr is dropped.
    if (err != weEmptySelectionErr)
        FailIfOSErr(err);
}

void CWASTEText::DoCommand(long command)
{
    const bool style = command == cmdPlain || (command >= cmdBold && command <= cmdExtend)
        || (command >= kBlackCmd && command <= kYellowCmd);
    if (command < 0) {
        // Negative commands carry a menu in the high word and an item in the low one: -786437 is
        // -(12 * 65536 + 5), so menu 12, item 5. The font and size are taken from the item's own
        // text, not from its number.
        const short menu = short((-command) >> 16);
        if ((menu == kFontMenu || menu == kSizeMenu) && gBartender) {
            Str255 text;
            gBartender->GetCmdText(command, text);
            if (menu == kFontMenu) {
                SetFontName(text);
            } else {
                long size = 0;
                StringToNum(text, &size);
                SetFontSize(short(size));
            }
            PostUndoTask();
            return;
        }
        CAbstractText::DoCommand(command);
        return;
    }
    switch (command) {
    case cmdCut:
    case cmdPaste:
    case cmdClear:
        // The beep stands for refusal. Copying is handled apart, as it works in a pane that cannot
        // be edited and posts no undo task.
        if (!editable) {
            SysBeep(1);
            return;
        }
        PerformEditCommand(command);
        PostUndoTask();
        MarkChanged();
        return;
    case cmdCopy:
        PerformEditCommand(command);
        return;
    case cmdSelectAll:
        Prepare(true);
        SelectAll(true);
        SelectionChanged();
        return;
    case 40:
    case 41:
    case 42:
    case 43:
        SetAlignCmd(command);
        MarkChanged();
        return;
    case 50:
    case 51:
    case 52:
        SetSpacingCmd(command);
        return;
    default:
        break;
    }
    if (style) {
        // Face commands must stay numbered below kBlackCmd, or this test would take them for
        // colours. Colours index kTextColours from kBlackCmd. A face becomes one style bit, so
        // cmdBold gives 1 and cmdBold + 2 gives 4, while cmdPlain gives 0, with no bit set.
        if (command >= kBlackCmd)
            SetFontColor(kTextColours[command - kBlackCmd]);
        else
            SetFontStyle(command == cmdPlain ? 0 : short(1 << (command - cmdBold)));
        PostUndoTask();
        return;
    }
    CAbstractText::DoCommand(command);
}

void CWASTEText::UpdateMenus()
{
    CAbstractText::UpdateMenus();
    if (!gBartender)
        return;
    if (WECanPaste(engine))
        gBartender->EnableCmd(cmdPaste);
    TextStyle style {};
    GetTextStyle(nullptr, &style);
    for (long command = kBlackCmd; command <= kYellowCmd; ++command) {
        gBartender->EnableCmd(command);
        const RGBColor& c = kTextColours[command - kBlackCmd];
        const bool same = c.red == style.tsColor.red && c.green == style.tsColor.green && c.blue == style.tsColor.blue;
        gBartender->CheckMarkCmd(command, same);
    }
}

void CWASTEText::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    // Tested before editable, so command keys and movement keys still reach the base class in a
    // pane that cannot be edited.
    if ((event && (event->modifiers & cmdKey)) || IsMovementKey(keyCode)) {
        CAbstractText::DoKeyDown(theChar, keyCode, event);
        return;
    }
    if (!editable)
        return;
    // Asked before the key goes in, since typing it changes the answer. A run of typing thus posts
    // one undo task, at its first key.
    const bool wasTyping = WEIsTyping(engine);
    TypeChar(theChar, event ? short(event->modifiers) : 0, event);
    if (!wasTyping)
        PostUndoTask();
    MarkChanged();
}

void CWASTEText::TypeChar(char theChar, short modifiers, EventRecord*)
{
    PrepareToChange();
    CheckInsertion(1, 0, true);
    {
        AllocationsMayFail failable;
        // The cast to UInt8 keeps characters above 127 positive: 0x8E goes in as 142, where a
        // signed char would give -114.
        WEKey(SInt16(UInt8(theChar)), EventModifiers(modifiers), engine);
    }
    AdjustBounds();
    ScrollToSelection();
}

void CWASTEText::DoClick(Point hitPt, short modifiers, long when)
{
    if (!wantsClicks || !selectable)
        return;
    Prepare(true);
    CalcWERects();
    // A click can also drag text to a new place, so the count tells whether there is something to
    // undo.
    const UInt32 before = WEGetModCount(engine);
    WEClick(hitPt, EventModifiers(modifiers), UInt32(when), engine);
    Point global = hitPt;
    LocalToGlobal(&global);
    // WEClick follows the mouse until the button is up, so the mouse-up is recorded here by hand.
    gLastMouseUp = EventRecord { mouseUp, 0, TickCount(), global, EventModifiers(modifiers) };
    SelectionChanged();
    if (WEGetModCount(engine) != before)
        PostUndoTask();
}

void CWASTEText::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (!wantsClicks || !selectable)
        return;
    Prepare(true);
    CalcWERects();
    Point global = where;
    LocalToGlobal(&global);
    if (!WEAdjustCursor(global, mouseRgn, engine))
        CAbstractText::AdjustCursor(where, mouseRgn);
}

void CWASTEText::Dawdle(SInt32* maxSleep)
{
    if (!ReallyVisible())
        return;
    Prepare(true);
    CalcWERects();
    UInt32 sleep = 0;
    WEIdle(&sleep, engine);
    // The wait handed back is the caret's blink time, not WEIdle's own answer in sleep. A hidden
    // pane returns above and leaves maxSleep as it was.
    if (maxSleep)
        *maxSleep = SInt32(GetCaretTime());
}

void CWASTEText::Activate()
{
    if (curWASTEText == this)
        return;
    CAbstractText::Activate();
    Prepare(true);
    CalcWERects();
    WEActivate(engine);
    curWASTEText = this;
    Refresh();
}

void CWASTEText::Deactivate()
{
    CAbstractText::Deactivate();
    Prepare(true);
    // An unfinished input-method session is ended while the engine is still active, before
    // WEDeactivate.
    WEStopInlineSession(engine);
    CalcWERects();
    WEDeactivate(engine);
    // Another pane may have become the current one already, and must then stay so.
    if (curWASTEText == this)
        curWASTEText = nullptr;
}

WEActionKind CWASTEText::GetUndoInfo(Boolean* redo)
{
    return WEGetUndoInfo(redo, engine);
}

void CWASTEText::DoUndo()
{
    PrepareToChange();
    FailIfOSErr(WEUndo(engine));
}
