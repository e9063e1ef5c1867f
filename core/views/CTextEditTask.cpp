/*
 * Records one edit of a text pane as two ranges, the replaced text and the resulting text, so that
 * one can be exchanged for the other. ITextEditTask copies the selected text first; then Do runs a
 * command, or DoTyping takes keystrokes one at a time and stretches the ranges as it goes. Undo
 * saves the result, deletes it and inserts the replaced text; Redo does the reverse. Both work by
 * offsets, so the pane's text must be as the task left it.
 */
#include "views/CTextEditTask.h"

#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CAbstractText.h"
#include "views/CApplication.h"
#include "views/CClipboard.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kBackspaceChar = 8;
constexpr char kRightArrowChar = 29;
constexpr UInt8 kForwardDeleteKey = 0x75;
constexpr OSType kTextType = FOUR_CHAR_CODE("TEXT");

void Forget(Handle& h)
{
    DisposeHandle(h);
    h = nullptr;
}

} // namespace

CTextEditTask::CTextEditTask()
    : itsTextPane(nullptr)
    , command(0)
    , resultText(nullptr)
    , resultStart(0)
    , resultEnd(0)
    , startAfter(0)
    , endAfter(0)
    , replacedText(nullptr)
    , replacedStart(0)
    , replacedEnd(0)
    , startBefore(0)
    , endBefore(0)
    , clipBefore(nullptr)
    , typing(false)
    , changesText(false)
    , changesClip(false)
    , lastEvent {}
{
}

CTextEditTask::CTextEditTask(CAbstractText* pane, long cmd, short firstIndex)
    : CTextEditTask()
{
    // The delegated constructor has finished by now, so if this call throws, C++ still runs the
    // destructor and the handles copied so far are freed.
    ITextEditTask(pane, cmd, firstIndex);
}

CTextEditTask::~CTextEditTask()
{
    Forget(resultText);
    Forget(replacedText);
    Forget(clipBefore);
    if (itsTextPane)
        itsTextPane->ForgetTask(this);
}

void CTextEditTask::ITextEditTask(CAbstractText* pane, long cmd, short firstIndex)
{
    Forget(resultText);
    Forget(replacedText);
    Forget(clipBefore);
    short index = 0;
    // The commands follow typing's index in order: with firstIndex 10, typing gives 10, cut 10 +
    // 18 - 17 = 11 and clear 14. A firstIndex of zero or less gives index 0.
    if (firstIndex > 0)
        index = short(cmd == 0 ? firstIndex : firstIndex + cmd - 17);
    ITask(index);
    itsTextPane = pane;
    command = cmd;
    typing = cmd == 0;
    changesClip = cmd == CAbstractText::cmdCut || cmd == CAbstractText::cmdCopy;
    changesText = cmd != CAbstractText::cmdCopy;

    long selStart, selEnd;
    pane->GetSelection(&selStart, &selEnd);
    resultStart = startAfter = replacedStart = startBefore = selStart;
    resultEnd = endAfter = replacedEnd = endBefore = selEnd;
    SaveRange(kReplacedRange);
    if (changesClip && gClipboard)
        gClipboard->GetData(kTextType, &clipBefore);
}

void CTextEditTask::Do()
{
    itsTextPane->PerformEditCommand(command);
    // The selection after the command marks the end of the result: pasting 3 characters over 5 to
    // 7 gives the range 5 to 8 if the pane leaves the caret behind them.
    itsTextPane->GetSelection(&startAfter, &endAfter);
    resultEnd = endAfter;
    ReportChange(true);
}

void CTextEditTask::DoTyping(char theChar, short keyCode, EventRecord* event)
{
    // The change in length, not the key, tells how far the typed range moves. Typing one letter
    // over 5 to 8 in a text of 20 leaves 18 characters, so resultEnd becomes 8 + 18 - 20 = 6.
    long lengthBefore = itsTextPane->GetLength();
    if (event)
        lastEvent = *event;
    bool ateCharAfter = false;
    if (theChar == kBackspaceChar) {
        DoBackspace(event);
    } else if (keyCode == kForwardDeleteKey) {
        long before = replacedEnd;
        DoFwdDelete(event);
        ateCharAfter = replacedEnd != before;
    } else {
        DoNormalChar(theChar, event);
    }
    // A character deleted after the caret joined the replaced text; everything else changes the typed range.
    if (typing && !ateCharAfter)
        resultEnd = std::max(resultEnd + itsTextPane->GetLength() - lengthBefore, 0L);
    ReportChange(true);
}

void CTextEditTask::DoNormalChar(char theChar, EventRecord* event)
{
    itsTextPane->TypeChar(theChar, event ? short(event->modifiers) : 0, event);
}

void CTextEditTask::DoBackspace(EventRecord* event)
{
    long selStart, selEnd;
    itsTextPane->GetSelection(&selStart, &selEnd);
    // A caret at or before the start of the typed range is about to eat text older than the task,
    // so that character joins the front of replacedText. With the caret at 5 and a one-byte
    // character, both starts become 4.
    if (selStart == selEnd && selStart <= resultStart) {
        Str255 chars;
        long offset = selStart;
        itsTextPane->GetCharBefore(&offset, chars);
        GrowReplaced(chars, true);
        resultStart -= chars[0];
        replacedStart -= chars[0];
    }
    itsTextPane->TypeChar(kBackspaceChar, event ? short(event->modifiers) : 0, event);
}

