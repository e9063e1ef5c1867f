/*
 * Runs the single progress window and the clock behind it. PutUpProgressDialog takes the events
 * mutex, builds an invisible dialog and fills sRecord; TakeDownProgressDialog undoes this and
 * gives the mutex back, so the two must be paired. In between, each ProgressUpdate shows the
 * dialog when it is due, stores the value, redraws the bar and the estimate, then serves at most
 * one event, whose handler's answer becomes the caller's go-on or stop. These calls share sDialog
 * and sRecord, and DialogOf turns a reference into the dialog or into null.
 */
#include "controls/ProgressDialog.h"

#include "foundation/CBetterString.h"
#include "foundation/CThread.h"
#include "foundation/GraphicsUtilities.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CApplication.h"
#include "views/CSwitchboard.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>

Boolean gProgressUp = false;

namespace {

// What the one progress dialog keeps about its operation.
struct ProgressRecord {
    SInt32 maximum = 1;
    SInt32 value = 0;
    RGBColor doneColour {};
    RGBColor toDoColour {};
    SInt16 lastEdge = 0; // 0 forces a full redraw
    SInt16 flags = 0;
    SInt32 delay = 0; // ticks from the start before the dialog shows
    UInt32 start = 0;
    ControlRef bar = nullptr; // the Appearance progress bar, when there is one
    SInt32 estimate = 0; // ticks still needed
    bool raisedDialogCount = false; // DialogUp was called for it
};

DialogRef sDialog = nullptr;
ProgressRecord sRecord;

// What DisplayCompletionTime last wrote; forgotten when a dialog is put up, so that each dialog shows its
// first estimate.
SInt16 sLastPhase = 0;
SInt16 sLastCount = 0;

enum : SInt32 {
    kShowBelowPercent = 81,
    kLongDelay = 723,
    kLateDelay = 20000,
    kFlashTicks = 8,
    kRunBackStep = 2,
    kDragInset = 4
};

enum : char { kEnterChar = 3, kReturnChar = 13, kEscapeChar = 27 };

const RGBColor kDefaultDone = { 0x3333, 0x6666, 0xCCCC };
const RGBColor kDefaultToDo = { 0xDDDD, 0xDDDD, 0xDDDD };

// A stale or foreign number compares unequal to sDialog, so it yields null and is never used as a
// pointer.
DialogRef DialogOf(long reference)
{
    return reference != 0 && reference == reinterpret_cast<long>(sDialog) ? sDialog : nullptr;
}

MMutex& EventsMutex()
{
    return MProcessEventsMutexLock::GetMutex();
}

// On the main thread the mutex must be free or already ours; another thread may open the dialog only while it
// already holds the mutex.
bool TakeEventLock()
{
    MMutex& mutex = EventsMutex();
    ThreadID self = CThread::GetCurrentThreadID();
    // The main thread only tries the lock, so it does not wait here. Another thread must be the
    // owner already, so Lock nests one level deeper and the Unlock in TakeDownProgressDialog
    // removes just that level.
    if (self == kApplicationThreadID)
        return mutex.TryLock();
    if (mutex.GetOwner() != self)
        return false;
    mutex.Lock();
    return true;
}

CSwitchboard* Switchboard()
{
    return gApplication ? gApplication->GetSwitchboard() : nullptr;
}

Rect ItemBox(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, item, &type, &handle, &box);
    return box;
}

Handle ItemHandle(DialogRef dialog, DialogItemIndex item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, item, &type, &handle, &box);
    return handle;
}

// The part done in per cent, without overflow.
SInt64 PercentDone(const ProgressRecord& record)
{
    return SInt64(record.value) * 100 / record.maximum;
}

// Defaults go in first, so a missing or too short table leaves both colours usable. ctSize is the
// number of entries less one, hence 1 means that entries 0 and 1 exist.
void LoadColours(ProgressRecord* record)
{
    record->doneColour = kDefaultDone;
    record->toDoColour = kDefaultToDo;
    CTabHandle colours = GetCTable(kProgressColoursID);
    if (!colours)
        return;
    if ((**colours).ctSize >= 1) {
        record->toDoColour = (**colours).ctTable[0].rgb;
        record->doneColour = (**colours).ctTable[1].rgb;
    }
    DisposeCTable(colours);
}

