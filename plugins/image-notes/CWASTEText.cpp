/*
 * Wraps the WASTE text engine as a scrolling pane. The engine holds text, styles, selection and
 * its last action; the pane holds frame, scroll position and margin, and CalcWERects carries these
 * over to the engine. An edit typically prepares the port, sets engine features for a scope, calls
 * the engine and adjusts the scroll bounds. The engine calls back through PreUpdate and
 * PostUpdate, which post an undo task to the supervisor when the text has changed. Contents travel
 * as three handles (text, styles, objects) to streams and files. While printing is set, the layout
 * stays at the page's width.
 */
#include "CWASTEText.h"

#include "CWASTETask.h"

#include "documents/CBetterDataFile.h"
#include "foundation/CDataFile.h"
#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/LongCoordinates.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Sound.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/CoreEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CPrinter.h"
#include "views/CScrollPane.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstring>

TCL_DEFINE_CLASS_INFO(CWASTEText)

CWASTEText* CWASTEText::curWASTEText = nullptr;

// Black, red, green, blue, cyan, magenta, yellow. The notes window's colour commands index this
// table, so changing the order changes what they do.
const RGBColor CWASTEText::kTextColours[7] = { { 0, 0, 0 }, { 65535, 0, 0 }, { 0, 65535, 0 }, { 0, 0, 65535 },
    { 0, 65535, 65535 }, { 65535, 0, 65535 }, { 65535, 65535, 0 } };

namespace {

constexpr long kWholeText = 0x7FFFFFF;
constexpr short kSoundIcon = 777;
constexpr UInt8 kReturn = 13;

// What TempSelectAll keeps for RestoreSelection; one saving at a time.
struct SavedSelection {
    long selStart = 0;
    long selEnd = 0;
    Boolean outlineHilite = false;
    Boolean wasActive = false;
    Boolean wasGopher = false;
} gSaved;

// An engine error fails with its code.
void FailIfWEErr(OSErr err)
{
    if (err != noErr)
        Failure(err, 0);
}

Handle EmptyHandleOrFail()
{
    Handle h = NewHandle(0);
    if (!h)
        Failure(memFullErr, 0);
    return h;
}

// The handles a step makes, disposed of at its end whatever happens.
class HandleSet {
public:
    explicit HandleSet(size_t count)
    {
        // Each slot starts as a valid empty handle, because the engine fills existing handles when
        // it streams a range.
        for (size_t i = 0; i < count; ++i)
            handles.push_back(EmptyHandleOrFail());
    }
    ~HandleSet()
    {
        for (Handle h : handles)
            if (h)
                DisposeHandle(h);
    }
    HandleSet(const HandleSet&) = delete;
    HandleSet& operator=(const HandleSet&) = delete;
    Handle operator[](size_t i) const { return handles[i]; }
    // The set takes over the new handle and disposes of the old one. Null is allowed and means
    // that the part is absent.
    void Replace(size_t i, Handle h)
    {
        if (handles[i])
            DisposeHandle(handles[i]);
        handles[i] = h;
    }

private:
    std::vector<Handle> handles;
};

// The engine's feature set for the duration of a step.
class FeatureScope {
public:
    FeatureScope(WEReference we, SInt16 feature, Boolean on)
        : engine(we)
        , feature(feature)
        , was(WEFeatureFlag(feature, on ? weBitSet : weBitClear, we))
    {
    }
    ~FeatureScope() { WEFeatureFlag(feature, was ? weBitSet : weBitClear, engine); }
    FeatureScope(const FeatureScope&) = delete;
    FeatureScope& operator=(const FeatureScope&) = delete;

private:
    WEReference engine;
    SInt16 feature;
    SInt16 was;
};

// ---- Object handlers ------------------------------------------------------------------------------------------

OSErr NewPicture(Point* size, WEObjectReference obj)
{
    auto picture = reinterpret_cast<PicHandle>(WEGetObjectDataHandle(obj));
    // A missing, too short or unreadable picture leaves the size as the engine passed it.
    // Otherwise the size is the frame's: top 10, left 20, bottom 110, right 220 gives 100 high and
    // 200 wide.
    Rect frame {};
    if (picture && GetHandleSize(Handle(picture)) >= Size(sizeof(Picture)) && QDGetPictureBounds(picture, &frame))
        *size = Point { short(frame.bottom - frame.top), short(frame.right - frame.left) };
    return noErr;
}

OSErr FreeData(WEObjectReference obj)
{
    // The object's data handle ends here, when the engine lets the object go; MemError must be
    // read before another memory call replaces it.
    DisposeHandle(WEGetObjectDataHandle(obj));
    return MemError();
}

OSErr DrawPictureObject(const Rect* dest, WEObjectReference obj)
{
    DrawPicture(reinterpret_cast<PicHandle>(WEGetObjectDataHandle(obj)), dest);
    return noErr;
}

OSErr NewSound(Point* size, WEObjectReference)
{
    *size = Point { 32, 32 };
    return noErr;
}

OSErr DrawSoundObject(const Rect* dest, WEObjectReference)
{
    return PlotIconID(dest, kAlignNone, kTransformNone, kSoundIcon);
}

Boolean ClickSound(Point, EventModifiers, UInt32, WEObjectReference obj)
{
    long channel = 0;
    return Boolean(UInt8(SHPlayByHandle(WEGetObjectDataHandle(obj), &channel)));
}

void InstallObjectHandlers()
{
    const struct {
        FourCharCode type;
        WESelector selector;
        WEObjectHandlerProcPtr proc;
    } handlers[] = { { 'PICT', 'new ', WEObjectHandlerProcPtr(NewPicture) },
        { 'PICT', 'free', WEObjectHandlerProcPtr(FreeData) },
        { 'PICT', 'draw', WEObjectHandlerProcPtr(DrawPictureObject) },
        { 'snd ', 'new ', WEObjectHandlerProcPtr(NewSound) }, { 'snd ', 'free', WEObjectHandlerProcPtr(FreeData) },
        { 'snd ', 'draw', WEObjectHandlerProcPtr(DrawSoundObject) },
        { 'snd ', 'clik', WEObjectHandlerProcPtr(ClickSound) } };
    // With no engine given the handlers apply to every engine in the program, so each pane with
    // objects installs the same set again. The first one refused stops the set-up with its error.
    for (const auto& handler : handlers)
        FailIfWEErr(WEInstallObjectHandler(handler.type, handler.selector, handler.proc, nullptr));
}

// ---- Engine callbacks -----------------------------------------------------------------------------------------

CWASTEText* PaneOf(WEReference we)
{
    // The pane pointer is stored as the engine's reference value by IWASTETextX. The callbacks do
    // without the pane when it is null.
    void* pane = nullptr;
    WEGetInfo('refc', &pane, we);
    return static_cast<CWASTEText*>(pane);
}

Boolean ClickLoop(WEReference we)
{
    if (CWASTEText* pane = PaneOf(we)) {
        Point mouse;
        GetMouse(&mouse);
        LongPt where;
        // The mouse is in port coordinates while AutoScroll works in the frame's, so it is
        // converted first. Returning true keeps the engine tracking the drag.
        pane->QDToFrame(mouse, &where);
        pane->AutoScroll(&where);
    }
    return true;
}

// Set by PreUpdate and compared by PostUpdate. Panes share it, so it relies on each pre-update
// being followed by its own post-update.
UInt32 gOldModCount = 0;

void PreUpdate(WEReference we)
{
    gOldModCount = WEGetModCount(we);
    if (CWASTEText* pane = PaneOf(we))
        pane->Prepare(true);
}

OSErr PostUpdate(WEReference we, SInt32, SInt32, SInt32, SInt32 pinStart, SInt32 pinEnd)
{
    if (CWASTEText* pane = PaneOf(we)) {
        // The bounds come first, since text just added may lie beyond the old scroll range. An
        // undo task is posted only when the modification count moved, so a mere redraw does not
        // create one.
        pane->AdjustBounds();
        pane->ScrollToRange(pinStart, pinEnd);
        if (WEGetModCount(we) != gOldModCount)
            pane->PostUndoTask();
    }
    return noErr;
}

WELongRect ToWE(const LongRect& r)
{
    return WELongRect { r.top, r.left, r.bottom, r.right };
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------------------------

CWASTEText::CWASTEText()
{
    // No engine is made here; IViewTemp creates it through IWASTETextX, and must run before the
    // pane's text is used.
    cFirstTaskIndex = 1;
    fixedLineHeights = false;
    wholeLines = false;
}

CWASTEText::CWASTEText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short aLineWidth, Boolean scrollHoriz, const TextStyle* style,
    Boolean objects, Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen)
    : CAbstractText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, aLineWidth, scrollHoriz)
{
    cFirstTaskIndex = 1;
    // Lines keep the heights of their own styles, and the last one may be cut by the frame.
    fixedLineHeights = false;
    wholeLines = false;
    // A new engine takes its first style from the current port, so the pane's port is made current
    // and the style set in it before IWASTETextX creates the engine.
    Prepare(true);
    if (style) {
        TextFont(style->tsFont);
        TextSize(style->tsSize);
        TextFace(style->tsFace);
        RGBForeColor(&style->tsColor);
    }
    IWASTETextX(objects, undo, dragAndDrop, outlineHilite, offscreen);
}

