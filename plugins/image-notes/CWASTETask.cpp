/*
 * Ties one undo step to the text engine's last action; pane and task each tell the other when they
 * go away, so neither keeps a dead pointer.
 */
#include "CWASTETask.h"

#include "CWASTEText.h"

#include "views/CAbstractText.h"

CWASTETask::CWASTETask(CWASTEText* textPane)
    : CTask(0, nullptr)
    , pane(textPane)
{
}

CWASTETask::~CWASTETask()
{
    if (pane)
        pane->ForgetWASTETask(this);
}

short CWASTETask::GetNameIndex() const
{
    if (!pane)
        return 0;
    Boolean redo = false;
    const short first = CAbstractText::cFirstTaskIndex;
    switch (pane->GetUndoInfo(&redo)) {
    case weAKTyping:
        return first;
    case weAKCut:
        return short(first + 1);
    case weAKPaste:
        return short(first + 3);
    case weAKClear:
        return short(first + 4);
    case weAKDrag:
        return short(first + 6);
    case weAKSetStyle:
        return short(first + 5);
    default:
        return 0;
    }
}

void CWASTETask::Undo()
{
    if (!pane)
        return;
    // The pane takes the keyboard focus and its port before the engine redraws; bounds then follow
    // the restored text so that scrolling can reach the selection.
    pane->BecomeGopher(true);
    pane->Prepare(true);
    pane->DoUndo();
    pane->AdjustBounds();
    pane->ScrollToSelection();
    CTask::Undo();
}

Boolean CWASTETask::IsUndone() const
{
    if (!pane)
        return CTask::IsUndone();
    Boolean redo = false;
    pane->GetUndoInfo(&redo);
    return redo;
}
