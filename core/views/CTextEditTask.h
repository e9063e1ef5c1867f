#pragma once

// The undoable change of a text pane's text: a run of typing (with backspaces and forward deletes), or a cut,
// copy, paste or clear. It keeps the text it replaced and, once undone, the text it produced, with the ranges
// and selections around them, and the clipboard's text from before a cut or copy.

#include "foundation/CTask.h"
#include "toolbox/events/Events.h"

class CAbstractText;

enum tRangeSelector : short { kResultRange = 0, kReplacedRange = 1 };
enum tClipSelector : short { kClipBefore = 0, kClipReplaced = 1 };

class CTextEditTask : public CTask {
public:
    CTextEditTask();
    // command: 0 typing, 18 cut, 19 copy, 20 paste, 21 clear.
    CTextEditTask(CAbstractText* pane, long command, short firstIndex);
    ~CTextEditTask() override;
    CTextEditTask(const CTextEditTask&) = delete;
    CTextEditTask& operator=(const CTextEditTask&) = delete;

    // Copies the selection's text (and, for cut and copy, the clipboard's); a failure leaves handles for the
    // destructor to free.
    void ITextEditTask(CAbstractText* pane, long command, short firstIndex);

    void Do() override;
    void Undo() override;
    void Redo() override;

    virtual void DoTyping(char theChar, short keyCode, EventRecord* event);
    virtual void CancelTyping();
    virtual void SelectionChanged();
    virtual Boolean CanStillType();
    virtual void DoNormalChar(char theChar, EventRecord* event);
    virtual void DoBackspace(EventRecord* event);
    virtual void DoFwdDelete(EventRecord* event);
    virtual void SaveRange(tRangeSelector which);
    virtual void DeleteRange(tRangeSelector which);
    virtual void RestoreRange(tRangeSelector which, Boolean redraw);
    virtual void StoreToClip(tClipSelector which);
    virtual void ReportChange(Boolean done);

    long GetCommand() const { return command; }

protected:
    // Puts chars (length-prefixed) in front of the replaced text, or after it.
    void GrowReplaced(const unsigned char* chars, Boolean atFront);

    CAbstractText* itsTextPane;
    long command;
    Handle resultText;
    long resultStart;
    long resultEnd;
    long startAfter;
    long endAfter;
    Handle replacedText;
    long replacedStart;
    long replacedEnd;
    long startBefore;
    long endBefore;
    Handle clipBefore;
    bool typing;
    bool changesText;
    bool changesClip;
    EventRecord lastEvent;
};