void CWASTEText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CAbstractText::IViewTemp(enclosure, supervisor, viewTemplate);
    fixedLineHeights = false;
    IWASTETextX(true, true, true, true, false);
}

void CWASTEText::IWASTETextX(
    Boolean objects, Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen)
{
    undoOn = undo;
    dragHandlersInstalled = false;
    textMargin = 0;
    ForceNextPrepare();
    UseLongCoordinates(true);
    LongRect rect;
    GetAperture(&rect);
    const WELongRect weRect = ToWE(rect);
    UInt32 features = 0;
    features |= undo ? (1u << weFUndo) : 0;
    features |= dragAndDrop ? (1u << weFDragAndDrop) : 0;
    features |= outlineHilite ? (1u << weFOutlineHilite) : 0;
    features |= offscreen ? (1u << weFDrawOffscreen) : 0;
    {
        // The engine's own allocations may return an error here, which is then raised as a failure
        // with its code.
        AllocationsMayFail failable;
        FailIfWEErr(WENew(&weRect, &weRect, features, &engine));
    }
    CWASTEText* self = this;
    // The reference value is set before the callbacks are installed, so that the first of them
    // already finds the pane.
    WESetInfo('refc', &self, engine);
    ApplyWholeLines();
    AdjustBounds();
    const WEClickLoopProcPtr clickLoop = ClickLoop;
    const WEPreUpdateProcPtr pre = PreUpdate;
    const WEPostUpdateProcPtr post = PostUpdate;
    WESetInfo('clik', &clickLoop, engine);
    WESetInfo('pre ', &pre, engine);
    WESetInfo('post', &post, engine);
    CalcWERects();
    // A negative line width means wrapping at the frame, so the lines are broken again once the
    // rectangles are known.
    if (lineWidth < 0)
        WECalText(engine);
    objectsOn = objects;
    if (objects)
        InstallObjectHandlers();
}

CWASTEText::~CWASTEText()
{
    // Drag handlers go while the engine still exists, and the engine itself goes last. The last
    // task may outlive the pane; after ForgetPane its Undo does nothing.
    RemoveDragHandlers();
    if (lastTask)
        lastTask->ForgetPane();
    if (curWASTEText == this)
        curWASTEText = nullptr;
    if (textCopy)
        DisposeHandle(textCopy);
    WEDispose(engine);
}

// ---- Helpers ------------------------------------------------------------------------------------------------------

void CWASTEText::PrepareToChange()
{
    Prepare(true);
    // For a pane that cannot be seen the origin is moved far away, so whatever the engine draws
    // during the change falls outside the port's visible part.
    if (!ReallyVisible())
        SetOrigin(-10000, -10000);
    CalcWERects();
}

void CWASTEText::MarkChanged()
{
    if (itsSupervisor)
        itsSupervisor->SetChanged(true);
}

void CWASTEText::PostUndoTask()
{
    if (!undoOn || !itsSupervisor)
        return;
    // The pane keeps only a pointer and does not delete the task. It is set before Notify, so if
    // the supervisor drops the previous task then, ForgetWASTETask sees a different pointer and
    // keeps the new one.
    lastTask = new CWASTETask(this);
    itsSupervisor->Notify(lastTask);
}

void CWASTEText::ForgetWASTETask(CWASTETask* task)
{
    if (lastTask == task)
        lastTask = nullptr;
}

