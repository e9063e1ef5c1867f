/*
 * Turns typed calls into requests to the host, each a selector with an array of longs, and
 * supplies default answers to the host's messages. The requests meet in CallHost, which needs a
 * callback stored by SetCallback first; until then they answer paramErr. Resource IDs and load
 * requests go to the plug-in record instead, with 0 or no action when there is none. The progress
 * calls share fProgress, the host's reference, which is nonzero from a successful open until the
 * close.
 */
#include "plugin-host/CModule.h"

#include "plugin-host/CPlugIn.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CPane.h"
#include "views/CWindow.h"

#include <vector>

namespace {

enum : short { kCheckBoxItem = 5 };
enum : short {
    kSelEnableCommand = 2,
    kSelDialogUp = 3,
    kSelDialogDown = 4,
    kSelMakeWindow = 5,
    kSelRegisterWindow = 6,
    kSelOpenProgress = 7,
    kSelProgressText = 8,
    kSelProgressValue = 9,
    kSelCloseProgress = 10,
    kSelRegisterMenuItem = 14,
    kSelProgressDelay = 16,
    kSelImageDocObjects = 18,
    kSelRegisterHierMenu = 21,
    kSelRegisterMenu = 1
};

// The host takes its parameters as longs, so a pointer travels as a number; this needs a long at
// least as wide as a pointer.
long Slot(const void* pointer)
{
    return reinterpret_cast<long>(pointer);
}

} // namespace

CModule::CModule(CPlugIn* plugIn)
    : CBureaucrat(plugIn)
    , fPlugIn(plugIn)
    , fCallback(nullptr)
    , fProgress(0)
{
}

short CModule::CallHost(short selector, std::initializer_list<long> params, long* result)
{
    if (!fCallback)
        return paramErr;
    // The callback takes a writable array, which an initializer list cannot give, so the values
    // are copied. The copy lives until the callback returns. An empty list passes a count of 0.
    std::vector<long> slots(params);
    return fCallback(selector, short(slots.size()), slots.data(), result);
}

short CModule::EnableCommand(long command)
{
    return CallHost(kSelEnableCommand, { command });
}

CWindow* CModule::MakeWindow(short resID, Boolean visible)
{
    // Starts at 0, so a host that answers noErr without filling the slot also yields null.
    long window = 0;
    if (CallHost(kSelMakeWindow, { resID, visible, Slot(fPlugIn) }, &window) != noErr)
        return nullptr;
    return reinterpret_cast<CWindow*>(window);
}

short CModule::RegisterWindow(CWindow* window)
{
    return CallHost(kSelRegisterWindow, { Slot(window) });
}

short CModule::InstallMenu(short menuID, short beforeID)
{
    return CallHost(kSelRegisterMenu, { menuID, beforeID });
}

short CModule::InstallMenuItem(short menuID, short item, unsigned char* text, long command)
{
    return CallHost(kSelRegisterMenuItem, { menuID, item, Slot(text), command });
}

short CModule::InstallHierMenu(short parentID, short item, short subMenuID, long command)
{
    // The slot order differs from the argument order: the submenu comes first, then its parent and
    // the item.
    return CallHost(kSelRegisterHierMenu, { subMenuID, parentID, item, command });
}

short CModule::DialogUp()
{
    return CallHost(kSelDialogUp, {});
}

short CModule::DialogDown()
{
    return CallHost(kSelDialogDown, {});
}

short CModule::GetResBase()
{
    return fPlugIn ? fPlugIn->GetResBase() : 0;
}

short CModule::GetResDirID()
{
    return fPlugIn ? fPlugIn->GetResDirID() : 0;
}

void CModule::LoadPlugIn()
{
    if (fPlugIn)
        fPlugIn->LoadPlugIn();
}

void CModule::UnloadPlugIn()
{
    if (fPlugIn)
        fPlugIn->UnloadPlugIn();
}

void CModule::GetImageDocInfo(tImageDocInfo* info)
{
    // The host fills a local copy, which is cleared again on an error, so the caller never sees
    // words from a request that failed.
    tImageDocInfo answer = {};
    if (CallHost(kSelImageDocObjects, {}, answer.words) != noErr)
        answer = {};
    *info = answer;
}

short CModule::OpenProgressBar(short maximum, unsigned char* title, short flags, short delay)
{
    if (fProgress != 0)
        return noErr;
    long reference = 0;
    const short answer = CallHost(kSelOpenProgress, { maximum, Slot(title), flags }, &reference);
    if (answer != noErr)
        return answer;
    // Kept only after noErr. After a failed open it stays 0, so SetProgressMsg and
    // CloseProgressBar do nothing and UpdateProgress answers true, which lets the work go on
    // without a display.
    fProgress = reference;
    if (delay > 0)
        CallHost(kSelProgressDelay, { fProgress, delay });
    SetWatchCursor();
    return noErr;
}

void CModule::SetProgressMsg(unsigned char* text)
{
    if (fProgress != 0)
        CallHost(kSelProgressText, { fProgress, Slot(text) });
}

