/*
 * Applies one style command and makes it reversible with a single saved style. Do saves the pane's
 * style, sorts the command by menu or number range and notes in changed which attribute it set.
 * Undo swaps that attribute with the saved one, so running it again serves as the redo.
 */
#include "views/CTextStyleTask.h"

#include "toolbox/base/TextUtils.h"
#include "views/CAbstractText.h"
#include "views/CBartender.h"

namespace {

// The menu of a menu choice without a command number, which travels as -(menu × 65536 + item).
short MenuOfChoice(long command)
{
    // Item 5 of menu 3 arrives as -196613; negated and shifted right by 16 bits it gives 3.
    return command < 0 ? short(-command >> 16) : 0;
}

} // namespace

CTextStyleTask::CTextStyleTask()
    : itsTextPane(nullptr)
    , savedStyle {}
    , savedAlignCmd(0)
    , command(0)
    , changed(kChangedNothing)
{
}

CTextStyleTask::CTextStyleTask(CAbstractText* pane, long cmd, short index)
    : CTextStyleTask()
{
    ITextStyleTask(pane, cmd, index);
}

CTextStyleTask::~CTextStyleTask()
{
    if (itsTextPane)
        itsTextPane->ForgetTask(this);
}

void CTextStyleTask::ITextStyleTask(CAbstractText* pane, long cmd, short index)
{
    ITask(index);
    itsTextPane = pane;
    command = cmd;
    changed = kChangedNothing;
}

void CTextStyleTask::Do()
{
    SaveStyle();
    Str255 itemText = { 0 };
    if (MenuOfChoice(command) == CAbstractText::kFontMenu) {
        gBartender->GetCmdText(command, itemText);
        itsTextPane->SetFontName(itemText);
        changed = kChangedFont;
    } else if (MenuOfChoice(command) == CAbstractText::kSizeMenu) {
        gBartender->GetCmdText(command, itemText);
        long size = 0;
        StringToNum(itemText, &size);
        itsTextPane->SetFontSize(short(size));
        changed = kChangedSize;
    } else if (command == CAbstractText::cmdPlain) {
        itsTextPane->SetFontStyle(0);
        changed = kChangedStyle;
    } else if (command >= CAbstractText::cmdBold && command <= CAbstractText::cmdExtend) {
        // Each command stands for one bit, counted from cmdBold: cmdBold gives 1 and the command
        // two above it gives 4.
        itsTextPane->SetFontStyle(short(1 << (command - CAbstractText::cmdBold)));
        changed = kChangedStyle;
    } else if (command >= CAbstractText::cmdFlushRight && command <= CAbstractText::cmdCenter) {
        itsTextPane->SetAlignCmd(command);
        changed = kChangedAlign;
    }
}

void CTextStyleTask::Undo()
{
    CTask::Undo();
    itsTextPane->Prepare(true);
    TextStyle previous = savedStyle;
    long previousAlign = savedAlignCmd;
    // SaveStyle overwrites both saved fields, so the old values wait in locals while the pane's
    // present style is read. That style ends up in savedStyle, ready for the next swap.
    SaveStyle();
    TextStyle current = savedStyle;
    savedStyle = previous;
    savedAlignCmd = previousAlign;
    RestoreStyle();
    savedStyle = current;
}

void CTextStyleTask::SaveStyle()
{
    short mode = doAll;
    itsTextPane->GetTextStyle(&mode, &savedStyle);
    savedAlignCmd = itsTextPane->GetAlignCmd();
}

void CTextStyleTask::RestoreStyle()
{
    switch (changed) {
    case kChangedFont:
        itsTextPane->SetFontNumber(savedStyle.tsFont);
        break;
    case kChangedStyle:
        // Only plain needs the saved face. The other styles repeat the call made in Do, which
        // relies on SetFontStyle switching a bit off when it is on.
        if (command == CAbstractText::cmdPlain)
            itsTextPane->SetFontStyle(savedStyle.tsFace);
        else
            itsTextPane->SetFontStyle(short(1 << (command - CAbstractText::cmdBold)));
        break;
    case kChangedSize:
        itsTextPane->SetFontSize(savedStyle.tsSize);
        break;
    case kChangedAlign: {
        long current = itsTextPane->GetAlignCmd();
        itsTextPane->SetAlignCmd(savedAlignCmd);
        // The alignment is swapped here, not in Undo.
        savedAlignCmd = current;
        break;
    }
    default:
        break;
    }
}
