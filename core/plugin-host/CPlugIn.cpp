/*
 * Delivers host messages to a plug-in's entry function and turns its failures into a log line and,
 * where possible, an alert. CallPlugInQuietly checks the capabilities, loads the plug-in, calls
 * the entry and unloads again; CallPlugIn adds the reporting of exceptions. Loads and unloads are
 * counted so that calls can nest, and a failed load leaves its reason in gCfrgErr. fBusy,
 * fCommandSeen and fMenusUpdated keep a command or menu update that climbs through this director
 * from being delivered to the module twice.
 */
#include "plugin-host/CPlugIn.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LCFBundle.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/HierMenuTable.h"
#include "plugin-host/HostStrings.h"
#include "plugin-host/ModuleDescriptor.h"
#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Dialogs.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <vector>

short gCfrgErr = 0;
PlugInCallbackProc gCallbackProc = nullptr;

namespace {

enum : short { kPlugInFailureAlert = 262, kUnbalancedUnloadAlert = 283, kFallbackErrorString = 302 };
enum : long { kUserCancelled = -128 };

// The bundle object of a folder; Core Foundation keeps one per folder for the life of the process.
CFBundleRef BundleAt(const std::string& path)
{
    if (path.empty())
        return nullptr;
    CFURLRef url = toolbox::CFURLCreateWithPath(path, true);
    if (!url)
        return nullptr;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

// The plug-ins whose idle message is being delivered, innermost last.
std::vector<const CPlugIn*> gIdlingPlugIns;

bool IsIdling(const CPlugIn* plugIn)
{
    return std::find(gIdlingPlugIns.begin(), gIdlingPlugIns.end(), plugIn) != gIdlingPlugIns.end();
}

CBetterString WithName(short index, const CBetterString& name)
{
    CBetterString text(kHostLogStrings, index);
    text.Replace("%1", name);
    return text;
}

} // namespace

CPlugIn::CPlugIn(CDirectorOwner* manager, short id)
    : CDirector(nullptr)
    , fWindows(nullptr)
    , fModule(nullptr)
    , fWord24(0)
    , fSignature(0)
    , fEntry(nullptr)
    , fName(nullptr)
    , fFileVersion(0)
    , fCapabilities(0)
    , fIdleInterval(0)
    , fLastIdle(SInt32(TickCount()))
    , fPlugInID(id)
    , fResFile(kResFileNotOpened)
    , fLoadState(kNotLoaded)
    , fLoadCount(0)
    , fHalf28(0)
    , fResBase(0)
    , fIconID(0)
    , fDescriptorID(0)
    , fQuitSent(false)
    , fMenusUpdated(false)
    , fCommandSeen(false)
    , fByte19(0)
    , fAppResources(false)
    , fInternal(false)
    , fBusy(false)
{
    IDirectorOwner(manager);
}

CPlugIn::CPlugIn(OSType signature, ResFileRefNum resFile)
    : CPlugIn(nullptr, 0)
{
    fSignature = signature;
    fResFile = resFile;
    fAppResources = true;
}

CPlugIn::~CPlugIn()
{
    if (!fQuitSent) {
        // Each message has its own try block, so a failure in the first does not keep the quit
        // message from going out, and no exception leaves the destructor. The windows and the
        // resource file are released afterwards, because the module may still use them while it
        // quits.
        for (short message : { kPlugMsgAboutToClose, kPlugMsgQuit }) {
            try {
                CallPlugIn(message, nullptr);
            } catch (...) {
            }
        }
    }
    DeleteWindows();
    if (fName)
        DisposeHandle(fName);
    if (fResFile != kResFileNotOpened && !fAppResources)
        CloseResFile(fResFile);
}

void CPlugIn::DeleteWindows()
{
    while (fWindows && fWindows->GetNumItems() > 0) {
        CWindow* window = fWindows->FirstItem();
        // The window leaves the list, the application and itsWindow before it is deleted, so none
        // of them keeps a pointer to freed memory.
        fWindows->Remove(window);
        if (gApplication)
            gApplication->UnregisterWindow(window);
        if (itsWindow == window)
            itsWindow = nullptr;
        delete window;
    }
    delete fWindows;
    fWindows = nullptr;
    itsWindow = nullptr;
}

void CPlugIn::Describe(const ModuleDescriptor& descriptor, const MFileSpec& bundle, short descriptorID, UInt32 version)
{
    fCapabilities = descriptor.Capabilities();
    fFileVersion = version;
    fWord24 = descriptor.word24;
    fSignature = descriptor.signature;
    fIdleInterval = descriptor.idleInterval;
    fHalf28 = descriptor.half28;
    fResBase = descriptor.resBase;
    fIconID = descriptor.iconID;
    fBundle = bundle;
    fInternal = descriptor.internal != 0;
    // An internal module has a negative ID: 7 becomes -7. The test for a positive ID keeps a
    // second Describe from turning it back.
    if (fInternal && fPlugInID > 0)
        fPlugInID = short(-fPlugInID);
    fByte19 = descriptor.byte19;
    fDescriptorID = descriptorID;
}

void CPlugIn::SetName(Handle name)
{
    if (fName)
        DisposeHandle(fName);
    fName = name;
}

CBetterString CPlugIn::GetName() const
{
    if (!fName || GetHandleSize(fName) < 1)
        return CBetterString();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(*fName);
    // The length byte is not allowed to reach past the handle: a 5-byte handle whose length byte
    // says 9 gives 4 characters.
    long length = std::min<long>(text[0], GetHandleSize(fName) - 1);
    CBetterString name;
    name.SetFromPtr(reinterpret_cast<const char*>(text + 1), length);
    return name;
}

// The order of the tests matters, since each upper bound relies on the lower numbers having been
// dealt with. Message 6 needs the menu capability, 12 needs windows, and 19 is content with
// windows or files. Negative messages pass with the first test, and numbers that no test names
// pass at the end.
Boolean CPlugIn::WillHandleMessage(short message)
{
    if (message < 5)
        return true;
    if (message <= 8)
        return (fCapabilities & kPlugCapMenus) != 0;
    if (message <= 18)
        return (fCapabilities & kPlugCapWindows) != 0;
    if (message == 19)
        return (fCapabilities & (kPlugCapWindows | kPlugCapFiles)) != 0;
    if (message == 20 || message == 23 || message == 26)
        return (fCapabilities & kPlugCapFiles) != 0;
    if (message == 21 || message == 22)
        return (fCapabilities & kPlugCapSaveFilters) != 0;
    if (message >= 27 && message <= 32)
        return (fCapabilities & kPlugCapPrefs) != 0;
    if (message == kPlugMsgIdle)
        return (fCapabilities & kPlugCapIdle) != 0;
    if (message == 35)
        return (fCapabilities & kPlugCapMessage35) != 0;
    if (message >= 500 && message <= 507)
        return (fCapabilities & kPlugCapLiffBlocks) != 0;
    return true;
}

short CPlugIn::CallPlugInQuietly(short message, void* data)
{
    if (!WillHandleMessage(message))
        return kErrMessageRefused;
    // Idle and negative messages leave the current resource file alone; the others run with the
    // plug-in's file current.
    const bool switching = message >= 0 && message != kPlugMsgIdle;
    const ResFileRefNum saved = CurResFile();
    LoadPlugIn(Boolean(switching));
    // Runs on every way out, including an exception from the entry, so the load count stays
    // balanced and the caller gets its resource file back.
    ScopeGuard unload([&] {
        UnloadPlugIn(Boolean(switching));
        if (switching)
            UseResFile(saved);
    });
    // LoadPlugIn returns nothing, so the load state tells whether there is code to call.
    if (fLoadState != kLoaded)
        return gCfrgErr;
    if (fQuitSent)
        return kErrPlugInQuit;
    // Set before the call, so a message sent while the plug-in is quitting is refused, and the
    // destructor does not send a second quit if this one fails.
    if (message == kPlugMsgQuit)
        fQuitSent = true;
    QX_ASSERT(fEntry);
    const short answer = fEntry(message, this, fModule, gCallbackProc, data);
    // The module is gone once it has quit.
    if (message == kPlugMsgQuit)
        fModule = nullptr;
    return answer;
}

short CPlugIn::CallPlugIn(short message, void* data)
{
    try {
        return CallPlugInQuietly(message, data);
    } catch (...) {
        // Silent failures and cancellations pass through unchanged, as does a failure that was
        // logged without an alert. After an alert the silent failure replaces the original, so
        // that callers do not show it again.
        if (gLastError == kSilentFailure || gLastError == kUserCancelled || !ReportFailure())
            throw;
    }
    Failure(kSilentFailure, 0);
}

void CPlugIn::ReportFailedAnswer(short answer)
{
    // Refused, after quitting, or the code not loaded: the module was not called.
    if (answer == noErr || answer == kErrMessageRefused || answer == kErrPlugInQuit || !IsCodeLoaded())
        return;
    // ReportFailure takes the code from gLastError, so it has to be stored first.
    gLastError = answer;
    if (answer != kSilentFailure && answer != kUserCancelled && ReportFailure())
        Failure(kSilentFailure, 0);
    Failure(answer, 0);
}

bool CPlugIn::ReportFailure()
{
    const SInt32 error = gLastError;
    const CBetterString name = GetName();
    CPlugLoader chainEnd;
    CBetterString prefix = WithName(kLogPlugInFailed, name);
    LogErrorLine(gLastError, kLogFailureLevel, &prefix, nullptr, nullptr);
    // Internal plug-ins, and failures outside the running phase, are logged without an alert;
    // false tells the caller to pass the original failure on.
    if (fInternal || !gApplication || gApplication->GetPhase() != CApplication::kPhaseRunning)
        return false;
    StopCursorAnimation();
    InitCursor();
    Str255 number;
    NumToString(error, number);
    Handle text = nullptr;
    {
        // GetResource starts its search at the current file, so the plug-in's own error texts are
        // found before those of other open files.
        const ResFileRefNum saved = CurResFile();
        if (fResFile != kResFileNotOpened)
            UseResFile(fResFile);
        text = GetResource('Estr', short(error));
        UseResFile(saved);
    }
    if (!text)
        text = GetResource('STR ', kFallbackErrorString);
    Str255 message = { 0 };
    if (GetOwnText(gLastMessage, message)) {
        // The failure's own text, made where it was raised, says more than the error's.
    } else if (text && GetHandleSize(text) > 0) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(*text);
        long length = std::min<long>(bytes[0], GetHandleSize(text) - 1);
        message[0] = UInt8(length);
        std::memcpy(message + 1, bytes + 1, size_t(length));
    }
    if (text)
        ReleaseResource(text);
    Str255 pascalName;
    name.GetPStr(pascalName);
    // The alert text can refer to these as ^0 for the name, ^1 for the number and ^2 for the
    // message.
    ParamText(pascalName, number, message, nullptr);
    StopAlert(kPlugInFailureAlert, nullptr);
    return true;
}