void CWASTEText::ApplyWholeLines()
{
    wholeLines = wholeLines ? true : false;
}

bool CWASTEText::EndsWithReturn()
{
    // A return at the end opens an empty last line that the engine does not count. GetNumLines,
    // FindLine and GetHeight use this test to add it. The length is checked first so that an empty
    // text is not read at offset -1.
    const long length = GetLength();
    return length > 0 && UInt8(WEGetChar(length - 1, engine)) == kReturn;
}

// ---- Text and selection -------------------------------------------------------------------------------------------

long CWASTEText::GetLength()
{
    return WEGetTextLength(engine);
}

char CWASTEText::GetChar(long offset)
{
    return char(WEGetChar(offset, engine));
}

Handle CWASTEText::GetTextHandle()
{
    // One handle is kept and refilled on each call. It belongs to the pane: callers must not
    // dispose of it, and the next call overwrites it. CopyTextRange gives a handle of the caller's
    // own.
    if (!textCopy)
        textCopy = EmptyHandleOrFail();
    FailIfWEErr(WEStreamRange(0, kWholeText, 'TEXT', 0, textCopy, engine));
    return textCopy;
}

Handle CWASTEText::CopyTextRange(long start, long end)
{
    Handle h = EmptyHandleOrFail();
    // An empty or reversed range gives a valid empty handle, not null, so the caller can dispose
    // of the result in every case.
    if (end <= start)
        return h;
    const OSErr err = WEStreamRange(start, std::min(end, GetLength()), 'TEXT', 0, h, engine);
    if (err != noErr) {
        DisposeHandle(h);
        Failure(err, 0);
    }
    return h;
}

void CWASTEText::CheckInsertion(long textLength, long styleLength, Boolean replacesSelection)
{
    long n = textLength;
    if (replacesSelection) {
        long start = 0, end = 0;
        GetSelection(&start, &end);
        n -= end - start;
    }
    if (n <= 0)
        return;
    // Allocates a block of the expected size and frees it at once, so that lack of memory shows
    // before the text is touched. With 1000 bytes of text, 200 of styles and 100 selected, n is
    // 900 and the block is 900 + 180 + 200 + 100 = 1380 bytes.
    const Size wanted = Size(n + n / 5 + styleLength + styleLength / 2);
    OSErr err = noErr;
    // The probe draws on the same memory as the engine, temporary or application heap, or its
    // answer would say nothing about the insertion.
    Handle probe = WEFeatureFlag(weFUseTempMem, weBitTest, engine) ? TempNewHandle(wanted, &err) : NewHandle(wanted);
    if (!probe)
        Failure(err != noErr ? err : OSErr(memFullErr), 0);
    DisposeHandle(probe);
}

void CWASTEText::SetTextPtr(const char* text, long length)
{
    PrepareToChange();
    {
        // Read-only is lifted for the scope, so the program can replace text that the user may not
        // edit. The earlier setting returns at the closing brace.
        FeatureScope writable(engine, weFReadOnly, false);
        WESetSelection(0, kWholeText, engine);
        const OSErr deleted = WEDelete(engine);
        // Deleting from a text that is already empty reports weEmptySelectionErr, which is no
        // failure here.
        if (deleted != noErr && deleted != weEmptySelectionErr)
            Failure(deleted, 0);
        CheckInsertion(length, 0, true);
        AllocationsMayFail failable;
        FailIfWEErr(WEPut(
            0, 0, text, SInt32(length), kTextEncodingUSASCII, wePutAddToTypingSequence, 0, nullptr, nullptr, engine));
    }
    AdjustBounds();
    Refresh();
}

void CWASTEText::InsertTextPtr(const char* text, long length, Boolean redraw)
{
    CheckInsertion(length, 0, true);
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    // The insertion replaces the current selection; with an empty selection the text goes in at
    // the caret.
    long start = 0, end = 0;
    GetSelection(&start, &end);
    {
        AllocationsMayFail failable;
        FailIfWEErr(WEPut(SInt32(start), SInt32(end), text, SInt32(length), kTextEncodingMultiRun,
            wePutAddToTypingSequence, 0, nullptr, nullptr, engine));
    }
    AdjustBounds();
}

void CWASTEText::ReplaceAllWith(const char* text, long length, Handle styles, Handle soup, Boolean redraw)
{
    PutRange(0, GetLength(), text, length, styles, soup, redraw, soup ? wePutIntCutAndPaste : wePutAddToTypingSequence);
}

void CWASTEText::PutRange(
    long start, long end, const char* text, long length, Handle styles, Handle soup, Boolean redraw, UInt32 options)
{
    // The length of the replaced range is not subtracted, so the memory check asks for the full
    // size of the new text and styles.
    CheckInsertion(length, styles ? GetHandleSize(styles) : 0, false);
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    FeatureScope writable(engine, weFReadOnly, false);
    // The two arrays run in parallel and hold only the parts that exist. Objects without styles
    // give a count of 1 with 'SOUP' in slot 0; plain text gives a count of 0.
    FourCharCode types[2];
    Handle handles[2];
    UInt32 count = 0;
    if (styles) {
        types[count] = 'styl';
        handles[count++] = styles;
    }
    if (soup) {
        types[count] = 'SOUP';
        handles[count++] = soup;
    }
    {
        AllocationsMayFail failable;
        FailIfWEErr(WEPut(SInt32(start), SInt32(end), text, SInt32(length), kTextEncodingMultiRun, options, count,
            types, handles, engine));
    }
    AdjustBounds();
    if (redraw)
        Refresh();
}

void CWASTEText::InsertWithStyle(const char* text, long length, Handle styles, Boolean redraw)
{
    ReplaceAllWith(text, length, styles, nullptr, redraw);
}

void CWASTEText::InsertWithStyleSoup(const char* text, long length, Handle styles, Handle soup, Boolean redraw)
{
    ReplaceAllWith(text, length, styles, soup, redraw);
}

void CWASTEText::CopyRangeWithStyle(long start, long end, Handle text, Handle styles)
{
    // The caller supplies valid handles, which the engine fills, and keeps ownership of them.
    FailIfWEErr(WEStreamRange(SInt32(start), SInt32(end), 'TEXT', 0, text, engine));
    FailIfWEErr(WEStreamRange(SInt32(start), SInt32(end), 'styl', 0, styles, engine));
}

