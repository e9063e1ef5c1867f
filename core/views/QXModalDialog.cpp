/*
 * Runs modal dialogs and alerts one event at a time while the rest of the application stays alive.
 * QXModalDialog fetches an event, offers it to the caller's filter, and handles it here, through
 * DialogSelect or through the application's switchboard; the caller repeats it until an item is
 * hit. RunAlert builds a dialog from an 'ALRT' resource and loops over QXModalDialog; it is
 * installed as the toolbox's alert routine, so QXAlert and the StdAlert forms reach it through
 * Alert. TCLMoveableFilterProc offers the same dragging and updating as a filter procedure.
 */
#include "views/QXModalDialog.h"

#include "foundation/CBetterString.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/events/Sound.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Scrap.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CSwitchboard.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"

#include <vector>

namespace {

enum : short { kEditMenuID = 3, kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6, kSelectAllItem = 7 };
enum : UInt8 {
    kHome = 1,
    kEnd = 4,
    kBackspace = 8,
    kTab = 9,
    kReturn = 13,
    kEscape = 27,
    kFirstArrow = 28,
    kLastArrow = 31,
    kSpace = 32,
    kDelete = 127
};
constexpr short kDragMargin = 4;
constexpr short kBeepTicks = 1;
// QXAlert draws thin user items as separators only with more free memory than this.
constexpr long kLowMemory = 4096;
// 'ALRT': bounds, item list id, stages.
constexpr Size kAlertTemplateSize = 12;
enum : UInt16 { kStageBeeps = 0x3, kStageShown = 0x4, kStageCancelIsDefault = 0x8 };

Boolean MoveableFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit)
{
    return TCLMoveableFilterProc(dialog, event, itemHit);
}

// The cooperative threads get a turn while the main thread is the one running, the port kept.
void YieldToThreads()
{
    if (!CThread::IsMainThread())
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    CThread::Yield(0);
    SetPort(port);
}

void DispatchToApplication(EventRecord* event)
{
    // During start-up there may be no application or switchboard yet, and the event is then
    // dropped.
    if (gApplication && gApplication->GetSwitchboard())
        gApplication->GetSwitchboard()->DispatchEvent(event);
}

// A request to quit that was taken (or, during start-up, kept for when the application runs) ends the dialog in
// front as its cancel button would, or its default one when it has none, so that the quit can go on; one that a
// document refused leaves it up.
void EndForQuit(DialogRef dialog, DialogItemIndex* itemHit)
{
    if (!dialog || (gApplication && gApplication->IsRunning()))
        return;
    // Made-up key presses let the standard filter find the button: Escape for the cancel item,
    // then Return for the default one. The first press it handles ends the search.
    for (UInt8 key : { kEscape, kReturn }) {
        EventRecord press {};
        press.what = keyDown;
        press.message = key;
        if (StdFilterProc(dialog, &press, itemHit))
            return;
    }
}

Rect DragBounds()
{
    Rect bounds = toolbox::ScreenBounds();
    InsetRect(&bounds, kDragMargin, kDragMargin);
    return bounds;
}

WindowRef EventWindow(const EventRecord& event)
{
    return reinterpret_cast<WindowRef>(event.message);
}

void UpdateDialogWindow(DialogRef dialog)
{
    WindowRef window = GetDialogWindow(dialog);
    BeginUpdate(window);
    DrawDialog(dialog);
    // The effects, the outline and the greying are laid over the items, so they follow DrawDialog.
    Add3DDialogEffects(dialog);
    OutlineDialogItem(dialog, 1);
    UpdateGreyedItems(dialog);
    EndUpdate(window);
}

// An item that DialogSelect reports hit.
void SelectInDialog(const EventRecord& event, DialogItemIndex* itemHit)
{
    DialogRef hitDialog = nullptr;
    DialogItemIndex hit = 0;
    // itemHit is written only on a hit, so a caller's loop goes on with its old value otherwise.
    if (DialogSelect(&event, &hitDialog, &hit))
        *itemHit = hit;
}