void CPlugIn::LoadPlugIn()
{
    LoadPlugIn(true);
}

void CPlugIn::UnloadPlugIn()
{
    UnloadPlugIn(true);
}

void CPlugIn::LoadPlugIn(Boolean makeCurrent)
{
    if (fLoadCount == 0) {
        if (fResFile == kResFileNotOpened && !fAppResources)
            OpenResourceFile();
        if (fResFile == kResFileNotOpened) {
            // Counted although the file did not open, because the caller will still make the
            // matching UnloadPlugIn call. Once the count is back at 0, the next load tries to open
            // the file again.
            ++fLoadCount;
            return;
        }
        if (makeCurrent)
            UseResFile(fResFile);
        LoadCode();
    } else if (makeCurrent && fResFile != kResFileNotOpened) {
        UseResFile(fResFile);
    }
    ++fLoadCount;
}

// Reaching 0 frees nothing: the code stays loaded and the resource file stays open until the
// destructor. Restoring the current resource file is left to the caller.
void CPlugIn::UnloadPlugIn(Boolean)
{
    if (--fLoadCount > 0)
        return;
    // More unloads than loads. The count goes back to 0, because LoadPlugIn opens the file and
    // loads the code only when it finds exactly 0.
    if (fLoadCount < 0) {
        fLoadCount = 0;
        Str255 name;
        GetName().GetPStr(name);
        ParamText(name, nullptr, nullptr, nullptr);
        StopAlert(kUnbalancedUnloadAlert, nullptr);
    }
}

