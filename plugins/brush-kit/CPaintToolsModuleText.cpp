// The text tool: a box dragged over the image, styled text typed into it over the image, and the text placed as
// a floating selection with its drop shadow and fill.

#include "CFillSelectorPane.h"
#include "CPaintToolsModule.h"

#include <algorithm>
#include "CPaintToolsPalette.h"
#include "CTextPickerPane.h"

#include "controls/CToolBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/LowMem.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/TextEdit.h"

#include <algorithm>
#include <memory>

namespace {

constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr OSType kTextPane = 'TXTX';
constexpr OSType kFillPane = 'FILL';
constexpr short kBoxInset = 2;
constexpr short kClickBoxWidth = 200;
constexpr short kClickBoxLines = 3;
constexpr short kDefaultLineHeight = 16;
constexpr short kTextFillFore = 1;
// With this bit set in the highlight mode, QuickDraw inverts plainly; with it clear, it swaps the
// background with the highlight colour instead.
constexpr UInt8 kPlainInversion = 0x80;
constexpr short kSelectionTool = CLayerPanorama::kRectangleTool;
constexpr char kEscapeKey = 0x1B;
constexpr char kForwardDeleteKey = 0x7F;

// The module whose text is being drawn.
CPaintToolsModule* gPtModule = nullptr;
bool gInCustomRect = false;

// The colour is set just before each run is drawn, so the open text shows in the module's current
// fore colour whatever colour its style record holds.
void CustomText(short byteCount, const void* text, Point numer, Point denom)
{
    if (gPtModule)
        RGBForeColor(&gPtModule->GetForeColour());
    StdText(byteCount, text, numer, denom);
}

// TextEdit clears behind its text and inverts the caret and the selection through this procedure.
// An erase becomes a repaint of the image, so the box stays see-through; an inversion is made a
// plain one; the other verbs draw as usual.
void CustomRect(GrafVerb verb, const Rect* r)
{
    if (gInCustomRect || !gPtModule || !r) {
        StdRect(verb, r);
        return;
    }
    // RenderUnderText draws into the same port, so a rectangle in its drawing can come back here;
    // the flag sends it to StdRect instead of starting another render.
    gInCustomRect = true;
    ScopeGuard leave([] { gInCustomRect = false; });
    if (verb == kQDGrafVerbErase) {
        gPtModule->RenderUnderText(*r);
        return;
    }
    if (verb == kQDGrafVerbInvert)
        LMSetHiliteMode(UInt8(LMGetHiliteMode() | kPlainInversion));
    StdRect(verb, r);
}

void CustomRgn(GrafVerb verb, RgnHandle rgn)
{
    if (verb != kQDGrafVerbErase || !gPtModule || !rgn) {
        StdRgn(verb, rgn);
        return;
    }
    Rect bounds;
    GetRegionBounds(rgn, &bounds);
    gPtModule->RenderUnderText(bounds);
}

// Every TextEdit call that draws runs inside one: the module's procedures on the current port, removed after.
// The record draws in the current port too: while the view redraws through its off-screen buffer that is the
// buffer, and text drawn in the window the record was made in would be covered when the buffer is copied out.
class TextDrawing {
public:
    // The current port is the one that gets the procedures, so PrepareTextPort has to come first.
    // The destructor undoes the change on that same port, even if another is current by then.
    explicit TextDrawing(CPaintToolsModule* module)
        : itsText(module->GetTextRecord())
        , itsPrevious(gPtModule)
    {
        GetPort(&itsPort);
        if (itsText) {
            itsRecordPort = (**itsText).inPort;
            (**itsText).inPort = itsPort;
        }
        gPtModule = module;
        InstallTextProcs(itsPort);
    }
    // The record's old port is written back here, so the record must not be disposed of while this
    // object lives.
    ~TextDrawing()
    {
        RemoveTextProcs(itsPort);
        gPtModule = itsPrevious;
        if (itsText)
            (**itsText).inPort = itsRecordPort;
    }
    TextDrawing(const TextDrawing&) = delete;
    TextDrawing& operator=(const TextDrawing&) = delete;

private:
    TEHandle itsText;
    GrafPtr itsPort = nullptr;
    GrafPtr itsRecordPort = nullptr;
    CPaintToolsModule* itsPrevious;
};

// The 1-bit pixels of the text drawn into box with the pane's attributes, as a region in window coordinates.
void RenderTextRegion(TEHandle text, const Rect& box, short just, CTextPickerPane* pane, RgnHandle region)
{
    const Rect bounds { 0, 0, short(box.bottom - box.top), short(box.right - box.left) };
    CGWorld bits(&bounds, 1, nullptr, 0);
    bits.Clear();
    {
        CGWLocker drawing(bits, true);
        if (pane)
            pane->SetPortTextAttribs();
        TextMode(srcOr);
        // The world's origin is the box's corner. For a box at h 100, v 50 the text begins at 102,
        // 52, moves to 2, 2 for drawing, and the finished region is moved back by 100, 50.
        Rect where = (**text).destRect;
        OffsetRect(&where, short(-box.left), short(-box.top));
        // TETextBox gets a bare pointer into a relocatable handle and can move memory, so the text
        // stays locked during the call.
        HLock((**text).hText);
        ScopeGuard unlock([&] { HUnlock((**text).hText); });
        TETextBox(*(**text).hText, (**text).teLength, &where, just);
    }
    bits.GetBitsRgn(region);
    OffsetRgn(region, box.left, box.top);
}

} // namespace