void EditInDialog(DialogRef dialog, short item)
{
    if (!dialog)
        return;
    switch (item) {
    case kCutItem:
        DialogCut(dialog);
        // Dialog text editing cuts and copies to TextEdit's private scrap; this passes it on to
        // the system's. Pasting goes the other way, so there the system scrap is fetched first.
        TEToScrap();
        break;
    case kCopyItem:
        DialogCopy(dialog);
        TEToScrap();
        break;
    case kPasteItem:
        TEFromScrap();
        DialogPaste(dialog);
        DrawDialog(dialog);
        break;
    case kClearItem:
        DialogDelete(dialog);
        break;
    case kSelectAllItem:
        // Without a focused text item there is nothing to select.
        if (DialogItemIndex focus = GetDialogKeyboardFocusItem(dialog); focus > 0)
            SelectDialogItemText(dialog, focus, 0, teMaxLength);
        break;
    default:
        break;
    }
}

// The order of tests matters: a press in the front window's title bar drags it before DialogSelect
// can take the press, and what is neither dialog nor menu bar just beeps.
void MouseDownInModal(DialogRef front, const EventRecord& event, DialogItemIndex* itemHit)
{
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(event.where, &window);
    if (part == inDrag && window == FrontWindow()) {
        Rect bounds = DragBounds();
        DragWindow(window, event.where, &bounds);
    } else if (IsDialogEvent(&event)) {
        SelectInDialog(event, itemHit);
    } else if (part == inMenuBar) {
        // The menu must show the state of the field and the scrap as they are at this press,
        // before tracking begins.
        QXEnableEditMenu(front);
        SInt32 choice = MenuSelect(event.where);
        HiliteMenu(0);
        // The choice holds the menu in its high half and the item in the low: 0x00030004 is Copy.
        // Choices from other menus are ignored.
        if (short(choice >> 16) == kEditMenuID)
            EditInDialog(front, short(choice & 0xFFFF));
    } else {
        SysBeep(kBeepTicks);
    }
}

// Characters for a text field. Return and Escape are left out, so KeyInModal gives them to the
// standard filter, which matches them to buttons.
bool GoesToDialogSelect(UInt8 ch)
{
    return ch == kHome || ch == kEnd || ch == kBackspace || ch == kTab || (ch >= kFirstArrow && ch <= kLastArrow)
        || (ch >= kSpace && ch < kDelete) || ch >= 128;
}

void KeyInModal(DialogRef front, EventRecord& event, DialogItemIndex* itemHit)
{
    UInt8 ch = UInt8(event.message & charCodeMask);
    if (event.modifiers & cmdKey) {
        switch (ch) {
        case 'c':
        case 'C':
            EditInDialog(front, kCopyItem);
            break;
        case 'v':
        case 'V':
            EditInDialog(front, kPasteItem);
            break;
        case 'x':
        case 'X':
            EditInDialog(front, kCutItem);
            break;
        case 'a':
        case 'A':
            EditInDialog(front, kSelectAllItem);
            break;
        default:
            break;
        }
        // Every command key ends here, known or not, so none is typed into a field.
        return;
    }
    // When PassCharToField answers false the key goes no further.
    if (!front || !PassCharToField(front, ch))
        return;
    if (GoesToDialogSelect(ch)) {
        SelectInDialog(event, itemHit);
        return;
    }
    DialogItemIndex hit = 0;
    if (StdFilterProc(front, &event, &hit))
        *itemHit = hit;
}

// The first filter that handles the event, the caller's before the standard one; the item only when handled.
bool Filtered(ModalFilterUPP callerFilter, DialogRef dialog, EventRecord& event, DialogItemIndex* itemHit)
{
    DialogItemIndex hit = 0;
    // The standard filter is asked only when the caller's has declined. Both write to a local
    // item, so a filter that declines cannot change the caller's.
    bool handled = (callerFilter && callerFilter(dialog, &event, &hit)) || StdFilterProc(dialog, &event, &hit);
    if (handled)
        *itemHit = hit;
    return handled;
}