void CPlugIn::OpenResourceFile()
{
    // Opening a map makes it current; the caller decides whether it stays so.
    const ResFileRefNum saved = CurResFile();
    CFBundleRef bundle = BundleAt(BundlePath());
    fResFile = bundle ? CFBundleOpenBundleResourceMap(bundle) : ResFileRefNum(kResFileNotOpened);
    if (fResFile == kResFileNotOpened) {
        // The failure is this plug-in's, never an earlier plug-in's success.
        OSErr error = ResError();
        // Without a bundle no resource call was made, so ResError may report noErr; the fallback
        // code keeps the failure from looking like a success.
        gCfrgErr = error != noErr ? error : short(kErrNoEntryPoint);
    }
    UseResFile(saved);
}

// A failure becomes an empty path, for which BundleAt answers null, so OpenResourceFile records an
// error instead of throwing.
std::string CPlugIn::BundlePath()
{
    try {
        return fBundle.GetPathName();
    } catch (...) {
        return std::string();
    }
}

void CPlugIn::LoadCode()
{
    if (fLoadState != kNotLoaded)
        return;
    // No exception gets out, so LoadPlugIn still reaches its count. The state stays kNotLoaded
    // after a failure, and a later first load tries again.
    try {
        LoadCodeOrFail();
    } catch (const CException& failure) {
        gCfrgErr = short(failure.error);
    } catch (...) {
        gCfrgErr = kErrNoEntryPoint;
    }
}

