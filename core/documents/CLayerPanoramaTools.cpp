// The layer panorama's tools: clicks, cursors, the tool bar's words, the zoom menu and the messages of the
// window's menus.

#include "controls/CToolBarPane.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "documents/NumberDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/FailureReporting.h"
#include "foundation/SystemChecks.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CScrollPane.h"
#include "views/CView.h"

#include <algorithm>
#include <utility>

namespace {

// This relies on the selection tools having consecutive numbers. A new tool numbered inside the
// range would be treated as one of them by both the cursor and the click code.
bool IsSelectionTool(short tool)
{
    return tool >= CLayerPanorama::kRectangleTool && tool <= CLayerPanorama::kMagicWandTool;
}

// The 'CURS' of id, else the tool's own, else the arrow.
void SetCursorById(short id, short tool)
{
    if (CursHandle cursor = GetCursor(id)) {
        SetCursor(*cursor);
        return;
    }
    if (CursHandle cursor = GetCursor(tool)) {
        SetCursor(*cursor);
        return;
    }
    InitCursor();
}

// The application's colour cursor of that id, else the 'CURS' route.
void SetColourCursor(short id, short tool)
{
    // The order must match the slots of gColourCursors, because the index found here is used
    // there. An empty slot falls through to SetCursorById.
    const short ids[kColourCursorCount] = { CLayerPanorama::kHandTool, CLayerPanorama::kZoomTool,
        CLayerPanorama::kZoomOutCursor, CLayerPanorama::kClosedHandCursor };
    for (int n = 0; n < kColourCursorCount; ++n) {
        if (ids[n] == id && gColourCursors[n]) {
            SetCCursor(gColourCursors[n]);
            return;
        }
    }
    SetCursorById(id, tool);
}

// Accepts the corners in either order, so a drag up or to the left still gives a proper rectangle.
// Corners (v 50, h 80) and (v 20, h 100) give top 20, left 80, bottom 50, right 100.
Rect RectOfCorners(Point a, Point b)
{
    return Rect { std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h) };
}

// Whether the rectangle inset by 5 pixels on each side is empty.
bool SmallRect(const Rect& r)
{
    // One narrow side is enough: a width of 10 leaves nothing after 5 is taken from each side,
    // while 11 leaves one pixel.
    return r.right - r.left <= 10 || r.bottom - r.top <= 10;
}

} // namespace

void CLayerPanorama::SetCursTool(short tool)
{
    cursTool = tool;
    // The word has the layout HandleToolBarWord reads, with the tool in the low 16 bits and the
    // flags beside it. The cast to unsigned short keeps a negative tool number from spreading into
    // the flag bits.
    BroadcastChange(kToolChosen, reinterpret_cast<void*>(kButtonHit | kStickyButton | (unsigned short)tool));
}

void CLayerPanorama::Animate()
{
    // Prepare needs the window, but listeners get the broadcast with or without one.
    if (GetMacWindow())
        Prepare(true);
    BroadcastChange(kPanoramaAnimate, nullptr);
}

void CLayerPanorama::BecomeActive()
{
    itsSelection->ShowAnts();
    itsSelection->BecomeGopher(true);
}

void CLayerPanorama::BecomeInactive()
{
    // Undoes BecomeActive in the opposite order. Activate and Deactivate mirror each other in the
    // same way around the base class calls.
    itsSelection->BecomeGopher(false);
    itsSelection->HideAnts();
}

void CLayerPanorama::Activate()
{
    CPanorama::Activate();
    BecomeActive();
}

void CLayerPanorama::Deactivate()
{
    BecomeInactive();
    CPanorama::Deactivate();
}

void CLayerPanorama::MakeDefaultLayer()
{
    CBenchMainDocument* document = CBenchMainDocument::Of(itsLayerManager);
    // Adding a layer may mark the document as changed, so the earlier state is kept and put back.
    // A default layer alone then does not count as an edit.
    Boolean changed = document ? document->GetChanged() : false;
    Str255 name;
    GetIndString(name, kPanoramaStrings, kDefaultLayerNameIndex);
    itsLayerManager->AddNewLayer(1, 0, name, true);
    if (document)
        document->SetChanged(changed);
}