void CWASTEText::CopyRangeWithStyleSoup(long start, long end, Handle text, Handle styles, Handle soup)
{
    CopyRangeWithStyle(start, end, text, styles);
    FailIfWEErr(WEStreamRange(SInt32(start), SInt32(end), 'SOUP', 0, soup, engine));
}

Handle CWASTEText::GetTextStyles()
{
    Handle h = EmptyHandleOrFail();
    FailIfWEErr(WEStreamRange(0, kWholeText, 'WEst', 0, h, engine));
    // The caller owns the handle and disposes of it.
    return h;
}

Handle CWASTEText::GetTheStyleScrap()
{
    long start = 0, end = 0;
    GetSelection(&start, &end);
    Handle h = EmptyHandleOrFail();
    FailIfWEErr(WEStreamRange(SInt32(start), SInt32(end), 'WEst', 0, h, engine));
    return h;
}

Handle CWASTEText::GetTheSoup()
{
    long start = 0, end = 0;
    GetSelection(&start, &end);
    Handle h = EmptyHandleOrFail();
    FailIfWEErr(WEStreamRange(SInt32(start), SInt32(end), 'SOUP', 0, h, engine));
    return h;
}

void CWASTEText::Clear()
{
    PrepareToChange();
    {
        // Redrawing is held back during the deletion and made up for by the single Refresh at the
        // end.
        FeatureScope quiet(engine, weFInhibitRedraw, true);
        FeatureScope writable(engine, weFReadOnly, false);
        WESetSelection(0, kWholeText, engine);
        // Deleting nothing would be reported as an error and raised, so an empty text skips the
        // call.
        if (GetLength() > 0)
            FailIfWEErr(WEDelete(engine));
    }
    AdjustBounds();
    ScrollToSelection();
    Refresh();
}

void CWASTEText::SetSelection(long selStart, long selEnd, Boolean redraw)
{
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    // Engine offsets are 32 bits wide while long may be wider, so larger values are cut to the
    // highest offset. The engine then pins them to the text, which lets callers pass 0x7FFFFFFF
    // for the end.
    WESetSelection(SInt32(std::min<long>(selStart, 0x7FFFFFFF)), SInt32(std::min<long>(selEnd, 0x7FFFFFFF)), engine);
}

void CWASTEText::GetSelection(long* selStart, long* selEnd)
{
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, engine);
    if (selStart)
        *selStart = start;
    if (selEnd)
        *selEnd = end;
}

void CWASTEText::StopInlineSession()
{
    WEStopInlineSession(engine);
}

void CWASTEText::TempSelectAll()
{
    // Outline highlighting goes off before the pane is deactivated, or the inactive selection
    // would be drawn as an outline. Deactivate is virtual: in a notes window it also disables the
    // menu bar, until RestoreSelection activates the pane again.
    gSaved.outlineHilite = SetOutlineHighliting(false);
    gSaved.wasActive = IsActive();
    gSaved.wasGopher = gGopher == this;
    if (gSaved.wasActive)
        Deactivate();
    GetSelection(&gSaved.selStart, &gSaved.selEnd);
    SetSelection(0, kWholeText, false);
}

void CWASTEText::RestoreSelection()
{
    // Activation and focus come back before the selection is set, and only if the pane had them,
    // so a pane that was inactive stays so.
    if (gSaved.wasActive)
        Activate();
    if (gSaved.wasGopher)
        BecomeGopher(true);
    SetOutlineHighliting(gSaved.outlineHilite);
    SetSelection(gSaved.selStart, gSaved.selEnd, false);
}

// ---- Styles -------------------------------------------------------------------------------------------------------

void CWASTEText::Specify(Boolean isEditable, Boolean isSelectable, Boolean isStyleable)
{
    selectable = isSelectable;
    // The base class's Specify may change whether the pane takes clicks, so the present setting is
    // kept and put back.
    const Boolean clicks = GetWantsClicks();
    CAbstractText::Specify(isEditable, isSelectable, isStyleable);
    SetWantsClicks(clicks);
    // The engine's flags are the opposite of the arguments: not editable means read-only, not
    // styleable means a single style.
    WEFeatureFlag(weFReadOnly, isEditable ? weBitClear : weBitSet, engine);
    WEFeatureFlag(weFMonoStyled, isStyleable ? weBitClear : weBitSet, engine);
}

void CWASTEText::SetStyle(short mode, const TextStyle* style, Boolean redraw)
{
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    FeatureScope writable(engine, weFReadOnly, false);
    // One call sets one attribute. The mode chooses the engine's selector and which field of the
    // style is read; the other fields are ignored.
    WESelector selector = 0;
    const void* value = nullptr;
    ByteCount size = 0;
    static const Boolean on = true;
    Fixed points = 0;
    switch (mode) {
    case doFont:
        selector = 'font';
        value = &style->tsFont;
        size = 2;
        break;
    case doFace: {
        static const WESelector faces[] = { 'bold', 'ital', 'undl', 'outl', 'shad', 'cond', 'pexp' };
        const UInt8 face = UInt8(style->tsFace);
        if (face == 0)
            selector = 'plan';
        // The face must be 0 or a single bit: 4 is bit 2 and gives 'undl'. A combination such as 3
        // finds no selector and ends in the failure below.
        for (int bit = 0; bit < 7; ++bit)
            if (face == (1 << bit))
                selector = faces[bit];
        value = &on;
        size = 1;
        break;
    }
    case doSize:
        // The engine takes point sizes as 16.16 fixed numbers: 12 becomes 786432.
        points = Fixed(style->tsSize) << 16;
        selector = 'ptsz';
        value = &points;
        size = 4;
        break;
    case doColor:
        selector = 'colr';
        value = &style->tsColor;
        size = sizeof(RGBColor);
        break;
    default:
        break;
    }
    // The error stands unless the engine call replaces it, so an unknown mode or face fails
    // without touching the text or marking it changed.
    OSErr err = weUndefinedSelectorErr;
    if (selector) {
        MarkChanged();
        long start = 0, end = 0;
        GetSelection(&start, &end);
        AllocationsMayFail failable;
        err = WESetOneAttribute(SInt32(start), SInt32(end), selector, value, size, engine);
    }
    if (err == noErr)
        ApplyWholeLines();
    // The bounds are adjusted before the error is raised, so the scroll bars match the text in
    // either case.
    AdjustBounds();
    FailIfWEErr(err);
}

