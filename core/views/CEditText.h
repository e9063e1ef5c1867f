#pragma once

#include "views/CAbstractText.h"

struct FontInfo;

// The concrete text pane: its text, selection, lines and drawing live in one TextEdit record with a single font,
// size, style and mode. It keeps the panorama's bounds equal to the laid-out text, scrolls while a selection is
// dragged, blinks the caret, exchanges text with the clipboard and holds at most kMaxTextLength characters: more
// is refused whole (a beep and Failure(-50, 5)) and the text stays as it was.
//
// The record's destination rectangle stays where the text's top-left lies in the pane's frame coordinates (the
// interior's top-left at position 0); its view rectangle is the interior, which moves with the frame.
class CEditText : public CAbstractText {
public:
    enum : long { kMaxTextLength = 32000 };
    enum : short { kTooLongMessage = 5 };

    CEditText();
    CEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean hScroll, Boolean editable);
    // Disposes of the record; forgets gEditText when it is this pane.
    ~CEditText() override;

    void IEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean editable);
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Engine operations of the abstract text.
    void SetTextPtr(const char* text, long length) override;
    Handle GetTextHandle() override;
    Handle CopyTextRange(long start, long end) override;
    void InsertTextPtr(const char* text, long length, Boolean redraw) override;
    void SetFontNumber(short font) override;
    void SetFontStyle(short style) override;
    void SetFontSize(short size) override;
    void SetAlignCmd(long alignCmd) override;
    long GetAlignCmd() override;
    long GetHeight(long startLine, long endLine) override;
    long GetCharOffset(LongPt* where) override;
    void GetCharPoint(long offset, LongPt* where) override;
    void GetTextStyle(short* mode, TextStyle* style) override;
    long FindLine(long offset) override;
    long GetLength() override;
    long GetNumLines() override;
    void PerformEditCommand(long command) override;
    void TypeChar(char theChar, short modifiers, EventRecord* event) override;
    void SetFocus(bool focus) override;
    void SetSelection(long selStart, long selEnd, Boolean redraw) override;
    void GetSelection(long* selStart, long* selEnd) override;
    void HideSelection(Boolean hide, Boolean redraw) override;

    virtual void MakeMacTE();
    // Fails, changing nothing, when count more characters (less the selection's when replacing) would pass the
    // limit or cannot be allocated.
    virtual void CheckInsertion(long count, Boolean replacing);
    // Moves the frame and origin so that the interior lies over the text at the position, and the view
    // rectangle onto the interior.
    virtual void CalcTERects();
    virtual void AdjustBounds();
    virtual void SetFontAscent(short ascent);
    virtual void SetLineHeight(short lineHeight);
    virtual void SetTextMode(short mode);
    virtual void SetAlignment(short alignment);
    virtual void GetTEFontInfo(FontInfo* info);
    // The width in pixels of line's characters; GetLineWidth() is the width the lines wrap to.
    virtual long GetLineWidth(long line);
    using CAbstractText::GetLineWidth;
    virtual void GetCharStyle(long offset, TextStyle* style);

    // The frame, inset by 2 on each side when editable.
    void GetInterior(LongRect* interior) const override;
    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Dawdle(SInt32* maxSleep) override;
    void Enable() override;
    void Disable() override;
    void SetupThemeState() override;
    void GetSteps(short* hStep, short* vStep) override;
    void Scroll(long hDelta, long vDelta, Boolean redraw) override;
    void ResizeFrame(const Rect* delta) override;
    void AboutToPrint(short* first, short* last) override;
    void DonePrinting() override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    TEHandle GetMacTE() const { return macTE; }
    long GetSpacingCmd() const { return spacingCmd; }

protected:
    // What every way of making the pane ends with: the record, whole lines, bounds and rectangles.
    void IEditTextX();
    void StyleChanged();
    bool EndsWithReturn() const;
    // Copies TextEdit's scrap to the clipboard as 'TEXT'.
    void ScrapToClipboard();

    short alignment;
    TEHandle macTE;
    long spacingCmd;
    long alignCmd;
};

TCL_DECLARE_CLASS_INFO(CEditText)

// The text pane that last took the focus; the click loop scrolls it.
extern CEditText* gEditText;