// Takes the point by value, so that callers such as DragZoomRectangle can pass a temporary.
void CLayerPanorama::AutoScroll(LongPt point)
{
    CPanorama::AutoScroll(&point);
}

// ---- Cursor --------------------------------------------------------------------------------------------------

void CLayerPanorama::AdjustCursor(Point where, RgnHandle)
{
    // An animated cursor is left alone, and no mouse position is reported meanwhile.
    if (CursorAnimating())
        return;
    LongPt inFrame;
    WindToFrame(where, &inFrame);
    Point viewPoint { short(inFrame.v), short(inFrame.h) };
    Rect dest;
    GetImageDestFrame(&dest);
    if (!PtInRect(viewPoint, &dest)) {
        InitCursor();
    } else {
        // Listeners answer the query by setting handled_, so it has to be false before the
        // broadcast. If one takes over, the mouse report below is skipped as well.
        handled_ = false;
        BroadcastChange(kCursorQuery, &viewPoint);
        if (handled_)
            return;
        SetToolCursor(viewPoint);
    }
    Point imagePoint = viewPoint;
    MapPointToImage(&imagePoint, true);
    // Reports only a change of image position. When zoomed in, several view points fall on the
    // same image pixel and would otherwise repeat the message.
    if (imagePoint.h != sOldMaus.h || imagePoint.v != sOldMaus.v) {
        sOldMaus = imagePoint;
        BroadcastChange(kMouseMoved, &imagePoint);
    }
}

void CLayerPanorama::SetToolCursor(Point viewPoint)
{
    UInt16 modifiers = GetModifiers();
    if (IsSelectionTool(cursTool)) {
        if (itsSelection->PtInSelection(viewPoint)) {
            if (modifiers & cmdKey)
                SetCursorById(kHandTool, cursTool);
            else
                InitCursor();
        } else if ((modifiers & shiftKey) && (modifiers & optionKey)) {
            // The test for both keys has to come before the one for shift alone, which would catch
            // this case too. If the shifted cursor does not exist, SetCursorById falls back to the
            // tool's own.
            SetCursorById(short(cursTool + 5120), cursTool);
        } else if (modifiers & shiftKey) {
            SetCursorById(short(cursTool + 1024), cursTool);
        } else {
            SetCursorById(cursTool, cursTool);
        }
        return;
    }
    switch (cursTool) {
    case kHandTool:
        SetColourCursor(kHandTool, cursTool);
        return;
    case kZoomTool:
        // DragZoomRectangle reads the same option key when the drag ends, so the cursor and the
        // action must keep to the same rule.
        SetColourCursor((modifiers & optionKey) ? short(kZoomOutCursor) : short(kZoomTool), cursTool);
        return;
    case kStraightMeasureTool:
    case kFreeMeasureTool:
    case kPointCounterTool:
        SetCursorById(cursTool, cursTool);
        return;
    default: {
        Point imagePoint = viewPoint;
        MapPointToImage(&imagePoint, true);
        // Tools not known here are left to listeners. No time or layer goes with a cursor request;
        // DoClick fills in both for a real click.
        ToolRecord record { this, imagePoint, short(modifiers), cursTool, 0, nullptr };
        BroadcastChange(kToolCursor, &record);
        return;
    }
    }
}

// ---- Click ---------------------------------------------------------------------------------------------------