void CWASTEText::SetFontNumber(short font)
{
    TextStyle style {};
    style.tsFont = font;
    SetStyle(doFont, &style, true);
}

void CWASTEText::SetFontStyle(short face)
{
    TextStyle style {};
    style.tsFace = Style(face);
    SetStyle(doFace, &style, true);
}

void CWASTEText::SetFontSize(short size)
{
    TextStyle style {};
    style.tsSize = size;
    SetStyle(doSize, &style, true);
}

void CWASTEText::SetFontColor(const RGBColor& color)
{
    TextStyle style {};
    style.tsColor = color;
    SetStyle(doColor, &style, true);
}

namespace {

template <typename Action> void OverAll(CWASTEText& pane, Action action)
{
    // The guard brings back selection, focus and highlighting even when the action fails. The
    // state is held in the single gSaved, so the action must not call TempSelectAll itself.
    pane.TempSelectAll();
    ScopeGuard restore([&pane] { pane.RestoreSelection(); });
    action();
}

} // namespace

void CWASTEText::SetFontNumberAll(short font)
{
    OverAll(*this, [&] { SetFontNumber(font); });
}

void CWASTEText::SetFontNameAll(ConstStr255Param name)
{
    OverAll(*this, [&] { SetFontName(name); });
}

void CWASTEText::SetFontStyleAll(short face)
{
    OverAll(*this, [&] { SetFontStyle(face); });
}

void CWASTEText::SetFontSizeAll(short size)
{
    OverAll(*this, [&] { SetFontSize(size); });
}

void CWASTEText::SetFontColorAll(const RGBColor& color)
{
    OverAll(*this, [&] { SetFontColor(color); });
}

void CWASTEText::GetTextStyle(short*, TextStyle* style)
{
    // The style at the start of the selection stands for the whole of it. The first argument is
    // not used, and callers may pass null.
    long start = 0;
    GetSelection(&start, nullptr);
    FailIfWEErr(WEGetOneAttribute(SInt32(start), 'stet', style, sizeof(TextStyle), engine));
}

void CWASTEText::GetCharStyle(long offset, TextStyle* style)
{
    FailIfWEErr(WEGetOneAttribute(SInt32(offset), 'styl', style, sizeof(TextStyle), engine));
}

void CWASTEText::SetAlignCmd(long cmd)
{
    // The command is kept because PutDataTo writes it with the text. Commands other than 40 to 43
    // set the default alignment.
    alignCmd = cmd;
    switch (cmd) {
    case 40:
        SetAlignment('rght');
        break;
    case 41:
        SetAlignment('left');
        break;
    case 42:
        SetAlignment('cent');
        break;
    case 43:
        SetAlignment('full');
        break;
    default:
        SetAlignment('deft');
        break;
    }
}

void CWASTEText::SetAlignment(FourCharCode tag)
{
    PrepareToChange();
    long start = 0, end = 0;
    GetSelection(&start, &end);
    FailIfWEErr(WESetOneAttribute(SInt32(start), SInt32(end), 'pjst', &tag, 4, engine));
    Refresh();
}

FourCharCode CWASTEText::GetAlignment()
{
    long end = 0;
    GetSelection(nullptr, &end);
    FourCharCode tag = 'deft';
    FailIfWEErr(WEGetOneAttribute(SInt32(end), 'pjst', &tag, 4, engine));
    return tag;
}

void CWASTEText::SetSpacingCmd(long)
{
    spacingCmd = kSpacingCmd;
    ApplyWholeLines();
    CalcAperture();
    AdjustBounds();
}

void CWASTEText::SetTheStyleScrap(long start, long end, Handle styles, Boolean redraw)
{
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    long oldStart = 0, oldEnd = 0;
    GetSelection(&oldStart, &oldEnd);
    // The engine applies a style scrap to its selection, so the range is selected for the call and
    // the old selection put back. The error is raised only after that and after the lines are
    // recalculated.
    WESetSelection(SInt32(start), SInt32(end), engine);
    const OSErr err = WEUseStyleScrap(styles, engine);
    WESetSelection(SInt32(oldStart), SInt32(oldEnd), engine);
    WECalText(engine);
    FailIfWEErr(err);
}

// ---- Layout and coordinates ---------------------------------------------------------------------------------------

long CWASTEText::GetNumLines()
{
    // An empty text has no lines here. Otherwise a final return adds one: if the engine counts 2
    // lines and the text ends with a return, the answer is 3.
    if (GetLength() == 0)
        return 0;
    return WECountLines(engine) + (EndsWithReturn() ? 1 : 0);
}

long CWASTEText::FindLine(long offset)
{
    // Line numbers from here start at 0, while GetHeight counts from 1; ScrollToRange adds 1 when
    // it passes one on.
    const long line = WEOffsetToLine(SInt32(offset), engine);
    return (offset >= GetLength() && EndsWithReturn()) ? line + 1 : line;
}

long CWASTEText::GetHeight(long startLine, long endLine)
{
    const SInt32 engineLines = WECountLines(engine);
    // Lines startLine to endLine, counted from 1 and inclusive, become a range from 0 with an
    // exclusive end: 2 to 4 is asked for as 1, 4. Values outside the text are cut to it.
    long pixels
        = WEGetHeight(SInt32(std::max<long>(startLine, 1) - 1), SInt32(std::min<long>(endLine, engineLines)), engine);
    // The empty line after a final return has no height in the engine, so it is given that of the
    // last real line.
    if (EndsWithReturn() && endLine > engineLines)
        pixels += WEGetHeight(engineLines - 1, engineLines, engine);
    return pixels;
}

long CWASTEText::GetCharOffset(LongPt* where)
{
    Prepare(true);
    // The engine answers in port coordinates relative to its destination rectangle, so that must
    // match the current scroll position before the point is looked up.
    CalcWERects();
    Point qd;
    FrameToQD(where, &qd);
    const WELongPt point { qd.v, qd.h };
    return WEGetOffset(&point, nullptr, engine);
}