void CTextEditTask::DoFwdDelete(EventRecord* event)
{
    short modifiers = event ? short(event->modifiers) : 0;
    long selStart, selEnd;
    itsTextPane->GetSelection(&selStart, &selEnd);
    if (selStart == selEnd) {
        Str255 chars;
        long offset = selEnd;
        itsTextPane->GetCharAfter(&offset, chars);
        // At the end of the text there is nothing to delete: a backspace here would eat the character before.
        if (chars[0] == 0)
            return;
        GrowReplaced(chars, false);
        replacedEnd += chars[0];
        // The arrow moves the caret past the character so that the backspace below deletes it.
        // With a selection, the backspace alone is enough.
        itsTextPane->TypeChar(kRightArrowChar, modifiers, event);
    }
    itsTextPane->TypeChar(kBackspaceChar, modifiers, event);
}

void CTextEditTask::GrowReplaced(const unsigned char* chars, Boolean atFront)
{
    long count = chars[0];
    if (count == 0)
        return;
    if (!replacedText) {
        replacedText = NewHandleCanFail(0);
        FailIfNull(replacedText);
    }
    long size = GetHandleSize(replacedText);
    ResizeHandleCanFail(replacedText, size + count);
    if (OSErr err = MemError(); err != noErr)
        Failure(err, 0);
    if (atFront) {
        // The source and target overlap, hence memmove. The handle is dereferenced only after the
        // resize, which may move its block. Putting "b" before "cd" shifts two bytes up by one and
        // gives "bcd".
        std::memmove(*replacedText + count, *replacedText, size_t(size));
        std::memcpy(*replacedText, chars + 1, size_t(count));
    } else {
        std::memcpy(*replacedText + size, chars + 1, size_t(count));
    }
}

void CTextEditTask::CancelTyping()
{
    typing = false;
    // Redo puts this selection back, so Undo calls here before it touches the text.
    itsTextPane->GetSelection(&startAfter, &endAfter);
}

void CTextEditTask::SelectionChanged()
{
    // Once undone, a moved selection must not overwrite startAfter and endAfter, which Redo still
    // needs.
    if (!undone)
        CancelTyping();
}

Boolean CTextEditTask::CanStillType()
{
    return typing && !undone;
}

void CTextEditTask::Undo()
{
    CTask::Undo();
    if (changesText) {
        if (command == 0)
            CancelTyping();
        itsTextPane->Prepare(true);
        // The result has to be copied before it is deleted, or Redo would have nothing to insert.
        SaveRange(kResultRange);
        DeleteRange(kResultRange);
        RestoreRange(kReplacedRange, false);
    }
    if (changesClip)
        StoreToClip(kClipBefore);
    ReportChange(false);
}

void CTextEditTask::Redo()
{
    undone = false;
    if (command == 0)
        typing = true;
    if (changesText) {
        itsTextPane->Prepare(true);
        DeleteRange(kReplacedRange);
        RestoreRange(kResultRange, true);
    }
    if (changesClip)
        StoreToClip(kClipReplaced);
    ReportChange(true);
}

void CTextEditTask::SaveRange(tRangeSelector which)
{
    if (which == kResultRange) {
        Forget(resultText);
        resultText = itsTextPane->CopyTextRange(resultStart, resultEnd);
    } else {
        Forget(replacedText);
        replacedText = itsTextPane->CopyTextRange(replacedStart, replacedEnd);
    }
}

void CTextEditTask::DeleteRange(tRangeSelector which)
{
    if (which == kResultRange)
        itsTextPane->SetSelection(resultStart, resultEnd, true);
    else
        itsTextPane->SetSelection(replacedStart, replacedEnd, true);
    itsTextPane->PerformEditCommand(CAbstractText::cmdClear);
}

void CTextEditTask::RestoreRange(tRangeSelector which, Boolean redraw)
{
    if (which == kResultRange) {
        itsTextPane->SetSelection(resultStart, resultStart, redraw);
        if (resultText)
            itsTextPane->InsertTextHandle(resultText, redraw);
        itsTextPane->SetSelection(startAfter, endAfter, redraw);
        // Freed because the next Undo copies it afresh; replacedText stays, since later undos and
        // StoreToClip use it. The report that follows a redo therefore carries a null resultText.
        Forget(resultText);
    } else {
        itsTextPane->SetSelection(replacedStart, replacedStart, redraw);
        if (replacedText)
            itsTextPane->InsertTextHandle(replacedText, redraw);
        itsTextPane->SetSelection(startBefore, endBefore, redraw);
    }
}

void CTextEditTask::StoreToClip(tClipSelector which)
{
    if (!gClipboard)
        return;
    // Emptied first, so a null handle leaves the clipboard empty instead of keeping the other
    // text.
    gClipboard->EmptyScrap();
    Handle text = which == kClipBefore ? clipBefore : replacedText;
    if (text)
        gClipboard->PutData(kTextType, text);
}

void CTextEditTask::ReportChange(Boolean done)
{
    // The record is local and its handles still belong to the task, so a receiver that wants the
    // text later must copy it.
    TextChangeRecord change { resultText, resultStart, resultEnd, startAfter, endAfter, replacedText, replacedStart,
        replacedEnd, startBefore, endBefore, done };
    itsTextPane->BroadcastChange(kTextChanged, &change);
}