// The record starts out with the standard procedures, so only text, rectangles and regions are
// changed. Each installation needs one RemoveTextProcs on the same port, which frees the record.
void InstallTextProcs(GrafPtr port)
{
    if (!port)
        return;
    auto* procs = new CQDProcs {};
    SetStdCProcs(procs);
    procs->textProc = CustomText;
    procs->rectProc = CustomRect;
    procs->rgnProc = CustomRgn;
    SetPortGrafProcs(port, procs);
}

// The port's procedures must be a record from InstallTextProcs, since they are deleted here. The
// port goes back to standard drawing first, so it never points at freed memory.
void RemoveTextProcs(GrafPtr port)
{
    CQDProcs* procs = port ? GetPortGrafProcs(port) : nullptr;
    if (!procs)
        return;
    SetPortGrafProcs(port, nullptr);
    delete procs;
}

bool CPaintToolsModule::TextEditingActive() const
{
    return itsText && !EmptyRect(&itsTextBox);
}

// clipToImage cuts drawing off at the image's edge, for a box that reaches past it. The frame is
// intersected with the clip already set, so the clip can only shrink.
void CPaintToolsModule::PrepareTextPort(bool clipToImage)
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    panorama->Prepare(true);
    if (!clipToImage)
        return;
    Rect image;
    panorama->GetImageDestFrame(&image);
    toolbox::OwnedRegion clip, frame;
    GetClip(clip.get());
    RectRgn(frame.get(), &image);
    SectRgn(clip.get(), frame.get(), clip.get());
    SetClip(clip.get());
}

// Paints the image layers where TextEdit would have left the background colour. Nothing is drawn
// outside the record's view, and the clip and colours TextEdit was using are put back.
void CPaintToolsModule::RenderUnderText(const Rect& area)
{
    CLayerPanorama* panorama = Panorama();
    CLayerManager* layers = panorama ? panorama->GetLayerManager() : nullptr;
    if (!layers || !itsText)
        return;
    Rect under;
    if (!SectRect(&area, &(**itsText).viewRect, &under))
        return;
    toolbox::OwnedRegion saved, clip, part;
    GetClip(saved.get());
    ScopeGuard restore([&] { SetClip(saved.get()); });
    RectRgn(part.get(), &under);
    SectRgn(saved.get(), part.get(), clip.get());
    SetClip(clip.get());
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    ScopeGuard colours([&] {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    });
    // The whole frame is passed so that the layers keep their scale and position; the clip set
    // above confines the drawing to the part wanted.
    Rect dest;
    panorama->GetImageDestFrame(&dest);
    layers->RenderLayers(&dest, false);
}

// With no box open a click begins one, inside the open box it sets the caret or the selection, and
// outside it places the text and closes the box. The click that closes a box does not begin
// another.
void CPaintToolsModule::ProcessTextClick(Point imagePoint, short modifiers)
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    panorama->Prepare(true);
    Point window = imagePoint;
    panorama->MapPointFromImage(&window);
    if (!TextEditingActive()) {
        StartTextEditing(window);
        return;
    }
    // The box is kept in window coordinates, hence the mapped point. Its margin counts as outside:
    // with the left edge at 100, a click at 101 closes the box and one at 102 edits.
    Rect inside = itsTextBox;
    InsetRect(&inside, kBoxInset, kBoxInset);
    if (PtInRect(window, &inside)) {
        PrepareTextPort(true);
        TextDrawing drawing(this);
        TEClick(window, (modifiers & shiftKey) != 0, itsText);
        return;
    }
    FinishTextEditing();
}

