#pragma once

// A styled-text pane over the styled-text engine: the framework's text pane with fonts, sizes, faces, colours,
// alignment, embedded pictures and sounds, the engine's undo reaching the Undo command through CWASTETask,
// printing by lines, and its contents saved in a stream (spacing and alignment commands, then the text, its
// big-endian style table and its object soup, each a length-prefixed handle) or a text file.

#include "kits/waste/WASTE.h"
#include "toolbox/quickdraw/Pictures.h"
#include "views/CAbstractText.h"

class CStream;
class CWASTETask;
class MFileSpec;

// Panes receive drops: their drag handlers are installed only while this is on.
extern Boolean gHasDragAndDrop;

class CWASTEText : public CAbstractText {
public:
    enum : long { kSpacingCmd = 50, kLeftAlignCmd = 41 };
    enum : long { kBlackCmd = 11420, kYellowCmd = 11426 };

    // The pane whose engine is active, or null.
    static CWASTEText* curWASTEText;

    CWASTEText();
    CWASTEText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, Boolean scrollHoriz, const TextStyle* style,
        Boolean objects, Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen);
    ~CWASTEText() override;
    CWASTEText(const CWASTEText&) = delete;
    CWASTEText& operator=(const CWASTEText&) = delete;

    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

    // Text and selection.
    void SetTextPtr(const char* text, long length) override;
    Handle GetTextHandle() override;
    Handle CopyTextRange(long start, long end) override;
    void InsertTextPtr(const char* text, long length, Boolean redraw) override;
    long GetLength() override;
    virtual char GetChar(long offset);
    virtual void Clear();
    void SetSelection(long selStart, long selEnd, Boolean redraw) override;
    void GetSelection(long* selStart, long* selEnd) override;
    void HideSelection(Boolean, Boolean) override { }
    void SetFocus(bool) override { }
    virtual void StopInlineSession();
    virtual void CopyRangeWithStyle(long start, long end, Handle text, Handle styles);
    virtual void CopyRangeWithStyleSoup(long start, long end, Handle text, Handle styles, Handle soup);
    virtual void InsertWithStyle(const char* text, long length, Handle styles, Boolean redraw);
    virtual void InsertWithStyleSoup(const char* text, long length, Handle styles, Handle soup, Boolean redraw);
    virtual void CheckInsertion(long textLength, long styleLength, Boolean replacesSelection);
    virtual void TempSelectAll();
    virtual void RestoreSelection();

    // Styles.
    void Specify(Boolean editable, Boolean selectable, Boolean styleable) override;
    void SetFontNumber(short font) override;
    void SetFontStyle(short face) override;
    void SetFontSize(short size) override;
    virtual void SetFontColor(const RGBColor& color);
    virtual void SetFontNumberAll(short font);
    virtual void SetFontNameAll(ConstStr255Param name);
    virtual void SetFontStyleAll(short face);
    virtual void SetFontSizeAll(short size);
    virtual void SetFontColorAll(const RGBColor& color);
    // mode 1 font, 2 one face bit (0 plain), 4 size, 8 colour.
    virtual void SetStyle(short mode, const TextStyle* style, Boolean redraw);
    void GetTextStyle(short* mode, TextStyle* style) override;
    virtual void GetCharStyle(long offset, TextStyle* style);
    void SetAlignCmd(long alignCmd) override;
    long GetAlignCmd() override { return alignCmd; }
    virtual void SetAlignment(FourCharCode tag);
    virtual FourCharCode GetAlignment();
    // Whatever is asked, the spacing command stays single spacing.
    virtual void SetSpacingCmd(long spacingCmd);
    virtual long GetSpacingCmd() { return spacingCmd; }
    virtual void SetTheStyleScrap(long start, long end, Handle styles, Boolean redraw);
    virtual Handle GetTextStyles();
    virtual Handle GetTheStyleScrap();
    virtual Handle GetTheSoup();

    // Layout and coordinates; lines count from 1, a text ending with a return has an empty line more.
    long GetHeight(long startLine, long endLine) override;
    long GetCharOffset(LongPt* where) override;
    void GetCharPoint(long offset, LongPt* where) override;
    long FindLine(long offset) override;
    long GetNumLines() override;
    void GetSteps(short* hStep, short* vStep) override;
    void ResizeFrame(const Rect* delta) override;
    void Scroll(long hDelta, long vDelta, Boolean redraw) override;
    virtual void SetTextMargin(short margin);
    virtual void SetLineWidth(short width);
    virtual void CalcWERects();
    virtual void AdjustBounds();
    virtual void ScrollToRange(long start, long end);
    virtual Boolean InhibitRecal(Boolean inhibit);
    virtual Boolean InhibitRedraw(Boolean inhibit);

    // Objects.
    virtual void InsertPicture(PicHandle picture, Boolean redraw);
    virtual void InsertSound(Handle sound, Boolean redraw);

    // Streams and files.
    virtual void PutDataTo(CStream& stream);
    virtual void GetDataFrom(CStream& stream);
    // A text file: the text as its data, the style table and the object soup as resources of its companion.
    // Writing replaces the data through a safe save; reading keeps the pane as it was when the file fails.
    void WriteToFile(const MFileSpec& file);
    void ReadFromFile(const MFileSpec& file);
    // The same file's text, styles and objects put in place of the selection as one paste.
    void InsertFile(const MFileSpec& file);

    // Editing, commands and events.
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void PerformEditCommand(long command) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void TypeChar(char theChar, short modifiers, EventRecord* event) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Dawdle(SInt32* maxSleep) override;
    void Activate() override;
    void Deactivate() override;
    virtual WEActionKind GetUndoInfo(Boolean* redo);
    virtual void DoUndo();
    void ForgetWASTETask(CWASTETask* task);
    // Posts an undo task for the engine's last action, when undo is on.
    void PostUndoTask();

    // Drops into the pane's window: text and pictures of other panes, text and picture files of other programs,
    // put where they were released as one undoable edit.
    virtual void InstallDragHandlers();
    virtual void RemoveDragHandlers();

    // Printing.
    void AboutToPrint(short* first, short* last) override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void Draw(const Rect* area) override;
    void DonePrinting() override;

    Boolean SetOutlineHighliting(Boolean on);
    void SetFeatureFlags(Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen);
    Boolean GetFeatureFlags();
    WEReference GetEngine() const { return engine; }

    static const RGBColor kTextColours[7];