void CPlugIn::LoadCodeOrFail()
{
    if (fAppResources) {
        gCfrgErr = kErrNoEntryPoint;
        return;
    }
    const std::string path = BundlePath();
    // For /A/Foo.plugin the name is Foo.plugin and the executable is
    // /A/Foo.plugin/Contents/MacOS/Foo. A name without a dot is used whole.
    std::string name = path.substr(path.rfind('/') + 1);
    const std::string executable = path + "/Contents/MacOS/" + name.substr(0, name.rfind('.'));
    // Every function the code calls is looked up now: a plug-in that needs one the program lacks is refused here
    // rather than ending the program at its first call.
    if (!dlopen(executable.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
        // Reading dlerror also clears it, so it is read once and kept, with a null answer allowed
        // for.
        const char* reason = dlerror();
        CBetterString line = WithName(kLogCodeNotLoaded, GetName());
        line.Replace("%2", CBetterString(reason ? reason : ""));
        AddSessionLogLine(line, kLogFailureLevel);
        gCfrgErr = kErrNoEntryPoint;
        return;
    }
    CFBundleRef bundle = BundleAt(path);
    void* entry = nullptr;
    if (bundle) {
        CFStringRef name
            = CFStringCreateWithCString(kCFAllocatorDefault, kPlugInEntryPointName, kCFStringEncodingASCII);
        entry = CFBundleGetFunctionPointerForName(bundle, name);
        CFRelease(name);
    }
    if (!entry) {
        gCfrgErr = kErrNoEntryPoint;
        return;
    }
    // Entry and state are set together, after the lookup has succeeded, so kLoaded implies a
    // usable fEntry. The assertion in CallPlugInQuietly relies on this.
    fEntry = reinterpret_cast<PlugInEntryProc>(entry);
    fLoadState = kLoaded;
}

Handle CPlugIn::Get1PlugInResource(ResType type, short id)
{
    const ResFileRefNum saved = CurResFile();
    LoadPlugIn();
    ScopeGuard unload([&] {
        UnloadPlugIn();
        UseResFile(saved);
    });
    if (fLoadState != kLoaded)
        return nullptr;
    Handle resource = Get1Resource(type, id);
    // Detaching takes the handle away from the resource file, so it outlives that file and the
    // caller has to dispose of it.
    if (resource)
        DetachResource(resource);
    return resource;
}

CIconHandle CPlugIn::GetPlugInCIcon(short id)
{
    const ResFileRefNum saved = CurResFile();
    LoadPlugIn();
    ScopeGuard unload([&] {
        UnloadPlugIn();
        UseResFile(saved);
    });
    // GetCIcon builds a new icon handle, so nothing needs detaching here.
    return fLoadState == kLoaded ? GetCIcon(id) : nullptr;
}

short CPlugIn::TryOpenFile(const MFileSpec& file)
{
    if (!(fCapabilities & kPlugCapFiles))
        return paramErr;
    // The message data is not const, so the plug-in gets a copy and cannot change the caller's
    // file.
    MFileSpec copy(file);
    return CallPlugIn(kPlugMsgOpenFile, &copy);
}

long CPlugIn::GetBuildDate()
{
    long date = 0;
    CallPlugIn(kPlugMsgGetBuildDate, &date);
    return date;
}

void CPlugIn::Dawdle(SInt32* maxSleep)
{
    if (!(fCapabilities & kPlugCapIdle))
        return;
    const SInt32 now = SInt32(TickCount());
    // With a last idle at tick 1000 and an interval of 60, the next message is due from tick 1060.
    if (now >= fLastIdle + fIdleInterval && !IsIdling(this)) {
        // Stored before the call, so a plug-in whose idle message fails still waits a full
        // interval before the next one.
        fLastIdle = now;
        // An alert shown during the idle message (the plug-in's own, or the report of its failure) runs idle
        // time: the plug-in gets no second idle message inside the first.
        gIdlingPlugIns.push_back(this);
        ScopeGuard done([] { gIdlingPlugIns.pop_back(); });
        CallPlugIn(kPlugMsgIdle, maxSleep);
    }
    // Even when no message was due, sleep is limited to one interval: 300 with an interval of 60
    // becomes 60. A smaller value is kept.
    if (maxSleep)
        *maxSleep = std::min(*maxSleep, fIdleInterval);
}

void CPlugIn::SendKeyRecord(char theChar, EventRecord* event)
{
    CWindow* window = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (!window || !OwnsWindow(window))
        return;
    // The UInt8 cast keeps characters above 127 positive: 0x8E arrives as 142, not -114. The
    // record lives on the stack, so the pointer is valid only during the call.
    PlugInKeyRecord record
        = { long(UInt8(theChar)), window, window->GetMacPort(), short(event ? event->modifiers : 0) };
    ReportFailedAnswer(CallPlugIn(kPlugMsgKeyEvent, &record));
}

void CPlugIn::DoKeyDown(char theChar, UInt8, EventRecord* event)
{
    SendKeyRecord(theChar, event);
}

void CPlugIn::DoAutoKey(char theChar, UInt8, EventRecord* event)
{
    SendKeyRecord(theChar, event);
}

void CPlugIn::DoCommand(long command)
{
    // Stops a command that the module passes back up while DoUnhandledCommand or UpdateMenusBlind
    // is calling it.
    if (fBusy)
        return;
    fCommandSeen = true;
    CDirector::DoCommand(command);
}

void CPlugIn::DoUnhandledCommand(long command)
{
    fBusy = true;
    ScopeGuard clear([&] {
        fBusy = false;
        fCommandSeen = false;
    });
    // The command has already come up through DoCommand, so it is not sent to the module. The
    // guard clears the flag on this path too, ready for the next command.
    if (fCommandSeen)
        return;
    short answer;
    if (command >= 0) {
        // The command number itself travels in the data pointer; it is not an address.
        answer = CallPlugIn(kPlugMsgDoCommand, reinterpret_cast<void*>(command));
    } else {
        // A negative command is a menu choice: menu ID in the high half, item in the low 16 bits.
        // For -8716291 the choice is 8716291, which is menu 133 and item 3; if the table maps 133
        // to 20, the module receives (20 << 16) + 3.
        const long choice = -command;
        const short menu = HierMenuTable::PlugInMenuID(short(choice >> 16));
        const long mapped = (long(menu) << 16) + (choice & 0xFFFF);
        answer = CallPlugIn(kPlugMsgDoMenuCommand, reinterpret_cast<void*>(mapped));
    }
    // -50 answers a command or menu choice that is not the module's.
    if (answer != paramErr)
        ReportFailedAnswer(answer);
}

void CPlugIn::UpdateMenus()
{
    if (fBusy)
        return;
    fMenusUpdated = true;
    CDirector::UpdateMenus();
}

void CPlugIn::UpdateMenusBlind()
{
    fBusy = true;
    ScopeGuard clear([&] {
        fBusy = false;
        fMenusUpdated = false;
    });
    // Sends the message when UpdateMenus has not already passed through this director; the guard
    // resets both flags for the next round.
    if (!fMenusUpdated)
        CallPlugIn(kPlugMsgUpdateMenus, nullptr);
}

void CPlugIn::AddWindow(CWindow* window)
{
    if (!fWindows)
        fWindows = new CPtrArray<CWindow>(3);
    fWindows->Add(window);
    itsWindow = window;
}

void CPlugIn::RemoveWindow(CWindow* window)
{
    if (!fWindows)
        return;
    fWindows->Remove(window);
    // The first window in the list becomes current, even if the removed one was not the current
    // window.
    itsWindow = fWindows->GetNumItems() > 0 ? fWindows->FirstItem() : nullptr;
}

Boolean CPlugIn::OwnsWindow(CWindow* window)
{
    return window && fWindows && fWindows->Includes(window);
}

void CPlugIn::CloseWind(CWindow* window)
{
    // The module decides what closing means; the window stays in the list until RemoveWindow or
    // DeleteWindows takes it out.
    CallPlugIn(kPlugMsgCloseWindow, window);
}

Boolean CPlugIn::Quit()
{
    if (fWindows) {
        // Closing a window may take it out of fWindows and shift the numbering, so the loop runs
        // over a copy.
        std::vector<CWindow*> windows;
        for (long n = 1; n <= fWindows->GetNumItems(); ++n)
            windows.push_back(fWindows->NthItem(n));
        for (CWindow* window : windows)
            window->Close();
    }
    itsWindow = nullptr;
    return CDirectorOwner::Quit();
}