// The height is three lines of the pane's font plus both insets. Without a pane a line is 16, so a
// click at h 100, v 50 gives 3 * 16 + 4 = 52 rows: a box from 100, 50 to 300, 102.
Rect CPaintToolsModule::ClickTextBox(Point windowPoint)
{
    short lineHeight = kDefaultLineHeight;
    if (auto* pane = FindPane<CTextPickerPane>(kTextPane)) {
        const short font = GetPortTextFont(GetQDGlobalsThePort()), size = GetPortTextSize(GetQDGlobalsThePort());
        const Style face = GetPortTextFace(GetQDGlobalsThePort());
        ScopeGuard restore([&] {
            TextFont(font);
            TextSize(size);
            TextFace(face);
        });
        pane->SetPortTextAttribs();
        FontInfo info;
        GetFontInfo(&info);
        lineHeight = short(std::max(1, info.ascent + info.descent + info.leading));
    }
    return Rect { windowPoint.v, windowPoint.h, short(windowPoint.v + kClickBoxLines * lineHeight + 2 * kBoxInset),
        short(windowPoint.h + kClickBoxWidth) };
}

void CPaintToolsModule::StartTextEditing(Point windowPoint)
{
    CLayerPanorama* panorama = Panorama();
    if (!panorama)
        return;
    PrepareTextPort(true);
    PenNormal();
    PenPat(&kGrey);
    PenMode(patXor);
    Rect box {};
    Point last = windowPoint;
    while (StillDown()) {
        PrepareTextPort(true);
        PenPat(&kGrey);
        PenMode(patXor);
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        // In XOR mode a second drawing of the same frame restores the pixels, so the old frame is
        // drawn again to remove it before the new one appears.
        if (!EmptyRect(&box))
            FrameRect(&box);
        Pt2Rect(mouse, windowPoint, &box);
        FrameRect(&box);
        if (CImageSelection* selection = panorama->GetSelection())
            selection->FeedbackMouseInfo(mouse, windowPoint);
        last = mouse;
        UInt32 ticks = 0;
        Delay(2, &ticks);
    }
    PrepareTextPort(true);
    if (!EmptyRect(&box)) {
        PenPat(&kGrey);
        PenMode(patXor);
        FrameRect(&box);
    }
    PenNormal();
    RGBForeColor(&kBlack);
    // A click without a drag opens a box of its own there, as wide as a short label and three lines high.
    if (EmptyRect(&box) && last.h == windowPoint.h && last.v == windowPoint.v)
        box = ClickTextBox(windowPoint);
    // A straight drag, say from 10, 10 to 80, 10, encloses nothing and is no click either, so no
    // box opens.
    if (EmptyRect(&box))
        return;
    itsTextBox = box;
    Rect textRect = box;
    InsetRect(&textRect, kBoxInset, kBoxInset);
    auto* pane = FindPane<CTextPickerPane>(kTextPane);
    // TEStyleNew takes its first style from the port's font, size and face, so the pane's
    // attributes are set before it and the guard restores the port at the end.
    PenState pen;
    GetPenState(&pen);
    const short font = GetPortTextFont(GetQDGlobalsThePort()), size = GetPortTextSize(GetQDGlobalsThePort());
    const Style face = GetPortTextFace(GetQDGlobalsThePort());
    ScopeGuard restore([&] {
        SetPenState(&pen);
        TextFont(font);
        TextSize(size);
        TextFace(face);
    });
    if (pane)
        pane->SetPortTextAttribs();
    // The insets use up a box of four pixels or less in either direction: 30 by 4 leaves 26 by 0,
    // and no record is made.
    itsText = EmptyRect(&textRect) ? nullptr : TEStyleNew(&textRect, &textRect);
    if (!itsText) {
        itsTextBox = Rect {};
        panorama->Refresh();
        return;
    }
    TECalText(itsText);
    TESetAlignment(pane ? pane->GetJustify() : short(teJustLeft), itsText);
    TEActivate(itsText);
    TakeKeysForText();
    panorama->Refresh();
}