// A false answer leaves fProgress set, so the caller still has to call CloseProgressBar.
Boolean CModule::UpdateProgress(short value)
{
    if (fProgress == 0)
        return true;
    if (CallHost(kSelProgressValue, { fProgress, value }) != noErr)
        return false;
    SetWatchCursor();
    return true;
}

void CModule::CloseProgressBar()
{
    if (fProgress == 0)
        return;
    CallHost(kSelCloseProgress, { fProgress });
    fProgress = 0;
}

void CModule::AppStartingUp()
{
}

void CModule::MakeMenus()
{
}

void CModule::GetInfo(tPlugInInfo* info)
{
    // Get1Resource searches just the current resource file, so the module's file must be current
    // here. Without the descriptor, info is left untouched.
    Handle descriptor = Get1Resource('MDIR', GetResDirID());
    if (!descriptor)
        return;
    // The icon ID is in bytes 30 and 31, high byte first: 0x01 and 0x2C give 300. The UInt8 casts
    // stop a byte above 127 from being sign-extended into the other one. A shorter descriptor
    // gives 0.
    const short iconID = GetHandleSize(descriptor) >= 32
        ? short((UInt8((*descriptor)[30]) << 8) | UInt8((*descriptor)[31]))
        : short(0);
    ReleaseResource(descriptor);
    info->icon = GetCIcon(iconID);
    info->resBase = GetResBase();
    info->resBaseAgain = GetResBase();
    info->name[0] = 0;
    if (fPlugIn)
        fPlugIn->GetName().GetPStr(info->name);
}

void CModule::AddFileTypes()
{
}

Boolean CModule::DoMenuCommand(short, short)
{
    return false;
}

void CModule::Undo(CTask*)
{
}

void CModule::Update(CWindow* window, Rect* rect)
{
    if (window)
        window->UpdateDraw(rect);
}

void CModule::Close()
{
}

void CModule::DispatchClick(CWindow* window, Point where, short modifiers, long when)
{
    CView* view = window ? window->FindSubview(where) : nullptr;
    if (!view)
        return;
    EventRecord event = { mouseDown, 0, UInt32(when), where, EventModifiers(modifiers) };
    view->DispatchClick(&event);
}

void CModule::ActivateWindow(CWindow* window)
{
    // Subviews are numbered from 1, and the count is asked again each turn because Activate may
    // change it. A null window ends the loop at once.
    for (long n = 1; window && n <= window->CountSubviews(); ++n) {
        CView* view = window->GetNthSubview(n);
        if (view->IsActive() && view->IsVisible())
            view->Activate();
    }
}

void CModule::DeactivateWindow(CWindow* window)
{
    for (long n = 1; window && n <= window->CountSubviews(); ++n) {
        CView* view = window->GetNthSubview(n);
        if (view->IsVisible())
            view->Deactivate();
    }
}

void CModule::CloseWindow(CWindow* window)
{
    if (window)
        window->Hide();
}

void CModule::GetDataRect(CWindow*, Rect* rect)
{
    if (rect)
        SetRect(rect, 0, 0, 20000, 20000);
}

void CModule::AdjustCursor(CWindow* window, Point where, short)
{
    CView* view = window ? window->FindSubview(where) : nullptr;
    if (!view) {
        InitCursor();
        return;
    }
    auto* pane = dynamic_cast<CPane*>(view);
    Point local = where;
    if (pane) {
        LongPt frame;
        pane->WindToFrame(where, &frame);
        // Point holds v before h. A view that is not a CPane gets the window coordinates
        // unchanged.
        local = { short(frame.v), short(frame.h) };
    }
    // The region starts empty and is disposed of right after the call, so the view may fill it but
    // must not keep it.
    RgnHandle region = NewRgn();
    view->AdjustCursor(local, region);
    DisposeRgn(region);
}

void CModule::HandleKeyEvent(CWindow*, char, short)
{
}

void CModule::EnterPrefs(DialogRef, short, Handle)
{
}

void CModule::ExitPrefs(DialogRef, short, Handle)
{
}

void CModule::DoPrefClick(DialogRef dialog, short firstItem, short item)
{
    if (!dialog)
        return;
    DialogItemType type = 0;
    Handle control = nullptr;
    Rect box;
    // The item number is the sum of both: firstItem 10 and item 3 mean dialog item 13. If nothing
    // is found, control stays null and the click does nothing.
    GetDialogItem(dialog, DialogItemIndex(firstItem + item), &type, &control, &box);
    // The top bit of an item type marks a disabled item; masking it lets the comparison see the
    // kind alone.
    if (control && (type & 0x7F) == kCheckBoxItem) {
        auto ref = reinterpret_cast<ControlRef>(control);
        SetControlValue(ref, SInt16(GetControlValue(ref) ^ 1));
    }
}

void CModule::PrefsUpdated(Handle)
{
}

Handle CModule::InitPrefs()
{
    return nullptr;
}

void CModule::Idle()
{
}

short CModule::OpenMacFile(const MFileSpec&)
{
    return paramErr;
}

void CModule::DoCommand(long command)
{
    fCommandHandled = false;
    CBureaucrat::DoCommand(command);
}

void CModule::UpdateMenus()
{
    CBureaucrat::UpdateMenus();
}