struct AlertTemplate {
    Rect bounds {};
    SInt16 itemsID = 0;
    UInt16 stages = 0;
};

bool ReadAlertTemplate(Handle resource, AlertTemplate& alert)
{
    if (!resource || !*resource || GetHandleSize(resource) < kAlertTemplateSize)
        return false;
    // The 12 bytes are four words of bounds, one of the item list id and one of stages.
    toolbox::BigEndianReader in(*resource, size_t(GetHandleSize(resource)));
    alert.bounds = in.ReadRect();
    alert.itemsID = SInt16(in.Word());
    alert.stages = in.Word();
    return in.Ok();
}

// The stage of alertID: one further than last time for the same alert, up to the fourth.
UInt16 NextStage(SInt16 alertID, UInt16 stages)
{
    static SInt16 lastAlertID = 0;
    static SInt16 lastStage = 0;
    if (alertID == lastAlertID) {
        lastStage = SInt16(std::min(lastStage + 1, 3));
    } else {
        lastAlertID = alertID;
        ResetAlertStage();
        lastStage = 0;
    }
    // Each stage has four bits, the first in the lowest. With stages 0x7654 the third showing in a
    // row shifts by 8 and gets 6: two beeps, and the alert is shown.
    return UInt16((stages >> (4 * lastStage)) & 0xF);
}

bool IsPushButton(DialogRef dialog, DialogItemIndex item)
{
    // Item 2 may not exist in an alert with a single button.
    if (CountDITL(dialog) < item)
        return false;
    DialogItemType kind = 0;
    Handle handle = nullptr;
    GetDialogItem(dialog, item, &kind, &handle, nullptr);
    // The disable bit is masked off, so a disabled button counts too.
    return (kind & ~itemDisable) == ctrlItem + btnCtrl;
}

// Thin user items become engraved separator lines; answers the items given a procedure.
std::vector<DialogItemIndex> DrawThinUserItemsAsLines(DialogRef dialog)
{
    std::vector<DialogItemIndex> lines;
    bool memoryShort = FreeMem() <= kLowMemory || (gApplication && gApplication->IsMemoryShort());
    if (memoryShort)
        return lines;
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item) {
        DialogItemType kind = 0;
        Handle handle = nullptr;
        Rect box {};
        GetDialogItem(dialog, item, &kind, &handle, &box);
        // Thin means under 2 pixels in either direction; other user items keep their own
        // procedure.
        if ((kind & ~itemDisable) != userItem || (box.right - box.left >= 2 && box.bottom - box.top >= 2))
            continue;
        SetDialogItem(dialog, item, kind, reinterpret_cast<Handle>(NewUserItemUPP(Line3DUserItem)), &box);
        lines.push_back(item);
    }
    return lines;
}

