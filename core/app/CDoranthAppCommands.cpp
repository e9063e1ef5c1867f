// The application's commands, menus, undo, idle time and modal-dialog nesting.

#include "app/AboutBox.h"
#include "app/CDoranthApp.h"
#include "app/CDoranthClipboard.h"
#include "app/CSessionLog.h"
#include "app/PreferencePanels.h"
#include "app/PreferencesDialog.h"
#include "controls/CDocker.h"
#include "controls/ProgressDialog.h"
#include "documents/CLayerManagerDirector.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CTask.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugInManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Menus.h"
#include "views/BusyCursors.h"
#include "views/CBartender.h"
#include "views/CBetterTask.h"

#include <cstring>

// The initial value lasts until ReadRequestSizeOnNew first runs. CreateDocument reads the switch
// to decide whether the size dialog comes up.
Boolean gRequestSizeOnNew = false;

namespace {

// The general preference whose descriptor is 130 keeps the ask-for-the-size switch in the low byte of the 16-bit
// value at byte 14.
enum : short { kGeneralPrefDescriptor = 130, kRequestSizeOffset = 14 };
// String list 128 holds the undo texts and the New item texts below, so both sets of indexes must
// match its order.
enum : short { kUndoStrings = 128, kUndoItem = 3, kRedoItem = 4 };
enum : short { kNewAskingItem = 9, kNewItem = 10, kNewImageAskingItem = 12, kNewImageItem = 13 };
enum : short { kDebugStrings = 150, kDebugModeOff = 18, kDebugModeOn = 19 };
enum : short { kElementStrings = 136, kElementNameItem = 50 };
// The layer commands, which the layer palette's director carries out.
enum : long { kFirstLayerCommand = 8951, kLastLayerCommand = 8997 };
// The New sub-menu the plug-ins add; while it is in the bar the New item names what it makes.
enum : short { kNewSubMenu = 134 };

// Returns the caller's own buffer, so a lookup can stand inside another call; the text lives only
// as long as that buffer.
Str255& IndString(Str255& text, short list, short index)
{
    GetIndString(text, list, index);
    return text;
}

} // namespace

// The result tells whether a preference record was stored; the switch itself goes to
// gRequestSizeOnNew. A record too short to hold the value still gives true and leaves the switch
// as it was.
Boolean ReadRequestSizeOnNew()
{
    Handle record = GetDescribedPref(kGeneralPrefDescriptor, kMachinePrefLevel);
    if (!record) {
        // Never stored: the choice made in the new-window panel, which takes it at once.
        gRequestSizeOnNew = gAskNewEnabled;
        return false;
    }
    // The value fills bytes 14 and 15, so at least 16 bytes are needed. Only the low byte counts:
    // 0x0001 turns the switch on, 0x0100 turns it off.
    if (GetHandleSize(record) >= kRequestSizeOffset + 2)
        gRequestSizeOnNew = (toolbox::LoadHost16(*record + kRequestSizeOffset) & 0xFF) != 0;
    DisposeHandle(record);
    return true;
}

void CDoranthApp::DoCommand(long command)
{
    switch (command) {
    case kNewCommand:
        // Read afresh, so that a preference changed since the last menu update counts before the
        // base class acts on New.
        ReadRequestSizeOnNew();
        CApplication::DoCommand(command);
        break;
    case kUndoCommand:
        DoUndo();
        break;
    case kRedoCommand:
        DoRedo();
        break;
    case kPasteNewDocumentCommand:
        DoPasteNewDocument();
        break;
    case kShowSessionLogCommand:
        if (gSessionLog)
            gSessionLog->Show();
        break;
    case kOpenMultipleCommand:
        if (gFileFilterManager)
            gFileFilterManager->DoOpenMultipleDialog();
        break;
    case kDebugModeCommand:
        SetDebugMode(!debugMode);
        break;
    case kAboutCommand:
        DoAboutBox();
        break;
    case kPreferencesCommand:
        DoPreferences(kPreferencesDialogID);
        break;
    default:
        if (command >= kFirstLayerCommand && command <= kLastLayerCommand) {
            if (gLayerManagerInterface)
                gLayerManagerInterface->DoCommand(command);
            // A layer command goes on to the base class too, and the break keeps it from the
            // window and plug-in handlers below.
            CApplication::DoCommand(command);
            break;
        }
        // A window command that is taken ends here. Anything left goes to the plug-ins and then to
        // the base class as well, whether or not a plug-in acted on it.
        if (DoWindowsCommand(command))
            break;
        if (itsPlugInManager)
            itsPlugInManager->DoUnhandledCommand(command);
        CApplication::DoCommand(command);
        break;
    }
}