protected:
    void IWASTETextX(Boolean objects, Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen);
    // Prepares the pane to change its text: off screen when it is not visible, allocations allowed to fail.
    void PrepareToChange();
    void MarkChanged();

private:
    static OSErr TrackDragHandler(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
    static OSErr ReceiveDragHandler(WindowRef window, void* refCon, DragRef drag);
    void PrepareForDrag();
    OSErr ReceiveDrag(DragRef drag);
    // A text or picture file of the drag; dragNotAcceptedErr when it has none.
    OSErr ReceiveFile(DragRef drag);
    void ApplyWholeLines();
    void ReplaceAllWith(const char* text, long length, Handle styles, Handle soup, Boolean redraw);
    void PutRange(long start, long end, const char* text, long length, Handle styles, Handle soup, Boolean redraw,
        UInt32 options);
    bool EndsWithReturn();

    WEReference engine = nullptr;
    long spacingCmd = kSpacingCmd;
    long alignCmd = kLeftAlignCmd;
    short printPageWidth = 0;
    Boolean undoOn = false;
    Boolean dragHandlersInstalled = false;
    WindowRef dragWindow = nullptr;
    Boolean objectsOn = false;
    Boolean selectable = true;
    Boolean printing = false;
    short textMargin = 0;
    Handle textCopy = nullptr;
    CWASTETask* lastTask = nullptr;
};

TCL_DECLARE_CLASS_INFO(CWASTEText)