void CWASTEText::GetCharPoint(long offset, LongPt* where)
{
    Prepare(true);
    CalcWERects();
    WELongPt point {};
    SInt16 height = 0;
    WEGetPoint(SInt32(offset), 0, &point, &height, engine);
    // A Point has 16-bit coordinates. In a long text the engine's position can exceed them, and
    // the clamp keeps it from wrapping round to the wrong side.
    QDToFrame(
        Point { short(std::clamp<SInt32>(point.v, -32767, 32767)), short(std::clamp<SInt32>(point.h, -32767, 32767)) },
        where);
}

void CWASTEText::GetSteps(short* hStep, short* vStep)
{
    *hStep = 20;
    // The vertical step is the average line height, at most 30 pixels: 10 lines of 150 pixels in
    // all give 15, while a single line holding a picture 200 high gives 30.
    const long lines = GetNumLines();
    const long total = GetHeight(1, lines);
    *vStep = short(lines > 0 ? std::min<long>(total / lines, 30) : total);
    // ScrollToRange divides by this step, so it must not be 0.
    if (*vStep < 1)
        *vStep = 1;
}

void CWASTEText::CalcWERects()
{
    const LongPt origin { frame.top, frame.left };
    Point qd;
    FrameToQD(&origin, &qd);
    // The difference between the frame's corner in port and in frame coordinates; adding it turns
    // any frame coordinate into a port one.
    const long offH = qd.h - origin.h;
    const long offV = qd.v - origin.v;
    WELongRect dest;
    WEGetDestRect(&dest, engine);
    const SInt32 oldWidth = dest.right - dest.left;
    // Scrolling moves the destination rectangle up. With frame.top 0, position.v 3, a divisor of
    // 15 and offV 20, the top is 0 - 45 + 20 = -25.
    dest.top = SInt32(frame.top - position.v * VScaleDivisor() + offV);
    dest.left = SInt32(frame.left - position.h * HScaleDivisor() + offH);
    dest.right = lineWidth >= 1 ? SInt32(dest.left + lineWidth) : SInt32(frame.right + offH);
    // The margin comes off both sides, so unscrolled text in a frame 300 wide with a margin of 4
    // wraps at 292.
    dest.left += textMargin;
    dest.right -= textMargin;
    dest.bottom = dest.top + SInt32(GetHeight(1, GetNumLines()));
    WESetDestRect(&dest, engine);
    WELongRect view { SInt32(aperture.top + offV), SInt32(aperture.left + offH), SInt32(aperture.bottom + offV),
        SInt32(aperture.right + offH) };
    WESetViewRect(&view, engine);
    // Lines are broken again only when the width really changed, as this method runs before most
    // operations. During printing the width belongs to Paginate and no new breaks are made here.
    if (dest.right - dest.left != oldWidth && !printing)
        WECalText(engine);
}

void CWASTEText::AdjustBounds()
{
    const long width = lineWidth > 0 ? lineWidth : frame.right - frame.left;
    // The width is counted in horizontal scroll units, rounded up: with a divisor of 20, 300
    // pixels give 15 units and 301 give 16.
    LongRect newBounds { 0, 0, SInt32(GetHeight(1, GetNumLines())), SInt32((width - 1) / HScaleDivisor() + 1) };
    SetBounds(&newBounds);
    if (itsScrollPane) {
        itsScrollPane->AdjustScrollMax();
        itsScrollPane->Calibrate();
    }
}

void CWASTEText::ResizeFrame(const Rect* delta)
{
    CAbstractText::ResizeFrame(delta);
    CalcWERects();
    // Only a change of width can move the line breaks of text that wraps at the frame. The second
    // CalcWERects is needed because new breaks change the text height, from which the bottom of
    // the destination rectangle comes.
    if (lineWidth < 0 && (delta->left != 0 || delta->right != 0)) {
        WECalText(engine);
        CalcWERects();
    }
    AdjustBounds();
}

void CWASTEText::Scroll(long hDelta, long vDelta, Boolean)
{
    // The base class moves the position without redrawing; the engine's rectangles must follow it
    // before the pane is drawn again. The redraw argument is not used.
    CAbstractText::Scroll(hDelta, vDelta, false);
    Prepare(true);
    CalcWERects();
    Refresh();
}

void CWASTEText::SetTextMargin(short margin)
{
    textMargin = margin;
    CalcWERects();
    AdjustBounds();
}

void CWASTEText::SetLineWidth(short width)
{
    // A width of 1 or more is used as it is; anything lower makes CalcWERects follow the right
    // edge of the frame.
    lineWidth = width;
    CalcWERects();
}

void CWASTEText::ScrollToRange(long start, long end)
{
    short hStep = 1, vStep = 1;
    GetSteps(&hStep, &vStep);
    const long lineA = FindLine(start);
    const long lineB = end == start ? lineA : FindLine(end);
    const long visible = (frame.bottom - frame.top) / vStep;
    const long bottom = GetHeight(1, lineA + 1) / vStep;
    const long top = lineB == 0 ? 0 : GetHeight(1, lineB) / vStep;
    LongPt to = position;
    if (bottom >= position.v + visible)
        to.v = SInt32(bottom - visible);
    else
        to.v = SInt32(std::min<long>(top, position.v));
    if (hScroll) {
        LongPt point;
        GetCharPoint(to.v == top ? end : start, &point);
        to.h = SInt32(std::max<long>((point.h - (frame.right - frame.left)) / hStep, 0));
    }
    // A range already in view leaves the position as it was, so typing does not scroll the pane on
    // each change.
    if (!EqualLongPt(&to, &position))
        ScrollTo(&to, true);
}

Boolean CWASTEText::InhibitRecal(Boolean inhibit)
{
    // Returns the earlier setting, so a caller can put it back afterwards.
    return WEFeatureFlag(weFInhibitRecal, inhibit ? weBitSet : weBitClear, engine) != 0;
}

Boolean CWASTEText::InhibitRedraw(Boolean inhibit)
{
    return WEFeatureFlag(weFInhibitRedraw, inhibit ? weBitSet : weBitClear, engine) != 0;
}

// ---- Objects ------------------------------------------------------------------------------------------------------

void CWASTEText::InsertPicture(PicHandle picture, Boolean redraw)
{
    if (!picture)
        Failure(paramErr, 0);
    CheckInsertion(GetHandleSize(Handle(picture)), 0, true);
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    FeatureScope writable(engine, weFReadOnly, false);
    // The size of 0 by 0 leaves it to the 'new ' handler, NewPicture, to supply the size from the
    // picture's frame.
    FailIfWEErr(WEInsertObject('PICT', Handle(picture), Point { 0, 0 }, engine));
    AdjustBounds();
}