// Answers the item hit, or 0 when the template, the items or the dialog cannot be had or the stage
// shows nothing. The guards undo their steps in reverse order, so the line procedures go while the
// dialog still exists, and the port and resource file are restored last.
DialogItemIndex RunAlert(SInt16 alertID, ModalFilterUPP filter, SInt16 icon)
{
    MProcessEventsMutexLock lock;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SInt16 savedResFile = CurResFile();
    ScopeGuard restore([&] {
        UseResFile(savedResFile);
        SetPort(savedPort);
    });

    AlertTemplate alert;
    Handle resource = GetResource('ALRT', alertID);
    if (!ReadAlertTemplate(resource, alert))
        return 0;
    // The item list is then searched for from the file that held the alert, so an equal id in a
    // file opened later does not take its place.
    UseResFile(HomeResFile(resource));
    UInt16 stage = NextStage(alertID, alert.stages);
    for (UInt16 beep = 0; beep < (stage & kStageBeeps); ++beep)
        SysBeep(kBeepTicks);
    if (!(stage & kStageShown))
        return 0;
    Handle items = GetResource('DITL', alert.itemsID);
    if (!items)
        return 0;
    // Detached, the list is the dialog's to change, and the next alert reads the resource afresh.
    DetachResource(items);
    ScopeGuard disposeItems([items] { DisposeHandle(items); });

    Rect bounds = alert.bounds;
    CalcAlertRect(&bounds, kAlertPositionStandard);
    const Str255 noTitle = { 0 };
    // Made invisible, in front of all windows; it is shown only when its icon, buttons and lines
    // are set.
    DialogRef dialog = NewColorDialog(nullptr, &bounds, noTitle, false, dBoxProc, WindowRef(-1), false, 0, items);
    if (!dialog)
        return 0;
    ScopeGuard disposeDialog([dialog] { DisposeDialog(dialog); });
    toolbox::SetAlertIcon(dialog, icon);

    // When the stage asks for it and item 2 is a push button, the roles swap: item 2 becomes the
    // default and item 1 answers to cancelling.
    bool cancelIsDefault = (stage & kStageCancelIsDefault) && IsPushButton(dialog, kStdCancelItemIndex);
    SetDialogDefaultItem(dialog, cancelIsDefault ? kStdCancelItemIndex : kStdOkItemIndex);
    if (cancelIsDefault)
        SetDialogCancelItem(dialog, kStdOkItemIndex);
    else if (IsPushButton(dialog, kStdCancelItemIndex))
        SetDialogCancelItem(dialog, kStdCancelItemIndex);

    std::vector<DialogItemIndex> lines = DrawThinUserItemsAsLines(dialog);
    ScopeGuard disposeLines([&] {
        for (DialogItemIndex item : lines)
            DisposeUserItem(dialog, item);
    });

    if (gApplication)
        gApplication->DialogUp();
    // Balances DialogUp on every way out, raised errors included.
    ScopeGuard dialogDown([] {
        if (gApplication)
            gApplication->DialogDown();
    });
    WindowRef window = GetDialogWindow(dialog);
    ShowWindow(window);
    SelectWindow(window);
    DrawDialog(dialog);
    Rect whole;
    GetPortBounds(GetWindowPort(window), &whole);
    // All has just been drawn, so the pending update is cancelled and the alert is not drawn
    // twice.
    ValidWindowRect(window, &whole);
    InitCursor();

    // A positive answer here is taken as the item hit, and no event is waited for.
    DialogItemIndex item = toolbox::NoteAlertDrawn(alertID, items);
    // One call handles one event and leaves the item alone when nothing was hit, hence the loop.
    while (item <= 0)
        QXModalDialog(filter, &item);
    return item;
}

struct AlertRoutineInstaller {
    AlertRoutineInstaller() { toolbox::SetAlertRoutine(RunAlert); }
    ~AlertRoutineInstaller() { toolbox::SetAlertRoutine(nullptr); }
};
// Registers RunAlert during static initialisation and withdraws it at exit, so the toolbox's Alert
// runs it in between.
const AlertRoutineInstaller gAlertRoutineInstaller;

} // namespace

ModalFilterUPP gDialogFilter = NewModalFilterUPP(MoveableFilter);