void CDoranthApp::UpdateMenus()
{
    // The base class goes first, so that the enabling and texts below are applied on top of the
    // state it leaves.
    CApplication::UpdateMenus();
    if (!gBartender)
        return;
    UpdateNewCommandText();
    gBartender->EnableCmd(kOpenMultipleCommand);
    short width = 0;
    short height = 0;
    // The cast gives null for a missing clipboard or one of another class, and the command is then
    // not enabled here. The measured size is dropped; only success matters.
    auto* clipboard = dynamic_cast<CDoranthClipboard*>(gClipboard);
    if (clipboard && clipboard->GetClipInfo('PICT', &width, &height) == noErr)
        gBartender->EnableCmd(kPasteNewDocumentCommand);
    if (gSessionLog)
        gBartender->EnableCmd(kShowSessionLogCommand);
    // These are Carbon command IDs, so they go through the Menu Manager and not the bartender.
    // DialogUp disables the same two while a dialog is up.
    EnableMenuCommand(nullptr, kHICommandQuit);
    EnableMenuCommand(nullptr, kHICommandPreferences);
    gBartender->EnableCmd(kPreferencesCommand);
    gBartender->EnableCmd(kDebugModeCommand);
    gBartender->EnableCmd(kAboutCommand);
    UpdateDebugModeCommandText();
    UpdateWindowsCommands();
    if (gLayerManagerInterface)
        gLayerManagerInterface->UpdateMenus();
    if (itsPlugInManager)
        itsPlugInManager->UpdateMenusBlind();
}

void CDoranthApp::UpdateNewCommandText()
{
    // Without a stored record the item keeps its present text. With one, the sub-menu and the
    // switch pick the string: sub-menu present and switch on gives item 12, neither gives item 10.
    if (ReadRequestSizeOnNew()) {
        Str255 text;
        Boolean imageMenu = GetMenuHandle(kNewSubMenu) != nullptr;
        short item = imageMenu ? (gRequestSizeOnNew ? kNewImageAskingItem : kNewImageItem)
                               : (gRequestSizeOnNew ? kNewAskingItem : kNewItem);
        gBartender->SetCmdText(kNewCommand, IndString(text, kUndoStrings, item));
    }
}

void CDoranthApp::UpdateDebugModeCommandText()
{
    Str255 text;
    gBartender->SetCmdText(kDebugModeCommand, IndString(text, kDebugStrings, debugMode ? kDebugModeOn : kDebugModeOff));
}

void CDoranthApp::DoAboutBox()
{
    enum : short { kAboutBox = 256 };
    DoQuorvexAboutBox(kAboutBox);
}

// ---- Undo --------------------------------------------------------------------------------------------------

void CDoranthApp::UpdateUndo()
{
    // Only a CBetterTask can supply a name for the menu; with any other last task, or none, the
    // base class sets the text.
    auto* task = dynamic_cast<CBetterTask*>(lastTask);
    if (!task || !gBartender) {
        CApplication::UpdateUndo();
        return;
    }
    Str255 text;
    // The redo text needs both active and lastTaskUndone. When active is false the plain undo text
    // stands without a task name.
    IndString(text, kUndoStrings, active && lastTaskUndone ? kRedoItem : kUndoItem);
    if (active) {
        Str255 name;
        task->GetTaskString(name);
        // Byte 0 of a Str255 is its length and at most 255 characters follow, so the name is cut
        // to the room left: after a 5-character text, 250 fit.
        size_t length = std::min<size_t>(name[0], 255 - text[0]);
        std::memcpy(text + 1 + text[0], name + 1, length);
        text[0] = UInt8(text[0] + length);
    }
    gBartender->SetCmdText(kUndoCommand, text);
}

void CDoranthApp::DoUndo()
{
    // The qualified call matters: this class's own DoCommand would send the undo command straight
    // back here without end.
    CApplication::DoCommand(kUndoCommand);
}

void CDoranthApp::DoRedo()
{
    // Redo sends the same base-class command as undo; there is one last task, and lastTaskUndone
    // tells which way it stands.
    CApplication::DoCommand(kUndoCommand);
}