// Must run before MakeAppearanceBar, which reads the bar's box after any widening done here.
void ArrangeItems(DialogRef dialog, short flags)
{
    if (flags & kProgressNoButton) {
        HideDialogItem(dialog, kProgressButtonItem);
        Rect port {};
        GetPortBounds(GetDialogPort(dialog), &port);
        Rect box = ItemBox(dialog, kProgressBarItem);
        // The left margin is mirrored on the right: with port.right 300 and box.left 20 the bar
        // becomes 300 - 40 = 260 wide and ends at 280.
        SizeDialogItem(dialog, kProgressBarItem, SInt16(port.right - 2 * box.left), SInt16(box.bottom - box.top));
    }
    if (flags == kProgressStopButton) {
        ControlRef button = reinterpret_cast<ControlRef>(ItemHandle(dialog, kProgressButtonItem));
        Str255 title;
        CBetterString("Stop").GetPStr(title);
        if (button)
            SetControlTitle(button, title);
    }
    if (!(flags & kProgressNoBar)) {
        DialogItemType type = 0;
        Handle handle = nullptr;
        Rect box {};
        GetDialogItem(dialog, kProgressBarItem, &type, &handle, &box);
        SetDialogItem(dialog, kProgressBarItem, type, reinterpret_cast<Handle>(NewUserItemUPP(ProgressUserItem)), &box);
    }
}

// Null without the Appearance Manager; ProgressUserItem then paints the bar itself. The control
// counts in pixels and belongs to the dialog's window, so it goes with the dialog.
ControlRef MakeAppearanceBar(DialogRef dialog)
{
    if (!HasAppearanceManager())
        return nullptr;
    Rect box = ItemBox(dialog, kProgressBarItem);
    const unsigned char noTitle[1] = { 0 };
    return NewControl(
        GetDialogWindow(dialog), &box, noTitle, true, 0, 0, SInt16(box.right - box.left), kControlProgressBarProc, 0);
}

// Ticks still needed at the rate so far; nothing is known before the first step.
void Estimate(ProgressRecord* record, UInt32 now)
{
    if (record->value <= 0)
        return;
    float ticks = float(now - record->start) / float(record->value) * float(record->maximum - record->value);
    // At value 25 of 100 after 600 ticks, 600 / 25 * 75 gives 1800 ticks to go. The cap is half
    // the range because INT32_MAX itself rounds up to 2^31 as a float, which no longer fits
    // SInt32.
    record->estimate = SInt32(std::lround(std::clamp(ticks, 0.0f, float(INT32_MAX / 2))));
}

// Clearing lastEdge makes ProgressUserItem paint even though the bar's edge has not moved.
// BeginUpdate and EndUpdate also empty the window's update region; without them the same update
// event would come again.
void RedrawWhole(DialogRef dialog)
{
    WindowRef window = GetDialogWindow(dialog);
    if (dialog == sDialog)
        sRecord.lastEdge = 0;
    BeginUpdate(window);
    DrawDialog(dialog);
    EndUpdate(window);
}

// Without a switchboard an update event still needs its region emptied, or the Event Manager would
// report it again and again.
void DispatchElsewhere(EventRecord* event)
{
    if (CSwitchboard* switchboard = Switchboard()) {
        switchboard->DispatchEvent(event);
    } else if (event->what == updateEvt) {
        WindowRef window = reinterpret_cast<WindowRef>(event->message);
        BeginUpdate(window);
        EndUpdate(window);
    }
}

void HandleUpdate(EventRecord* event)
{
    DialogRef dialog = GetDialogFromWindow(reinterpret_cast<WindowRef>(event->message));
    if (dialog)
        RedrawWhole(dialog);
    else
        DispatchElsewhere(event);
}

// False only for a hit on the button. Clicks outside the dialog's window beep and go no further,
// so they cannot disturb the running operation.
bool ClickGoesOn(DialogRef dialog, EventRecord* event)
{
    InitCursor();
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(event->where, &window);
    if (!window || window != GetDialogWindow(dialog)) {
        SysBeep(1);
        return true;
    }
    if (part == inDrag) {
        Rect limits = toolbox::ScreenBounds();
        InsetRect(&limits, kDragInset, kDragInset);
        DragWindow(window, event->where, &limits);
        return true;
    }
    DialogRef hitDialog = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(event, &hitDialog, &item) && hitDialog == dialog)
        return item != kProgressButtonItem;
    return true;
}

