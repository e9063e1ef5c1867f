#pragma once

// The undoable change of a text pane's font, size, style or alignment. It keeps the style from before the change;
// undo and redo swap it with the pane's current one.

#include "foundation/CTask.h"
#include "toolbox/ui/TextEdit.h"

class CAbstractText;

class CTextStyleTask : public CTask {
public:
    // What a command changed.
    enum : short { kChangedNothing = 0, kChangedFont = 1, kChangedStyle = 2, kChangedSize = 4, kChangedAlign = 32 };

    CTextStyleTask();
    // command: a Font- or Size-menu choice (negative), 30-37 styles, 40-42 alignment, 50-52 line spacing.
    CTextStyleTask(CAbstractText* pane, long command, short nameIndex);
    ~CTextStyleTask() override;
    CTextStyleTask(const CTextStyleTask&) = delete;
    CTextStyleTask& operator=(const CTextStyleTask&) = delete;

    void ITextStyleTask(CAbstractText* pane, long command, short nameIndex);

    void Do() override;
    // Also redo: swaps the pane's style with the saved one.
    void Undo() override;

    virtual void SaveStyle();
    virtual void RestoreStyle();

    short GetChanged() const { return changed; }

protected:
    CAbstractText* itsTextPane;
    TextStyle savedStyle;
    long savedAlignCmd;
    long command;
    short changed;
};