// Handles a single event and returns, hit or not. The caller must set the item to 0 first, as it
// is written only when something is hit or a filter handled the event.
void QXModalDialog(ModalFilterUPP filter, DialogItemIndex* itemHit)
{
    short phase = gApplication ? gApplication->GetPhase() : short(CApplication::kPhaseRunning);
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // gDialogFilter counts as no filter of the caller's: its dragging, updating and dispatching
    // are done below.
    ModalFilterUPP callerFilter = filter == gDialogFilter ? nullptr : filter;
    MProcessEventsMutexLock lock;

    EventRecord event {};
    WaitNextEvent(everyEvent, &event, UInt32(gSleepTime), nullptr);
    DialogRef front = GetDialogFromWindow(FrontWindow());
    if (event.what == nullEvent) {
        // Null events also go to the dialog so that the insertion point blinks in a text field.
        if (front && IsDialogEvent(&event) && !Filtered(callerFilter, front, event, itemHit))
            SelectInDialog(event, itemHit);
        if (gApplication)
            gApplication->Idle(&event);
        YieldToThreads();
        IdleQXSound();
        SetPort(savedPort);
        return;
    }
    if (event.what == kHighLevelEvent) {
        DispatchToApplication(&event);
        // The application has dealt with the quit by now, so EndForQuit can tell from its running
        // state whether it was taken.
        if (CApplication::IsQuitEvent(event))
            EndForQuit(front, itemHit);
        return;
    }
    bool dialogEvent = IsDialogEvent(&event);
    if (!dialogEvent && event.what != mouseDown) {
        // Other windows must always be redrawn when uncovered, but other events reach the
        // application only once it is running. Mouse presses are kept for MouseDownInModal, which
        // drags, opens menus or beeps.
        if (phase == CApplication::kPhaseRunning || event.what == updateEvt)
            DispatchToApplication(&event);
        return;
    }
    ScopeGuard restorePort([savedPort] { SetPort(savedPort); });
    if (dialogEvent && callerFilter && front) {
        DialogItemIndex hit = 0;
        // A handled event goes no further, and its item is taken even when it is 0.
        if (callerFilter(front, &event, &hit)) {
            *itemHit = hit;
            return;
        }
    }
    switch (event.what) {
    case mouseDown:
        MouseDownInModal(front, event, itemHit);
        break;
    case keyDown:
    case autoKey:
        KeyInModal(front, event, itemHit);
        break;
    case updateEvt:
        if (DialogRef updated = GetDialogFromWindow(EventWindow(event)))
            UpdateDialogWindow(updated);
        break;
    case activateEvt: {
        DialogRef activated = GetDialogFromWindow(EventWindow(event));
        // The caller's filter has already seen this event, so only the standard one is asked.
        if (!Filtered(nullptr, activated, event, itemHit))
            SelectInDialog(event, itemHit);
        QXEnableEditMenu(front);
        break;
    }
    default:
        SelectInDialog(event, itemHit);
        break;
    }
}

// Passes updates and activations of windows that are not dialogs to the application, drags the
// dialog by its title bar and leaves the rest to the standard filter, with the window's port made
// current first.
Boolean TCLMoveableFilterProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit)
{
    YieldToThreads();
    Boolean handled = false;
    WindowRef dialogWindow = GetDialogWindow(dialog);
    switch (event->what) {
    case updateEvt:
        if (DialogRef updated = GetDialogFromWindow(EventWindow(*event)))
            UpdateDialogWindow(updated);
        else
            DispatchToApplication(event);
        handled = true;
        break;
    case activateEvt:
        if (!GetDialogFromWindow(EventWindow(*event))) {
            DispatchToApplication(event);
            handled = true;
        } else {
            SetPortWindowPort(EventWindow(*event));
            handled = StdFilterProc(GetDialogFromWindow(EventWindow(*event)), event, itemHit);
        }
        break;
    case mouseDown: {
        WindowRef window = nullptr;
        if (FindWindow(event->where, &window) == inDrag && window == dialogWindow) {
            Rect bounds = DragBounds();
            DragWindow(window, event->where, &bounds);
            handled = true;
            break;
        }
        SetPortWindowPort(dialogWindow);
        handled = StdFilterProc(dialog, event, itemHit);
        break;
    }
    default:
        SetPortWindowPort(dialogWindow);
        handled = StdFilterProc(dialog, event, itemHit);
        break;
    }
    // -1 is turned into 0, so the caller sees no item hit.
    if (*itemHit == -1)
        *itemHit = 0;
    return handled;
}