// The image's selection, the gopher of an active image window, acts on the arrows, Delete and the function keys
// itself when it holds pixels, before the document hears them; the document, as gopher, tells its listeners of
// every key first, and the open box takes each one from there.
void CPaintToolsModule::TakeKeysForText()
{
    itsTypingDocument = FrontDocument();
    if (itsTypingDocument)
        itsTypingDocument->BecomeGopher(true);
}

void CPaintToolsModule::GiveKeysBack()
{
    // The document is forgotten before the tests, so one box gives the keys back once. If another
    // object has become gopher since, it keeps them.
    CBenchMainDocument* document = itsTypingDocument;
    itsTypingDocument = nullptr;
    if (!document || gGopher != document)
        return;
    CLayerPanorama* panorama = document->GetPanorama();
    // An inactive window's selection is no gopher: the document's owner takes the keys when it deactivates.
    if (panorama && panorama->IsActive() && panorama->GetSelection())
        panorama->GetSelection()->BecomeGopher(true);
}

// With no box open the key passes by; otherwise both paths end in Failure with userCanceledErr.
// Escape does not discard the text: it places it through FinishTextEditing.
void CPaintToolsModule::TextKey(char key)
{
    if (!TextEditingActive())
        return;
    if (key == kEscapeKey) {
        FinishTextEditing();
        Failure(userCanceledErr, 0);
    }
    PrepareTextPort(true);
    {
        TextDrawing drawing(this);
        if (key == kForwardDeleteKey) {
            // The key that takes away the character after the caret, as Delete takes the one before it.
            const short start = (**itsText).selStart, end = (**itsText).selEnd;
            // With the caret at 3 in a text of 5, the selection becomes 3 to 4 and that character
            // goes. At the end of the text nothing is selected and TEDelete removes nothing; an
            // existing selection is deleted as it stands.
            if (start == end && end < (**itsText).teLength)
                TESetSelect(start, end + 1, itsText);
            TEDelete(itsText);
        } else {
            TEKey(key, itsText);
        }
    }
    Failure(userCanceledErr, 0);
}

void CPaintToolsModule::UpdateTextEditing(const Rect& update)
{
    if (!TextEditingActive())
        return;
    Rect part;
    if (!SectRect(&update, &itsTextBox, &part))
        return;
    PrepareTextPort(true);
    {
        TextDrawing drawing(this);
        TEUpdate(&part, itsText);
    }
    PenPat(&kGrey);
    FrameRect(&itsTextBox);
    PenNormal();
}

void CPaintToolsModule::Idle()
{
    CAutoModule::Idle();
    if (!TextEditingActive())
        return;
    PrepareTextPort(true);
    TextDrawing drawing(this);
    TEIdle(itsText);
}

// One call changes either the alignment or the style: where the pane's alignment differs from the
// record's, only that is applied. mode tells TESetStyle which parts of the style to use.
void CPaintToolsModule::UpdateTextAttrs(short mode)
{
    auto* pane = FindPane<CTextPickerPane>(kTextPane);
    if (!TextEditingActive() || !pane)
        return;
    if ((**itsText).just == pane->GetJustify()) {
        const CTextPickerPane::Attributes a = pane->GetAttributes();
        TextStyle style {};
        style.tsFont = a.font;
        style.tsFace = Style(a.style);
        style.tsSize = a.size;
        const short start = (**itsText).selStart, end = (**itsText).selEnd;
        PrepareTextPort(true);
        TextDrawing drawing(this);
        // The whole text is restyled, not just the selection. Deactivating first keeps the
        // stretched selection from being highlighted, and TESetSelect cuts teMaxLength down to the
        // text's length.
        TEDeactivate(itsText);
        TESetSelect(0, teMaxLength, itsText);
        TESetStyle(mode, &style, false, itsText);
        TECalText(itsText);
        TESetSelect(start, end, itsText);
        TEActivate(itsText);
    } else {
        TESetAlignment(pane->GetJustify(), itsText);
    }
    if (CLayerPanorama* panorama = Panorama())
        panorama->Refresh();
}