void FlashButton(DialogRef dialog)
{
    ControlRef button = reinterpret_cast<ControlRef>(ItemHandle(dialog, kProgressButtonItem));
    if (!button)
        return;
    HiliteControl(button, kControlButtonPart);
    Delay(kFlashTicks, nullptr);
    HiliteControl(button, 0);
}

// Steps down by 2 until the value is negative: from 5 it goes 3, 1, -1, and the clamp in
// ProgressUserItem draws the last as empty. From 0 the body still runs once.
void RunBarBack(DialogRef dialog)
{
    do {
        sRecord.value -= kRunBackStep;
        ProgressUserItem(dialog, kProgressBarItem);
    } while (sRecord.value >= 0);
}

bool KeyGoesOn(DialogRef dialog, EventRecord* event)
{
    char key = char(event->message & charCodeMask);
    if (key != kReturnChar && key != kEscapeChar && key != kEnterChar && !IsCancelEvent(event))
        return true;
    FlashButton(dialog);
    if (sRecord.flags == kProgressRunBackOnStop)
        RunBarBack(dialog);
    return false;
}

// Something waits in the queue: fetching through the switchboard then does not sleep.
bool FetchPendingEvent(EventRecord* event)
{
    if (!EventAvail(everyEvent, event))
        return false;
    if (CSwitchboard* switchboard = Switchboard())
        return switchboard->GetAnEvent(event);
    return GetNextEvent(everyEvent, event);
}

bool ServeOneEvent(DialogRef dialog)
{
    EventRecord event {};
    if (!FetchPendingEvent(&event))
        return true;
    switch (event.what) {
    case mouseDown:
        return ClickGoesOn(dialog, &event);
    case keyDown:
        return KeyGoesOn(dialog, &event);
    case updateEvt:
        HandleUpdate(&event);
        return true;
    default:
        DispatchElsewhere(&event);
        return true;
    }
}

// Runs before TrackValue, so the percentage comes from the previous update's value. Example: a
// delay of 120 that runs out with 90 of 100 done is set to 20000; if the operation still lasts
// 20000 ticks after its start, that delay exceeds kLongDelay and the dialog shows whatever the
// percentage.
void ShowWhenDue(long reference, DialogRef dialog, UInt32 now)
{
    if (SInt64(now) - SInt64(sRecord.start) < sRecord.delay || IsWindowVisible(GetDialogWindow(dialog)))
        return;
    if (PercentDone(sRecord) < kShowBelowPercent || sRecord.delay > kLongDelay)
        ShowProgress(reference);
    else
        sRecord.delay = kLateDelay;
}

void TrackValue(DialogRef dialog, long value, UInt32 now)
{
    // With kProgressNoBar the value stays 0, so ShowWhenDue sees 0 per cent and shows the dialog
    // as soon as the delay is over.
    if (sRecord.flags & kProgressNoBar || value == sRecord.value)
        return;
    sRecord.value = SInt32(std::min<long>(value, sRecord.maximum));
    ProgressUserItem(dialog, kProgressBarItem);
    Estimate(&sRecord, now);
    DisplayCompletionTime(dialog);
}

// Never throws, as LowerDialogCount: a place that cannot be saved is not worth a failure. A dialog that never
// showed was never put at its place nor moved from it: the place kept stays.
void SaveLocation(DialogRef dialog)
{
    if (!IsWindowVisible(GetDialogWindow(dialog)))
        return;
    try {
        SaveDialogLocation(dialog, kProgressDialogID);
    } catch (...) {
    }
}

// Never throws: it runs while the dialog is being taken down, also during unwinding.
void LowerDialogCount()
{
    if (!sRecord.raisedDialogCount)
        return;
    sRecord.raisedDialogCount = false;
    try {
        if (gApplication)
            gApplication->DialogDown();
    } catch (...) {
    }
}

struct PhaseText {
    SInt16 phase;
    SInt16 count; // 0 when the phase shows no number
    CBetterString text;
};

CBetterString TimeString(short index)
{
    return CBetterString(kCompletionTimeStrings, index);
}

// "About 12" then the unit's phrase.
CBetterString AboutCount(long count, short unit)
{
    CBetterString text = TimeString(1);
    text += TimeString(2);
    text += count;
    text += TimeString(unit);
    return text;
}