void CLayerPanorama::DoClick(Point hitPt, short modifiers, long when)
{
    // The same exchange as in AdjustCursor: a listener that sets handled_ takes the click, and no
    // tool here sees it.
    handled_ = false;
    ClickRecord click { hitPt, modifiers, when };
    BroadcastChange(kClickQuery, &click);
    if (handled_)
        return;
    if (IsSelectionTool(cursTool)) {
        // Selection tools need a layer to work on. The other tools go on without this test.
        if (itsLayerManager->CountLayers() == 0) {
            Alert(kNoLayersAlertID, nullptr);
            return;
        }
        ResetAlertStage();
        if (cursTool == kMagicWandTool)
            itsSelection->MagicWandClick(hitPt, modifiers);
        else
            itsSelection->DragNewSelection(hitPt, modifiers, cursTool);
        return;
    }
    switch (cursTool) {
    case kHandTool:
        // The window frame drags the view; without one there is nothing to drag.
        if (C3DWindowFrame* frame = GetWindowFrame()) {
            SetColourCursor(kClosedHandCursor, cursTool);
            LongPt inEnclosure { hitPt.v, hitPt.h };
            FrameToEncl(&inEnclosure);
            frame->DragScroll(Point { short(inEnclosure.v), short(inEnclosure.h) });
        }
        return;
    case kZoomTool:
        DragZoomRectangle(hitPt, modifiers);
        return;
    case kStraightMeasureTool:
        // Without a calibration the measuring tools and the point counter ignore the click.
        if (itsCalibration)
            itsCalibration->DragStraightLineMeasure(hitPt, modifiers);
        return;
    case kFreeMeasureTool:
        if (itsCalibration)
            itsCalibration->DragFreeLineMeasure(hitPt, modifiers);
        return;
    case kPointCounterTool:
        if (itsCalibration)
            itsCalibration->PointCounter(hitPt, modifiers);
        return;
    default: {
        Point imagePoint = hitPt;
        MapPointToImage(&imagePoint, true);
        ToolRecord record { this, imagePoint, modifiers, cursTool, when, GetCurrentLayer() };
        BroadcastChange(kToolClick, &record);
        return;
    }
    }
}

// Follows the mouse with a grey frame and tells listeners about each step. The result is a zoom to
// the rectangle, or to the point if the mouse hardly moved.
void CLayerPanorama::DragZoomRectangle(Point start, short modifiers)
{
    Prepare(true);
    PenState savedPen;
    GetPenState(&savedPen);
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    // In this mode, drawing the same frame a second time removes it. Each FrameRect that shows a
    // rectangle therefore needs exactly one more with the same rectangle before the view changes.
    PenMode(patXor);
    Point mouse = start;
    Rect shown = RectOfCorners(start, mouse);
    FrameRect(&shown);
    Point anchor = start;
    MapPointToImage(&anchor, true);
    ZoomDragRecord record { anchor, anchor, true };
    BroadcastChange(kZoomDrag, &record);
    while (StillDown()) {
        Point now;
        GetMouse(&now);
        // Without this, a mouse held still would make the frame flicker and repeat the messages.
        if (now.h == mouse.h && now.v == mouse.v)
            continue;
        FrameRect(&shown);
        mouse = now;
        shown = RectOfCorners(start, mouse);
        // Scrolling comes between erasing the old frame and drawing the new one. A frame still on
        // screen would move with the pixels, and the second drawing would miss it.
        AutoScroll(LongPt { mouse.v, mouse.h });
        FrameRect(&shown);
        Point imagePoint = mouse;
        MapPointToImage(&imagePoint, true);
        BroadcastChange(kMouseMoved, &imagePoint);
        record.current = imagePoint;
        BroadcastChange(kZoomDrag, &record);
    }
    // The last record keeps the final position and tells listeners that the drag is over.
    record.dragging = false;
    BroadcastChange(kZoomDrag, &record);
    // Removes the last frame, so it must run before the pen state is restored.
    FrameRect(&shown);
    SetPenState(&savedPen);
    // A plain click leaves a rectangle of no size and so zooms to the point. A drag has to be at
    // least 11 pixels in both directions to count as a rectangle.
    if (!SmallRect(shown))
        SetZoomToRect(&shown);
    else
        SetZoomToPoint(mouse, short((modifiers & optionKey) ? 0x8000 : 0x8001));
}

// ---- Messages ------------------------------------------------------------------------------------------------