void QXEnableEditMenu(DialogRef dialog)
{
    if (!gBartender)
        return;
    MenuRef edit = gBartender->FindMacMenu(kEditMenuID);
    if (!edit)
        return;
    // -1 stands for no focus, so without a dialog the Edit menu is disabled.
    DialogItemIndex focus = dialog ? GetDialogKeyboardFocusItem(dialog) : DialogItemIndex(-1);
    bool editing = false;
    if (focus > 0) {
        DialogItemType kind = 0;
        Handle handle = nullptr;
        GetDialogItem(dialog, focus, &kind, &handle, nullptr);
        editing = (kind & ~itemDisable) == editText;
    }
    bool wasEnabled = IsMenuItemEnabled(edit, 0);
    if (editing) {
        // The menu itself too: the application disabled every menu while the dialog is up.
        EnableMenuItem(edit, 0);
        EnableMenuItem(edit, kCutItem);
        EnableMenuItem(edit, kCopyItem);
        EnableMenuItem(edit, kClearItem);
        EnableMenuItem(edit, kSelectAllItem);
        ScrapRef scrap = nullptr;
        FailIfOSErr(GetCurrentScrap(&scrap));
        ScrapFlavorFlags flags = 0;
        // Paste is offered only while the scrap holds text.
        if (GetScrapFlavorFlags(scrap, kScrapFlavorTypeText, &flags) == noErr)
            EnableMenuItem(edit, kPasteItem);
        else
            DisableMenuItem(edit, kPasteItem);
    } else {
        DisableMenuItem(edit, 0);
    }
    // The menu bar is redrawn only when the menu as a whole changed state, which spares it flicker
    // on each activation.
    if (editing != wasEnabled)
        DrawMenuBar();
}

DialogItemIndex QXAlert(SInt16 alertID, ModalFilterUPP filter)
{
    // Through the toolbox, so that whoever answers alerts in place of a person (a headless run) answers this one.
    return Alert(alertID, filter);
}

DialogItemIndex StdAlert(ConstStr255Param message)
{
    // The message becomes the text that replaces ^0 in the alert's items.
    ParamText(message, nullptr, nullptr, nullptr);
    return QXAlert(kStdAlertID);
}

DialogItemIndex StdAlert(const CBetterString& message)
{
    Str255 text;
    message.GetPStr(text);
    return StdAlert(text);
}

DialogItemIndex StdAlert(SInt16 strListID, SInt16 index)
{
    Str255 text;
    GetIndString(text, strListID, index);
    return StdAlert(text);
}

void CalcAlertRect(Rect* bounds, AlertPosition position)
{
    // First moved to the left edge, just under the menu bar, so that the bottom includes the bar's
    // height and the free space below can be read off it.
    OffsetRect(bounds, SInt16(-bounds->left), SInt16(GetMBarHeight() - bounds->top));
    const Rect& screen = (**GetMainDevice()).gdRect;
    short dh = short((screen.right - (bounds->right - bounds->left)) >> 1);
    // On a 1024 by 768 screen with a 20-pixel menu bar, a 400 by 168 alert has its bottom at 188.
    // It moves right by 624 / 2 = 312 and down by 580 / 4 = 145 in the standard position, or 290
    // in the others.
    short dv = short((screen.bottom - bounds->bottom) / (position == kAlertPositionStandard ? 4 : 2));
    OffsetRect(bounds, dh, dv);
}

// This and the next three functions have no effect on the dialog or the rectangle.
void ZoomToDialog(DialogRef, Rect*)
{
}

void ZoomFromDialog(DialogRef, Rect*)
{
}

void ZoomFromDialogNow(DialogRef, Rect*)
{
}

void SetZoomSrcToItem(DialogRef, DialogItemIndex)
{
}