void CDoranthApp::ResetUndoStack()
{
}

void CDoranthApp::MemoryShortage(long)
{
    try {
        ResetUndoStack();
    } catch (...) {
        // Nothing to give back: the shortage is handled by the reserve.
    }
}

// ---- Idle time and events ----------------------------------------------------------------------------------

void CDoranthApp::Idle(EventRecord* event)
{
    if (!gProgressUp && phase == kPhaseRunning)
        StopCursorAnimation();
    CApplication::Idle(event);
    if (itsPlugInManager) {
        // The plug-ins work on a copy and can only shorten the wait: from 30 ticks, an answer of
        // 60 leaves 30 and an answer of 5 gives 5.
        SInt32 sleep = gSleepTime;
        itsPlugInManager->PlugInIdle(&sleep);
        gSleepTime = std::min(gSleepTime, sleep);
    }
}

Boolean CDoranthApp::ProcessPendingEvents(unsigned short mask, short limit)
{
    long handled = 0;
    for (;;) {
        // Taken anew on each pass: the lock covers the fetch and the handling of one event and is
        // released before the next.
        MProcessEventsMutexLock lock;
        EventRecord event;
        // Only what is waiting already: a caller letting events through must not sleep when there are none.
        if (!WaitNextEvent(EventMask(mask), &event, 0, nullptr))
            break;
        ProcessExternEvent(&event);
        if (++handled > limit)
            break;
    }
    return handled > 0;
}

void CDoranthApp::ReportException(short error, long message)
{
    try {
        // In the background a beep stands in for the alert, and the error code and message are not
        // shown.
        if (gInBackground) {
            SysBeep(3);
            return;
        }
        if (itsPlugInManager)
            itsPlugInManager->LoadPluginAtEndOfChain();
        ErrorAlert(error, message);
    } catch (...) {
        // Reporting a failure must not fail in turn.
    }
}

// ---- Modal dialogs -----------------------------------------------------------------------------------------

void CDoranthApp::DialogUp()
{
    // Read before the base class can change the count: 0 means that this is the first dialog.
    // Nested dialogs skip the menu work.
    Boolean outermost = CountDialogsUp() == 0;
    CApplication::DialogUp();
    if (!outermost)
        return;
    DisableMenuCommand(nullptr, kHICommandQuit);
    DisableMenuCommand(nullptr, kHICommandPreferences);
    DrawMenuBar();
}

void CDoranthApp::DialogDown()
{
    // The mirror of DialogUp: 1 before the base call means that the last dialog is closing.
    // Closing the inner one of two reads 2, so the items stay disabled.
    Boolean outermost = CountDialogsUp() == 1;
    CApplication::DialogDown();
    if (!outermost)
        return;
    DrawMenuBar();
    EnableMenuCommand(nullptr, kHICommandQuit);
    EnableMenuCommand(nullptr, kHICommandPreferences);
}

// ---- Changes the palettes follow ---------------------------------------------------------------------------

void CDoranthApp::InformPalettesOfChanges(CDocument* document, long code, void* data)
{
    // The record lives on the stack, so a receiver may use the pointer only during the broadcast.
    DocumentChange change = { document, data };
    BroadcastChange(code, &change);
}

// The docker is one of the application's directors without being a director itself, so it is suspended and
// resumed here, with the others: its docks, the floating palettes, hide while the application is in the background.
void CDoranthApp::Suspend()
{
    // Receivers hear of the suspension before anything is suspended, and Resume tells them only
    // after everything is back.
    BroadcastChange(kSuspending, nullptr);
    if (itsDocker && !gInBackground)
        itsDocker->Suspend();
    CApplication::Suspend();
}

void CDoranthApp::Resume()
{
    // Saved before the base call, which may change the flag; the docker is resumed only on a real
    // return from the background.
    const bool wasInBackground = gInBackground;
    CApplication::Resume();
    if (itsDocker && wasInBackground)
        itsDocker->Resume();
    BroadcastChange(kResuming, nullptr);
}

void CDoranthApp::GetElementName(Str255 name)
{
    GetIndString(name, kElementStrings, kElementNameItem);
    // GetIndString gives an empty string when the list or item is missing, and the base class then
    // supplies the name.
    if (name[0] == 0)
        CApplication::GetElementName(name);
}