void CWASTEText::InsertSound(Handle sound, Boolean redraw)
{
    if (!sound)
        Failure(paramErr, 0);
    CheckInsertion(GetHandleSize(sound), 0, true);
    PrepareToChange();
    FeatureScope quiet(engine, weFInhibitRedraw, !redraw);
    FeatureScope writable(engine, weFReadOnly, false);
    // NewSound sets the size to 32 by 32, room for the icon that stands for the sound in the text.
    FailIfWEErr(WEInsertObject('snd ', sound, Point { 0, 0 }, engine));
    AdjustBounds();
}

// ---- Streams ------------------------------------------------------------------------------------------------------

void CWASTEText::PutDataTo(CStream& stream)
{
    // The order is spacing, alignment, text, styles, objects; GetDataFrom reads the same order
    // without any tags, so both must change together.
    stream.PutLong(SInt32(spacingCmd));
    stream.PutLong(SInt32(alignCmd));
    HandleSet handles(3);
    CopyRangeWithStyleSoup(0, kWholeText, handles[0], handles[1], handles[2]);
    HLock(handles[1]);
    // The style table is turned from the machine's byte order into the big-endian one of
    // resources. It is a copy made for this call, so the engine's own styles are untouched.
    FailIfWEErr(OSErr(CoreEndianFlipData(
        kCoreEndianResourceManagerDomain, 'styl', 0, *handles[1], ByteCount(GetHandleSize(handles[1])), true)));
    HUnlock(handles[1]);
    for (size_t i = 0; i < 3; ++i)
        stream.PutHandle(handles[i]);
}

void CWASTEText::GetDataFrom(CStream& stream)
{
    spacingCmd = stream.GetLong();
    alignCmd = stream.GetLong();
    HandleSet handles(3);
    // The set takes over the handles read from the stream and disposes of them on leaving, also
    // when a later step fails.
    for (size_t i = 0; i < 3; ++i)
        handles.Replace(i, stream.GetHandle());
    Handle text = handles[0];
    Handle styles = handles[1];
    if (styles) {
        // Count against size and offsets against the text are checked before the table is used.
        FailIfWEErr(OSErr(CoreEndianFlipData(
            kCoreEndianResourceManagerDomain, 'styl', 0, *styles, ByteCount(GetHandleSize(styles)), false)));
    }
    // The insertion takes a bare pointer and allocates memory, so the text is locked to keep it
    // from moving meanwhile.
    HLock(text ? text : styles);
    InsertWithStyleSoup(text ? *text : nullptr, text ? GetHandleSize(text) : 0, styles, handles[2], false);
}

// ---- Text files -------------------------------------------------------------------------------------------------

namespace {

constexpr ScriptCode kSystemScript = -1;

// The first resource of the type in the current file takes the data, or a copy of the data is added as ID 128.
void ReplaceFirstResource(ResType type, Handle data)
{
    const Size size = GetHandleSize(data);
    if (Handle old = Get1IndResource(type, 1)) {
        SetHandleSize(old, size);
        FailIfOSErr(MemError());
        // The handle is dereferenced only after resizing, which may have moved the block.
        std::memcpy(*old, *data, size_t(size));
        // Without this mark the resource file would not write the new contents.
        ChangedResource(old);
        FailIfOSErr(ResError());
        return;
    }
    Handle copy = data;
    // An added resource's handle belongs to the resource file, while the caller's HandleSet still
    // disposes of the original; hence the copy.
    FailIfOSErr(HandToHand(&copy));
    AddResource(copy, type, 128, reinterpret_cast<ConstStr255Param>("\0"));
    if (ResError() != noErr) {
        DisposeHandle(copy);
        Failure(ResError(), 0);
    }
}

// The file's companion opened as the current resource file for the call; created for writing when missing.
template <typename Use> void WithResourceFork(const MFileSpec& file, SInt8 permission, Use use)
{
    MFileSpec spec = file;
    FSSpec fs = spec.GetUnresolvedFSSpec(false);
    const ResFileRefNum saved = CurResFile();
    // Guards run in reverse order: the fork is closed first, then the earlier resource file
    // becomes current again. Callers elsewhere depend on which file is current.
    ScopeGuard restore([saved] { UseResFile(saved); });
    ResFileRefNum fork = FSpOpenResFile(&fs, permission);
    if (fork == kResFileNotOpened && permission != fsRdPerm) {
        FSpCreateResFile(&fs, 'xxxx', 'xxxx', kSystemScript);
        FailIfOSErr(ResError());
        fork = FSpOpenResFile(&fs, permission);
    }
    if (fork == kResFileNotOpened) {
        // When reading, a missing companion is normal: use is not called and the caller keeps its
        // null handles.
        if (permission == fsRdPerm)
            return;
        Failure(ResError() != noErr ? ResError() : OSErr(fnfErr), 0);
    }
    ScopeGuard close([fork] { CloseResFile(fork); });
    use();
    if (permission != fsRdPerm) {
        // The update is made explicitly so that a write error can be checked; the guard that
        // closes the fork does not report one.
        UpdateResFile(fork);
        FailIfOSErr(ResError());
    }
}

Handle DetachedFirst(ResType type)
{
    Handle found = Get1IndResource(type, 1);
    // An attached resource would be released when its file closes; detached, the handle belongs to
    // the caller.
    if (found)
        DetachResource(found);
    return found;
}

} // namespace

void CWASTEText::WriteToFile(const MFileSpec& file)
{
    HandleSet handles(3);
    // The three parts are gathered before the file is opened, so a failure in the engine leaves
    // the old file alone.
    CopyRangeWithStyleSoup(0, kWholeText, handles[0], handles[1], handles[2]);
    MFileSpec spec = file;
    CBetterDataFile out;
    out.SpecifySpec(spec);
    ScopeGuard abandon([&out] { out.CleanUpSafeSaveOnException(); });
    out.OpenSafe();
    HLock(handles[0]);
    out.WriteSome(*handles[0], GetHandleSize(handles[0]));
    HUnlock(handles[0]);
    out.CloseSafe();
    abandon.Dismiss();
    out.Close();
    // The styles and objects are added once the text file is closed, outside its safe save. A
    // reader that ignores them still finds plain text.
    WithResourceFork(file, fsRdWrPerm, [&] {
        ReplaceFirstResource('styl', handles[1]);
        ReplaceFirstResource('SOUP', handles[2]);
    });
}