// The record and the box are cleared before Refresh, so a redraw finds no box open. A second call
// does nothing.
void CPaintToolsModule::KillTextEditing()
{
    if (!TextEditingActive())
        return;
    TEDispose(itsText);
    itsText = nullptr;
    itsTextBox = Rect {};
    GiveKeysBack();
    if (CLayerPanorama* panorama = Panorama())
        panorama->Refresh();
}

// The text is drawn as a region in window coordinates, converted by ScreenToSelection and made the
// selection, and then shadow and letters are painted into its floating pixels. Without a selection
// object the text is dropped.
void CPaintToolsModule::FinishTextEditing()
{
    CLayerPanorama* panorama = Panorama();
    CImageSelection* selection = panorama ? panorama->GetSelection() : nullptr;
    if (!selection || !TextEditingActive()) {
        KillTextEditing();
        return;
    }
    // From here on each exit closes the box and disposes of the record, be it after success, empty
    // text or a failure.
    ScopeGuard discard([&] { KillTextEditing(); });
    PrepareTextPort(true);
    TEDeactivate(itsText);
    if ((**itsText).teLength == 0)
        return;
    auto* pane = FindPane<CTextPickerPane>(kTextPane);
    auto* fill = FindPane<CFillSelectorPane>(kFillPane);
    short dh = 0, dv = 0;
    if (pane)
        pane->GetDropShadow(&dh, &dv);
    const short just = pane ? pane->GetJustify() : short(teJustLeft);
    const short textFill = pane ? pane->GetTextFill() : kTextFillFore;

    toolbox::OwnedRegion text, shadow;
    if (!text || !shadow)
        Failure(memFullErr, 0);
    try {
        RenderTextRegion(itsText, itsTextBox, just, pane, text.get());
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    PrepareTextPort(false);
    // Placing the text is one step of undo, as every other stroke of the paint tools.
    PrepareUndo();
    const bool shadowed = dh > 0 || dv > 0;
    if (shadowed) {
        CopyRgn(text.get(), shadow.get());
        OffsetRgn(shadow.get(), dh, dv);
        // text now covers both shapes, so the floating pixels have room for the shadow. The
        // letters alone survive only in shadow, displaced by dh, dv.
        UnionRgn(text.get(), shadow.get(), text.get());
        selection->ScreenToSelection(shadow.get());
    }
    ChooseNoTool(kSelectionTool);
    selection->ScreenToSelection(text.get());
    selection->KillFloat();
    selection->SetSelection(text.get());
    selection->MakeFloatBuffer();
    CGWorld* floating = selection->GetFloatingPixels();
    if (!floating)
        Failure(memFullErr, 0);
    {
        CGWLocker drawing(floating, true);
        if (shadowed) {
            // The shadow is painted first so that the letters lie over it. As text holds the
            // union, the letters' shape is taken from the shadow moved back: an offset of 3, 2 is
            // undone by -3, -2.
            RGBForeColor(&itsLine);
            PaintRgn(shadow.get());
            OffsetRgn(shadow.get(), short(-dh), short(-dv));
            CopyRgn(shadow.get(), text.get());
        }
        RGBForeColor(&itsFore);
        if (textFill == kTextFillFore || !fill) {
            PaintRgn(text.get());
        } else {
            const short fillType = fill->GetFillType();
            // The pane's fill type is borrowed for this one fill and put back even if the fill
            // fails.
            ScopeGuard back([&] { fill->SetFillType(fillType); });
            fill->SetFillType(textFill);
            RGBForeColor(&kBlack);
            Rect bounds;
            GetRegionBounds(text.get(), &bounds);
            fill->DoFillRgn(text.get(),
                Point { short(bounds.top + (bounds.bottom - bounds.top) / 2),
                    short(bounds.left + (bounds.right - bounds.left) / 2) });
        }
        RGBForeColor(&kBlack);
    }
}

// Puts tool 0 in force and keeps the old tool in itsPreviousTool. itsTool is changed before the
// panes are set up, and the view then gets viewTool as its own tool.
void CPaintToolsModule::ChooseNoTool(short viewTool)
{
    if (itsPalette) {
        CPlugLoader own(this);
        if (CToolBarPane* bar = itsPalette->GetToolBar())
            bar->SelectToolCmd(0);
    }
    itsPreviousTool = itsTool;
    itsTool = 0;
    SetUpPaintPanes();
    if (CLayerPanorama* panorama = Panorama())
        panorama->SetCursTool(viewTool);
}