void CLayerPanorama::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Only the view's own calibration speaks for it: a calibration made aside (to read a stored one, say)
    // changes nothing of the document.
    if (reason == kCalibrationChanged && (!provider || provider != itsCalibration)) {
        // The null provider is tested on its own because it would otherwise equal a null
        // itsCalibration and pass as the view's own.
        CPanorama::ProviderChanged(provider, reason, info);
        return;
    }
    // Lets through only the messages handled below and sends the rest to the base class. A new
    // message has to be added to both switches, or it never reaches the second.
    switch (reason) {
    case kCalibrationChanged:
    case kZoomInMessage:
    case kZoomOutMessage:
    case kToolMenuChoice:
    case kToolBarMenuChoice:
    case kMenuAboutToShow:
    case kToolChosen:
        if (GetMacWindow())
            Prepare(true);
        break;
    default:
        CPanorama::ProviderChanged(provider, reason, info);
        return;
    }
    switch (reason) {
    case kCalibrationChanged:
        if (itsCalibration)
            itsCalibration->ClearMeasures();
        if (CBenchMainDocument* document = CBenchMainDocument::Of(itsLayerManager))
            document->SetChanged(true);
        BroadcastChange(kCalibrationChanged, provider);
        break;
    case kZoomInMessage:
        SetZoomToCentre(long(zoom) * 2, true);
        break;
    case kZoomOutMessage:
        // Halving rounds down, so 25 becomes 12.
        SetZoomToCentre(long(zoom) >> 1, true);
        break;
    case kToolMenuChoice:
    case kToolBarMenuChoice: {
        // The pointer itself carries the choice, with the menu in the high word and the item in
        // the low word: 0x00800003 is item 3 of menu 128.
        long choice = long(reinterpret_cast<intptr_t>(info));
        short menu = MenuResourceID(provider, short(choice >> 16));
        short item = short(choice & 0xFFFF);
        if (menu == kLayersMenuID) {
            itsLayerManager->SelectLayerFromMenu(item);
        } else if (menu == kZoomMenuID) {
            HandleZoomMenu(item);
            // Only a choice from the tool bar's zoom menu also makes the zoom tool current.
            if (reason == kToolBarMenuChoice)
                SetCursTool(kZoomTool);
        } else if (menu == kClutMenuID) {
            if (C3DWindowFrame* frame = GetWindowFrame())
                frame->HandleClutMenuChoice(item);
        }
        break;
    }
    case kMenuAboutToShow: {
        auto* query = static_cast<MenuQuery*>(info);
        if (!query)
            break;
        if (!query->menu)
            quorvex_assertion_failed("menuInfo->menuRef", __FILE__, __LINE__);
        if (!query->menuID)
            quorvex_assertion_failed("menuInfo->menuID", __FILE__, __LINE__);
        if (MenuResourceID(provider, query->menuID) == kLayersMenuID) {
            SetWatchCursor();
            // The menu is filled each time it is about to show, so it follows the layers as they
            // are then.
            itsLayerManager->BuildLayersMenu(query->menu, true);
        }
        break;
    }
    default:
        // Only kToolChosen gets here, since the first switch has returned for unknown messages.
        // Its info is the word itself, not an address.
        HandleToolBarWord((unsigned long)reinterpret_cast<uintptr_t>(info));
        break;
    }
}

// Menus attached to tool bar buttons can have other IDs than the constants used here. The ID is
// compared with the menus of three buttons and translated; with another provider or no match it
// comes back unchanged.
short CLayerPanorama::MenuResourceID(CCollaborator* provider, short menuID)
{
    auto* toolBar = dynamic_cast<CToolBarPane*>(provider);
    if (!toolBar)
        return menuID;
    const std::pair<short, short> menuButtons[] = {
        { kZoomTool, kZoomMenuID }, { kClutTool, kClutMenuID }, { kLayersMenuButton, kLayersMenuID } };
    for (const auto& [tool, resourceID] : menuButtons) {
        MenuRef menu = toolBar->GetButtonMenu(tool);
        if (menu && GetMenuID(menu) == menuID)
            return resourceID;
    }
    return menuID;
}