// Picks the wording by the time left, in ticks of 1/60 second, from the shortest range up. 600
// ticks give phase 4 with 10 seconds; 36000 give phase 1 with 10 minutes; 450000 make 125 minutes,
// so phase 6 with 2 hours and 5 minutes. Ranges without a number return count 0.
PhaseText PhaseOf(SInt32 ticks)
{
    enum : SInt32 { kTicksPerSecond = 60, kTicksPerMinute = 3600 };
    enum : short { kMinutesLeft = 3, kSecondsLeft = 4, kHour = 8 };
    if (ticks <= 120)
        return { 5, 0, TimeString(7) };
    if (ticks <= 1200) {
        SInt16 seconds = SInt16(std::max<SInt32>(ticks / kTicksPerSecond, 2));
        return { 4, seconds, AboutCount(seconds, kSecondsLeft) };
    }
    if (ticks <= 2700)
        return { 3, 0, TimeString(5) };
    if (ticks <= 4500)
        return { 2, 0, TimeString(6) };
    if (ticks <= 212400) {
        SInt16 minutes = SInt16(std::max<SInt32>(ticks / kTicksPerMinute, 2));
        return { 1, minutes, AboutCount(minutes, kMinutesLeft) };
    }
    if (ticks <= 648000) {
        SInt16 total = SInt16(ticks / kTicksPerMinute);
        CBetterString text = AboutCount(total / 60, kHour);
        text += total < 120 ? " " : "s ";
        text += long(total % 60);
        text += TimeString(kMinutesLeft);
        return { 6, total, text };
    }
    return { 7, 0, TimeString(12) };
}

} // namespace

OSErr PutUpProgressDialog(long* reference, long maximum, ConstStr255Param title, short flags)
{
    if (!reference)
        return paramErr;
    *reference = 0;
    if (gProgressUp || !TakeEventLock())
        return noErr;
    ScopeGuard unlock([] { EventsMutex().Unlock(); });
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    ScopeGuard restorePort([&] { SetGWorld(savedPort, savedDevice); });

    DialogRef dialog = GetNewDialog(kProgressDialogID, nullptr, reinterpret_cast<WindowRef>(-1L));
    if (!dialog) {
        // GetNewDialog can fail without a Resource Manager error, and noErr would then look like
        // success.
        OSErr error = ResError();
        return error != noErr ? error : OSErr(resNotFound);
    }
    ScopeGuard dispose([dialog] { DisposeDialog(dialog); });
    sRecord = ProgressRecord {};
    sRecord.maximum = SInt32(std::clamp<long>(maximum, 1, INT32_MAX));
    sRecord.flags = flags;
    sRecord.start = TickCount();
    LoadColours(&sRecord);
    if (title)
        SetWTitle(GetDialogWindow(dialog), title);
    ArrangeItems(dialog, flags);
    sRecord.bar = MakeAppearanceBar(dialog);

    // Until here the guards undo everything on a return or throw; now the dialog and the held
    // mutex pass to TakeDownProgressDialog. Setting sDialog this late also keeps ProgressUserItem
    // from drawing with a half-filled record.
    dispose.Dismiss();
    unlock.Dismiss();
    sDialog = dialog;
    sLastPhase = 0;
    sLastCount = 0;
    gProgressUp = true;
    *reference = reinterpret_cast<long>(dialog);
    return noErr;
}

void ShowProgress(long reference)
{
    DialogRef dialog = DialogOf(reference);
    if (!dialog)
        return;
    WindowRef window = GetDialogWindow(dialog);
    RestoreDialogLocation(dialog, kProgressDialogID);
    // Showing the same dialog again does not count it twice. The flag follows DialogUp, so a throw
    // there leaves nothing to lower.
    if (!sRecord.raisedDialogCount && gApplication) {
        gApplication->DialogUp();
        sRecord.raisedDialogCount = true;
    }
    ShowWindow(window);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    RedrawWhole(dialog);
    SetPort(saved);
    InitCursor();
}

void ProgressMessage(long reference, ConstStr255Param text)
{
    DialogRef dialog = DialogOf(reference);
    if (!dialog || !text)
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    ScopeGuard restorePort([saved] { SetPort(saved); });
    SetPortDialogPort(dialog);
    BetterSetIText(dialog, kProgressMessageItem, text);
}

