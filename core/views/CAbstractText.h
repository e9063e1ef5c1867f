#pragma once

#include "toolbox/ui/TextEdit.h"
#include "views/CPanorama.h"

class CTask;
class CTextEditTask;

// Broadcast by a text pane: the selection changed (no data); the text changed through an edit task (data: a
// TextChangeRecord).
enum : long { kTextSelectionChanged = 'ABS0', kTextChanged = 'ABS1' };

// The abstract text pane: a panorama that shows text and lets the user select, type, edit and style it. It holds
// the rules every text pane shares (what it allows, keys to typing, menus, undoable edit and style tasks,
// scrolling to the selection, whole lines, pagination); the text engine's operations come from a subclass.
class CAbstractText : public CPanorama {
public:
    enum : long {
        cmdCut = 18,
        cmdCopy = 19,
        cmdPaste = 20,
        cmdClear = 21,
        cmdSelectAll = 23,
        cmdPlain = 30,
        cmdBold = 31,
        cmdExtend = 37,
        cmdFlushRight = 40,
        cmdFlushDefault = 41,
        cmdCenter = 42,
        cmdSingleSpace = 50,
        cmdDoubleSpace = 52
    };
    enum : short { kFontMenu = 10, kSizeMenu = 11, kStyleMenu = 12 };

    // The first name index of the text tasks in the application's task names: typing, then cut, copy, paste,
    // clear, then the style task.
    static short cFirstTaskIndex;

    CAbstractText();
    CAbstractText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll);
    // A pending task is dropped from the application's undo.
    ~CAbstractText() override;

    void IAbstractText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // Bytes 38-45 follow the panorama's: line width, a flags word (0x0100 whole lines, 0x0200 horizontal
    // scroll), editable, styleable.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    virtual void SetTextString(ConstStr255Param text);
    virtual void SetTextHandle(Handle text);
    virtual void SetTextPtr(const char* text, long length) = 0;
    // The pane's own text, not a copy.
    virtual Handle GetTextHandle() = 0;
    // A new handle the caller owns.
    virtual Handle CopyTextRange(long start, long end) = 0;
    virtual void InsertTextPtr(const char* text, long length, Boolean redraw) = 0;
    virtual void InsertTextHandle(Handle text, Boolean redraw);
    // A text that is not selectable is neither editable nor styleable.
    virtual void Specify(Boolean editable, Boolean selectable, Boolean styleable);
    virtual void GetSpecification(Boolean* editable, Boolean* selectable, Boolean* styleable);
    virtual void SetFontNumber(short font) = 0;
    // An unknown name does nothing.
    virtual void SetFontName(ConstStr255Param name);
    // 0 makes the text plain; other bits toggle.
    virtual void SetFontStyle(short style) = 0;
    virtual void SetFontSize(short size) = 0;
    virtual void SetAlignCmd(long alignCmd) = 0;
    virtual long GetAlignCmd() = 0;
    virtual void SetHorizontalScroll(Boolean hScroll);
    // Pixels from line startLine to line endLine.
    virtual long GetHeight(long startLine, long endLine) = 0;
    virtual short Get1Height(long line);
    virtual long GetCharOffset(LongPt* where) = 0;
    virtual void GetCharPoint(long offset, LongPt* where) = 0;
    virtual void GetTextStyle(short* mode, TextStyle* style) = 0;
    // The character before *offset as a length-prefixed string, *offset moved back over it; empty at the start.
    virtual void GetCharBefore(long* offset, Str255 chars);
    // The character at *offset; empty at the end.
    virtual void GetCharAfter(long* offset, Str255 chars);
    virtual void SetWholeLines(Boolean wholeLines);
    virtual Boolean GetWholeLines();
    // The 0-based line that holds offset.
    virtual long FindLine(long offset) = 0;
    virtual long GetLength() = 0;
    virtual long GetNumLines() = 0;
    virtual void PerformEditCommand(long command) = 0;
    virtual void TypeChar(char theChar, short modifiers, EventRecord* event) = 0;
    virtual void SelectionChanged();
    virtual void SetFocus(bool focus) = 0;
    virtual void SetSelection(long selStart, long selEnd, Boolean redraw) = 0;
    virtual void GetSelection(long* selStart, long* selEnd) = 0;
    virtual void SelectAll(Boolean redraw);
    virtual void HideSelection(Boolean hide, Boolean redraw) = 0;
    virtual CTextEditTask* MakeEditTask(long command);
    virtual CTask* MakeStyleTask(long command);

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean become) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void ResizeFrame(const Rect* delta) override;
    void ScrollToSelection() override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    Boolean IsEditable() const { return editable; }
    Boolean IsStyleable() const { return styleable; }
    short GetLineWidth() const { return lineWidth; }
    CTextEditTask* GetTypingTask() const { return itsTypingTask; }
    // A task of this pane going away: a field that still holds it is cleared.
    void ForgetTask(CTask* task);

protected:
    // The typing task is let go: the chain of command drops it from the undo.
    void EndTyping();
    // Makes, announces and does a command's task; clean announces it without marking the document changed.
    void RunTask(CTask* task, Boolean clean);
    void CheckMarkStyle();

    CTextEditTask* itsTypingTask;
    short lineWidth;
    short lastFont;
    long lastFontCmd;
    short lastSize;
    long lastSizeCmd;
    Boolean fixedLineHeights;
    Boolean wholeLines;
    Boolean editable;
    Boolean styleable;
    Boolean hScroll;
};

// What a text pane broadcasts with kTextChanged.
struct TextChangeRecord {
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
    Boolean done; // true after doing or redoing, false after undoing
};