// Most items only work out a percentage for the common call at the end. Items 4 and 5 set the zoom
// themselves and return, and numbers without a case, such as 6 and 12, do nothing.
void CLayerPanorama::HandleZoomMenu(short item)
{
    long percent;
    switch (item) {
    case 1:
        percent = 100;
        break;
    case 2:
        percent = long(zoom) * 2;
        break;
    case 3:
        percent = long(zoom) >> 1;
        break;
    case 4:
        SetZoom(FrameFitZoom(), true);
        return;
    case 5:
        ZoomToROI();
        return;
    case 7:
        percent = 25;
        break;
    case 8:
        percent = 50;
        break;
    case 9:
        percent = 200;
        break;
    case 10:
        percent = 400;
        break;
    case 11:
        percent = 800;
        break;
    case 13:
        percent = GetOtherZoomSize();
        // An answer of zero or less leaves the zoom as it is.
        if (percent <= 0)
            return;
        break;
    default:
        return;
    }
    SetZoomToCentre(percent, true);
}

short CLayerPanorama::GetOtherZoomSize()
{
    enum : short { kZoomField = 3, kZoomDecorator = 7 };
    return AskNumberInDialog(kOtherZoomDialogID, kZoomField, kZoomDecorator, zoom);
}

short CLayerPanorama::GetWandTolerance()
{
    enum : short { kToleranceField = 5, kToleranceDecorator = 8 };
    // Only the low byte is shown as the starting value, so 0x0120 appears as 32.
    return AskNumberInDialog(
        kWandToleranceDialogID, kToleranceField, kToleranceDecorator, itsSelection->GetWandTolerance() & 0xFF);
}

// Carries out the double click action of a button first, then makes the button the current tool if
// the word's flags ask for it. A single click on a tool goes straight to that last step.
void CLayerPanorama::HandleToolBarWord(unsigned long word)
{
    short button = short(word & 0xFFFF);
    bool doubleClick = gClicks == 2;
    switch (button) {
    case kSecondSelectionTool:
    case kMagicWandTool:
        if (doubleClick) {
            short tolerance = GetWandTolerance();
            // Values outside 1 to 255 are dropped and the old tolerance stays.
            if (tolerance >= 1 && tolerance <= 255)
                itsSelection->SetWandTolerance(tolerance);
        }
        break;
    case kRectangleTool:
    case kThirdSelectionTool:
    case kFourthSelectionTool:
        if (doubleClick) {
            if (GetModifiers() & optionKey)
                itsSelection->DeselectAll();
            else
                itsSelection->SelectAll();
        }
        break;
    case kZoomTool:
        if (doubleClick)
            SetZoomToCentre(100, true);
        break;
    case kClutTool:
        if (doubleClick) {
            if (CBenchMainDocument* document = CBenchMainDocument::Of(itsLayerManager))
                document->DoCommand(1028);
        }
        break;
    case kLayerAboveButton:
    case kLayerBelowButton: {
        CLayer* top = itsLayerManager->GetTopLayer();
        // With no top layer, or none further in that direction, next is null and the selection
        // stays.
        CLayer* next = !top               ? nullptr
            : button == kLayerAboveButton ? itsLayerManager->GetLayerAbove(top)
                                          : itsLayerManager->GetLayerBelow(top);
        if (next)
            itsLayerManager->SelectLayerAndRefresh(next);
        break;
    }
    default:
        break;
    }
    // Both flags are needed. SetCursTool sets both in its word, so a tool chosen by code passes
    // this test too.
    if ((word & kButtonHit) && (word & kStickyButton)) {
        // Set directly, because SetCursTool would broadcast kToolChosen again, the message being
        // handled here.
        cursTool = button;
        BroadcastChange(kToolButtonChosen, reinterpret_cast<void*>(long(button)));
    }
}