Boolean ProgressUpdate(long reference, long value)
{
    DialogRef dialog = DialogOf(reference);
    if (!dialog)
        return true;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    ScopeGuard restorePort([saved] { SetPort(saved); });
    SetPortWindowPort(GetDialogWindow(dialog));
    UInt32 now = TickCount();
    ShowWhenDue(reference, dialog, now);
    TrackValue(dialog, value, now);
    return ServeOneEvent(dialog);
}

void SetProgressDelay(long reference, long ticks)
{
    if (!DialogOf(reference))
        return;
    sRecord.delay = SInt32(std::clamp<long>(ticks, 0, INT32_MAX));
    sRecord.start = TickCount();
}

void TakeDownProgressDialog(long reference)
{
    DialogRef dialog = DialogOf(reference);
    if (!dialog)
        return;
    // Cleared first, so calls made from the steps below find no dialog, and a second take-down
    // does nothing and cannot unlock the mutex twice. The place is saved before DisposeDialog,
    // LowerDialogCount reads its flag before the record is reset, and the mutex goes last.
    sDialog = nullptr;
    gProgressUp = false;
    SaveLocation(dialog);
    LowerDialogCount();
    DisposeDialog(dialog);
    sRecord = ProgressRecord {};
    EventsMutex().Unlock();
}

void ProgressUserItem(DialogRef dialog, DialogItemIndex item)
{
    if (!dialog || dialog != sDialog)
        return;
    Rect frame = ItemBox(dialog, item);
    Rect r = frame;
    InsetRect(&r, 1, 1);
    SInt64 width = r.right - r.left;
    // With an item 202 wide the inset leaves 200, so value 30 of 120 fills 50 pixels. SInt64 keeps
    // the product from overflowing, and the clamp takes care of RunBarBack's negative values.
    SInt64 filled = std::clamp<SInt64>(width * sRecord.value / sRecord.maximum, 0, width);
    SInt16 x = SInt16(r.left + filled);
    // Values that land on the same pixel are not redrawn, which avoids flicker and needless work.
    if (x == sRecord.lastEdge)
        return;
    if (sRecord.bar) {
        SetControlValue(sRecord.bar, SInt16(x - r.left));
    } else {
        Rect toDo = { r.top, SInt16(std::min<SInt16>(x + 1, r.right)), r.bottom, r.right };
        Rect done = { r.top, r.left, r.bottom, x };
        if (PixPatHandle pattern = GetPixPat(kProgressPatternID)) {
            FillCRect(&toDo, pattern);
            DisposePixPat(pattern);
        } else {
            RGBForeColor(&sRecord.toDoColour);
            PaintRect(&toDo);
        }
        RGBForeColor(&sRecord.doneColour);
        PaintRect(&done);
        ForeColor(blackColor);
        FrameRect(&frame);
        Frame3DRect(&frame, false);
    }
    sRecord.lastEdge = x;
}

// Only phases 1, 4 and 6 carry a number. Going from 1800 to 1700 ticks stays in phase 3, so the
// text is not rewritten; from 600 to 500 the count drops from 10 to 8, so it is.
void DisplayCompletionTime(DialogRef dialog)
{
    if (!dialog || dialog != sDialog)
        return;
    PhaseText shown = PhaseOf(sRecord.estimate);
    bool counted = shown.phase == 1 || shown.phase == 4 || shown.phase == 6;
    if (shown.phase == sLastPhase && (!counted || shown.count == sLastCount))
        return;
    sLastPhase = shown.phase;
    sLastCount = shown.count;
    BetterSetIText(dialog, kProgressTimeItem, shown.text);
}

// The mask admits update and activate events only, so clicks and keys stay queued. Each event
// resets the count of nulls: with nullLimit 2 and room under eventLimit, the order null, event,
// null, null ends at the fourth fetch. The lock lasts until the return.
void SwallowEventsUntilNull(short nullLimit, short eventLimit)
{
    MProcessEventsMutexLock lock;
    short nulls = 0;
    short events = 0;
    for (;;) {
        EventRecord event {};
        if (WaitNextEvent(updateMask | activMask, &event, 0, nullptr)) {
            if (CSwitchboard* switchboard = Switchboard())
                switchboard->DispatchEvent(&event);
            else
                DispatchElsewhere(&event);
            nulls = 0;
            if (++events >= eventLimit || nullLimit <= 0)
                return;
        } else if (++nulls >= nullLimit) {
            return;
        }
    }
}