namespace {

// The text file's data, then its companion's style table and objects (null when it has none).
void ReadTextFile(const MFileSpec& file, HandleSet& handles)
{
    MFileSpec spec = file;
    CDataFile in;
    in.SpecifySpec(spec);
    in.Open(fsRdPerm);
    handles.Replace(0, in.ReadAll());
    in.Close();
    // A file without a companion has its text alone.
    handles.Replace(1, nullptr);
    // Null rather than an empty handle, because PutRange hands every non-null part to the engine,
    // even one with no data.
    handles.Replace(2, nullptr);
    WithResourceFork(file, fsRdPerm, [&] {
        handles.Replace(1, DetachedFirst('styl'));
        handles.Replace(2, DetachedFirst('SOUP'));
    });
}

} // namespace

void CWASTEText::ReadFromFile(const MFileSpec& file)
{
    HandleSet handles(3);
    ReadTextFile(file, handles);
    Handle text = handles[0];
    HLock(text);
    // Replaces the whole text, whereas InsertFile puts the same parts in place of the selection.
    InsertWithStyleSoup(*text, GetHandleSize(text), handles[1], handles[2], true);
}

void CWASTEText::InsertFile(const MFileSpec& file)
{
    HandleSet handles(3);
    ReadTextFile(file, handles);
    long start = 0, end = 0;
    GetSelection(&start, &end);
    Handle text = handles[0];
    HLock(text);
    PutRange(start, end, *text, GetHandleSize(text), handles[1], handles[2], true, wePutIntCutAndPaste);
}

// ---- Printing -----------------------------------------------------------------------------------------------------

void CWASTEText::AboutToPrint(short* first, short* last)
{
    if (IsActive())
        WEDeactivate(engine);
    CAbstractText::AboutToPrint(first, last);
}

void CWASTEText::Paginate(CPrinter* printer, short pageWidth, short pageHeight)
{
    WELongRect dest;
    WEGetDestRect(&dest, engine);
    // The text is wrapped to the page first, since the page breaks below depend on the resulting
    // lines.
    dest.right = dest.left + pageWidth;
    WESetDestRect(&dest, engine);
    {
        AllocationsMayFail failable;
        FailIfWEErr(WECalText(engine));
    }
    printPageWidth = pageWidth;
    // From here CalcWERects keeps the line breaks and Draw does not call it, so the page layout
    // holds until DonePrinting.
    printing = true;
    if (fixedLineHeights) {
        CAbstractText::Paginate(printer, pageWidth, pageHeight);
        return;
    }
    printer->ResetPagination();
    printer->SetHorizPageBreak(1, pageWidth);
    const long lines = GetNumLines();
    // Breaks fall between lines. With pages of 100 and three lines of 40, the third would reach
    // 120, so page 1 ends at 80 and page 2 at 120.
    short row = 0;
    long pageTop = 0;
    long filled = 0;
    for (long line = 1; line <= lines; ++line) {
        const short height = Get1Height(line);
        // The second condition avoids an empty page when the line that does not fit is already the
        // first on its page.
        if (filled + height > pageTop + pageHeight && filled > pageTop) {
            printer->SetVertPageBreak(++row, filled);
            pageTop = filled;
        }
        filled += height;
        // With pages of 100 and lines of 30, 150 and 20, the breaks come at 30, 180 and 200: the
        // tall line is alone between the first two.
        if (filled > pageTop + pageHeight) {
            // A line taller than a page has the page to itself.
            printer->SetVertPageBreak(++row, filled);
            pageTop = filled;
        }
    }
    // Closes the last, partly filled page. An empty text gets no vertical break.
    if (filled > pageTop)
        printer->SetVertPageBreak(++row, filled);
}

void CWASTEText::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    if (!printing)
        CalcWERects();
    // Outline highlighting is off on paper; on screen the flag is set to the value it already has.
    FeatureScope plain(engine, weFOutlineHilite, printing ? false : WEFeatureFlag(weFOutlineHilite, weBitTest, engine));
    GrafPtr current = nullptr;
    GetPort(&current);
    GrafPtr own = nullptr;
    WEGetInfo('port', &own, engine);
    // The engine draws into its own port, so it is lent the current one, which while printing is
    // the printer's, and gets its own back after the update.
    WESetInfo('port', &current, engine);
    RgnHandle region = NewRgn();
    if (!region)
        Failure(memFullErr, 0);
    RectRgn(region, area);
    WEUpdate(region, engine);
    DisposeRgn(region);
    WESetInfo('port', &own, engine);
}

void CWASTEText::DonePrinting()
{
    CAbstractText::DonePrinting();
    // The flag must be cleared before CalcWERects, which would otherwise leave the lines broken at
    // the page's width when it restores the rectangles.
    printing = false;
    if (IsActive())
        WEActivate(engine);
    CalcWERects();
    if (lineWidth < 0)
        WECalText(engine);
}

Boolean CWASTEText::SetOutlineHighliting(Boolean on)
{
    // The earlier setting is returned; TempSelectAll keeps it so that RestoreSelection can put it
    // back.
    return WEFeatureFlag(weFOutlineHilite, on ? weBitSet : weBitClear, engine) != 0;
}

void CWASTEText::SetFeatureFlags(Boolean undo, Boolean dragAndDrop, Boolean outlineHilite, Boolean offscreen)
{
    WEFeatureFlag(weFUndo, undo ? weBitSet : weBitClear, engine);
    WEFeatureFlag(weFDragAndDrop, dragAndDrop ? weBitSet : weBitClear, engine);
    WEFeatureFlag(weFOutlineHilite, outlineHilite ? weBitSet : weBitClear, engine);
    WEFeatureFlag(weFDrawOffscreen, offscreen ? weBitSet : weBitClear, engine);
}

Boolean CWASTEText::GetFeatureFlags()
{
    WEFeatureFlag(weFUndo, weBitTest, engine);
    WEFeatureFlag(weFDragAndDrop, weBitTest, engine);
    WEFeatureFlag(weFOutlineHilite, weBitTest, engine);
    return WEFeatureFlag(weFDrawOffscreen, weBitTest, engine) != 0;
}
