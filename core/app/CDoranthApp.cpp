/*
 * Brings an application from start-up to exit: it sets up the process-wide kits, menus, plug-ins,
 * docks and file filters, and takes them down so that plug-in code outlives what depends on it.
 * The constructor prepares port, fonts and registries, MakeBartender logs the user in and loads
 * the plug-ins, and StartUpAction finishes the start and sets running. Apple events that come
 * earlier are stored as flat bytes and replayed then. A timer that is armed anew after each firing
 * gives the threads their turns, and Exit does its work once.
 */
#include "app/CDoranthApp.h"
#include "automation/BuiltInTasks.h"

#include "app/CAppLayerOperations.h"
#include "app/CDoranthClipboard.h"
#include "app/CDoranthSwitchboard.h"
#include "app/CQuorvexBartender.h"
#include "app/CSessionLog.h"
#include "app/CSplashWindow.h"
#include "app/CStartUpDocuments.h"
#include "app/CWindowStacker.h"
#include "app/CWindowsMenu.h"
#include "app/MBuildDateTime.h"
#include "app/MEndianFlipper.h"
#include "app/MSoftwareUpdateChecker.h"
#include "app/PreferencePanels.h"
#include "app/UserLogIn.h"
#include "controls/CDocker.h"
#include "controls/CPaletteWindowSaver.h"
#include "controls/CStringListBox.h"
#include "controls/CTickTable.h"
#include "documents/CLayerManagerDirector.h"
#include "files/CFileFilterManager.h"
#include "foundation/AlertFunctions.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/CBetterString.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/CTask.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/CVariableList.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MCallUniversalProc.h"
#include "foundation/PascalStrings.h"
#include "foundation/Preferences.h"
#include "foundation/QXSound.h"
#include "foundation/SystemChecks.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/HierMenuTable.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/SaveFilterRegistry.h"
#include "toolbox/appleevents/AEFlattener.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/HostSystem.h"
#include "toolbox/events/Processes.h"
#include "toolbox/events/Threads.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"
#include "views/ApplicationFonts.h"
#include "views/BusyCursors.h"
#include "views/CAbstractText.h"
#include "views/CAppleEvent.h"
#include "views/CDesktop.h"
#include "views/CWatchDesc.h"
#include "views/PortClosing.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

// The dialog item classes of the application. A class whose code is not linked in is known by name but has no
// factory, so a dialog asking for it gets nothing.
#define QX_WEAK_FACTORY(Class) void* _TCLNew##Class() __attribute__((weak));
// A weak function that nothing defines has a null address, so the table of factories further down
// still links and holds null for that class.
QX_WEAK_FACTORY(CBetterPopupPane)
QX_WEAK_FACTORY(CScrollPane)
QX_WEAK_FACTORY(CGWorldPreviewPane)
QX_WEAK_FACTORY(CVariableList)
QX_WEAK_FACTORY(CFloatVariable)
QX_WEAK_FACTORY(CStringVariable)
QX_WEAK_FACTORY(CClutPane)
QX_WEAK_FACTORY(CFixedWidthPopupPane)
QX_WEAK_FACTORY(CRangeSliderPane)
QX_WEAK_FACTORY(CColourScalePane)
QX_WEAK_FACTORY(CGWorldPreviewViewSwitcher)
QX_WEAK_FACTORY(CImageSampleGraphPane)
QX_WEAK_FACTORY(CNumberScalePane)
QX_WEAK_FACTORY(CLUTAdjusterPane)
QX_WEAK_FACTORY(CExpansion)
QX_WEAK_FACTORY(CSettingSaverUI)
QX_WEAK_FACTORY(CPalEditPane)
QX_WEAK_FACTORY(CValidatedText)
QX_WEAK_FACTORY(CMicroPopupPane)
QX_WEAK_FACTORY(CProcessedPreviewPane)
QX_WEAK_FACTORY(CPasswordText)
QX_WEAK_FACTORY(CTimeEdit)
QX_WEAK_FACTORY(C3DPaneBorder)
#undef QX_WEAK_FACTORY

Boolean gUsePalettes = false;

namespace {

// The state-saver manager the application object made (one application per run).
MStateSaverManager* ownStateSaver = nullptr;

enum : short { kMasterBlocks = 256, kMenuBarID = 1 };
enum : long { kReserveBytes = 0x40000, kReserveFloor = 0x10000, kCriticalReserveFloor = 32768 };
enum : unsigned long { kBoostSleepMilliseconds = 40 };
// The window saver's restore options: size (1) and position (2), never the visibility.
enum : long { kRestoreSizeAndPosition = 1 | 2 };
// One millisecond: the delay ArmYieldTimer sets while a thread is ready to run.
constexpr EventTimerInterval kYieldInterval = kEventDurationMillisecond;

// The oldest system the application runs on, and the capability it needs.
enum : UInt16 { kNewestTooOldSystem = 0x074F, kNeededCapability = 0x0002 };
enum : short { kSystemTooOldAlert = 269 };

enum : OSType { kDebugPref = 'Dbug', kGeneralPref = 'GENP', kFontResource = 'FONZ' };
enum : short { kDebugPrefID = 128, kMachineLevel = 1, kGeneralPrefID = 128 };
enum : short { kAppFontResource = 128, kDialogFontResource = 129, kDefaultFont = 3, kDefaultFontSize = 9 };
// One length byte and 31 characters make 32, so the size follows a name of full length.
enum : short { kFontSizeOffset = 32, kLongestFontName = 31 };
// The D key of the ANSI layout: held at start-up, it turns debug mode on.
enum : int { kDebugKey = 2 };
enum : long { kHierMenuTableSize = 256 };

// Texts of start-up: the splash messages, the session-log lines, the names of the built-in save formats.
enum : short { kSplashStrings = 144, kLogStrings = 139, kSaveTypeNames = 142 };
// Places in the string lists above, counted from 1 as GetIndString counts them.
enum : short { kSplashStarting = 1, kSplashMenusReady = 4, kSplashOpeningDocks = 5 };
enum : short { kNoPlugInsLine = 6, kSystemLine = 27, kMachineLine = 28 };
enum : short { kPictName = 1, kLiffName = 2 };
enum : short { kSplashDialog = 528 };
enum : short { kNoPlugInsLevel = 1024, kSystemFactsLevel = 8192 };
// The palette docks: how many and their window; the Windows menu's commands and its arranging dialog.
enum : short { kDockCount = 32, kDockWindow = 130, kArrangeWindowsDialog = 512 };
enum : long { kArrangeWindowsCommand = 4001, kShowDocksCommand = 4011, kHideDocksCommand = 4012 };
enum : long { kIconiseDocksCommand = 4013 };

// Names and factories are paired by position, so an entry added to or moved in one table needs the
// same change in the other. The assertion below compares the lengths, not the order.
const char* const kRegisteredClasses[] = { "CBetterPopupPane", "CScrollPane", "CGWorldPreviewPane", "CVariableList",
    "CFloatVariable", "CStringVariable", "CClutPane", "CFixedWidthPopupPane", "CRangeSliderPane", "CColourScalePane",
    "CGWorldPreviewViewSwitcher", "CImageSampleGraphPane", "CNumberScalePane", "CLUTAdjusterPane", "CExpansion",
    "CSettingSaverUI", "CPalEditPane", "CValidatedText", "CMicroPopupPane", "CProcessedPreviewPane", "CPasswordText",
    "CTimeEdit", "C3DPaneBorder", "CStringListBox", "CTickTable" };
const TCL_CClassInfo::Factory kRegisteredFactories[] = { _TCLNewCBetterPopupPane, _TCLNewCScrollPane,
    _TCLNewCGWorldPreviewPane, _TCLNewCVariableList, _TCLNewCFloatVariable, _TCLNewCStringVariable, _TCLNewCClutPane,
    _TCLNewCFixedWidthPopupPane, _TCLNewCRangeSliderPane, _TCLNewCColourScalePane, _TCLNewCGWorldPreviewViewSwitcher,
    _TCLNewCImageSampleGraphPane, _TCLNewCNumberScalePane, _TCLNewCLUTAdjusterPane, _TCLNewCExpansion,
    _TCLNewCSettingSaverUI, _TCLNewCPalEditPane, _TCLNewCValidatedText, _TCLNewCMicroPopupPane,
    _TCLNewCProcessedPreviewPane, _TCLNewCPasswordText, _TCLNewCTimeEdit, _TCLNewC3DPaneBorder, _TCLNewCStringListBox,
    _TCLNewCTickTable };
static_assert(std::size(kRegisteredClasses) == std::size(kRegisteredFactories));

// The process-wide kits are set up once, whatever number of application objects a process makes.
void InitialiseThreadsOnce()
{
    static bool done = false;
    // On another thread nothing is set up and done stays false, so a later call on the
    // application's thread still does the work.
    if (done || CThread::GetCurrentThreadID() != kApplicationThreadID)
        return;
    // Marked before the calls, so a failure in one of them is not followed by a second try.
    done = true;
    CThread::Initialise();
    MCallUniversalProc::Initialise();
    CTimeStamp::InitTimeStamps();
}

void InitialiseSoundOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitQXSound();
}

// The font of a 'FONZ' resource: its name (a length byte and at most 31 characters) at the start, its size as a
// big-endian 16-bit number at byte 32. A missing or short resource leaves the defaults.
void LoadFont(short resourceID, short* fontID, short* fontSize)
{
    *fontID = kDefaultFont;
    *fontSize = kDefaultFontSize;
    Handle resource = GetResource(kFontResource, resourceID);
    if (!resource)
        return;
    // The size's two bytes must fit as well, so 32 + 2 = 34 bytes is the shortest resource that is
    // read.
    if (GetHandleSize(resource) >= kFontSizeOffset + 2) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*resource);
        Str255 name;
        name[0] = std::min<UInt8>(bytes[0], kLongestFontName);
        std::memcpy(name + 1, bytes + 1, name[0]);
        short found = 0;
        GetFNum(name, &found);
        // GetFNum gives 0 for a name it does not know: the default font then stays, while the size
        // is still taken from the resource.
        if (found)
            *fontID = found;
        *fontSize = short(toolbox::LoadBE16(bytes + kFontSizeOffset));
    }
    ReleaseResource(resource);
}

CBetterString LogString(short index)
{
    return CBetterString(kLogStrings, index);
}

// Dialogs and offscreen worlds closing tell the yield, which must not make their port current again.
[[maybe_unused]] const bool kClosingPortsWatched = [] {
    // Installed by a static initialiser, so it does not depend on an application object being
    // made.
    InstallPortClosingWatcher(CDoranthApp::PortClosed);
    return true;
}();

// Failures of plug-ins are told in the plug-ins' own words: their resource files join the chain while told.
[[maybe_unused]] const bool kPlugInErrorTextsFound = [] {
    InstallPlugInErrorTextsLoader([] {
        // Looked up at each call: without an application of this class, or without plug-ins,
        // nothing is loaded.
        auto* application = dynamic_cast<CDoranthApp*>(gApplication);
        if (CPlugInManager* manager = application ? application->GetPlugInManager() : nullptr)
            manager->LoadPluginAtEndOfChain();
    });
    return true;
}();

} // namespace

// One timer serves the process; null means that none is installed, and ArmYieldTimer then does
// nothing.
EventLoopTimerRef CDoranthApp::sYieldTimer = nullptr;
// Holds a port only while YieldToThreads runs.
GrafPtr CDoranthApp::sSavedYieldPort = nullptr;
// Boost periods may overlap: they are counted, and the boost ends with the last one.
long CDoranthApp::sYieldBoostPeriods = 0;

CDoranthApp::CDoranthApp()
    : CApplication(kMasterBlocks, kReserveBytes, kReserveFloor, kCriticalReserveFloor)
    , itsPlugInManager(nullptr)
    , lastDocAdded(nullptr)
    , itsWindowsMenu(nullptr)
    , itsDocker(nullptr)
    , debugMode(false)
    , itsSplash(nullptr)
    , itsWindows(new CPtrArray<CWindow>)
    , itsFileFilterManager(nullptr)
    , exited(false)
{
    gSignature = kQuorvexSignature;
    InitialiseThreadsOnce();
    CheckSystem();
    InstallPrefRecordFlippers();
    gSafePort = CreateNewPort();
    if (!gSafePort)
        Failure(memFullErr, 0);
    SetSafePort();
    ReadDebugMode();
    CAbstractText::cFirstTaskIndex = 1;
    AppCursorInit();
    SetWatchCursor();
    LoadColourCursors();
    // Windows (dialogs among them) come back at their saved place and size, still hidden until they are shown.
    auto* saver = new CPaletteWindowSaver;
    saver->SetFlags(kRestoreSizeAndPosition);
    gWindowSaver = saver;
    // Only the presence of this preference counts: its bytes are not read, and the handle is
    // disposed of at once.
    Handle general = GetPrefResource(kGeneralPref, kGeneralPrefID, kMachineLevel);
    gUsePalettes = general != nullptr;
    DisposeHandle(general);
    LoadFonts();
    // The memory comes cleared, so the table starts as 256 zero bytes; the destructor frees it.
    gHierMenuPIInsertTable = NewPtrClear(kHierMenuTableSize);
    FailIfNull(gHierMenuPIInsertTable);
    // The one registry of saved-state strategies; plug-ins register theirs with it from message 1 on.
    if (!MStateSaverManager::sStateSaver)
        ownStateSaver = new MStateSaverManager;
    // Made and owned here only when there is none yet. Otherwise the member stays null and the
    // destructor's delete does nothing.
    if (!gFileFilterManager)
        itsFileFilterManager = new CFileFilterManager;
    InitialiseSoundOnce();
    RegisterClasses();
    sYieldBoostPeriods = 0;
    // Static, because the installed pointer must stay valid after the constructor returns; the
    // destructor installs null in its place.
    static CAppLayerOperations layerOperations;
    MLayerOperations::Install(&layerOperations);
}

CDoranthApp::~CDoranthApp()
{
    // A program ends with Exit; an application object that is only deleted (in a test) leaves as tidily.
    Exit();
    // What follows goes after Exit, so it is still there while the plug-ins get their last
    // messages and are deleted. UnregisterWindow, for one, needs the window list.
    MLayerOperations::Install(nullptr);
    delete itsWindows;
    delete gAppClassRegistry;
    gAppClassRegistry = nullptr;
    DisposePtr(gHierMenuPIInsertTable);
    gHierMenuPIInsertTable = nullptr;
    delete itsFileFilterManager;
}

void CDoranthApp::CheckSystem()
{
    // Both conditions must hold: a version above 0x074F, such as 0x0750, passes only if the
    // capability's bit is set in the flags too. Otherwise the alert is shown and the process ends.
    if (gSystem.systemVersion > kNewestTooOldSystem && (gSystem.flags & kNeededCapability))
        return;
    StopAlert(kSystemTooOldAlert, nullptr);
    ExitToShell();
}

// Reads the stored mode first, with a failure counting as off, and then lets the key turn it on;
// the key cannot turn it off. As Exit stores the mode, a start with the key held lasts into later
// sessions, until the mode is switched off.
void CDoranthApp::ReadDebugMode()
{
    try {
        debugMode = ReadSInt32Pref(kDebugPref, kDebugPrefID, 0, kMachineLevel) != 0;
    } catch (...) {
        debugMode = false;
    }
    if (IsKeyDown(kDebugKey)) {
        debugMode = true;
        SysBeep(1);
    }
}

void CDoranthApp::LoadFonts()
{
    LoadFont(kAppFontResource, &gAppFontID, &gAppFontSize);
    LoadFont(kDialogFontResource, &gDialogFontID, &gDialogFontSize);
}

void CDoranthApp::RegisterClasses()
{
    // Drops the registry an earlier application object may have left, so that the classes are
    // registered in a new one.
    delete gAppClassRegistry;
    gAppClassRegistry = new CClassRegistry;
    for (size_t index = 0; index < std::size(kRegisteredClasses); ++index)
        gAppClassRegistry->RegisterClass(kRegisteredClasses[index], kRegisteredFactories[index]);
    // Documents, task records and plug-ins store variables and variable lists by class name.
    _TCLForceReferenceCFloatVariable();
    _TCLForceReferenceCStringVariable();
    _TCLForceReferenceCVariableList();
    CVariable::SetObjectFileVersion(2);
}

OSType CDoranthApp::GetAppSignature()
{
    return kApplicationSignature;
}

long CDoranthApp::GetBuildDate()
{
    return MBuildDateTime::GetBuildDate();
}

void CDoranthApp::SetSafePort()
{
    MakeSafePortCurrent();
}

void CDoranthApp::MakeClipboard()
{
    gClipboard = new CDoranthClipboard(true);
}

void CDoranthApp::MakeDecorator()
{
    // The decorator in place is deleted before its pointer is overwritten. DoWindowsCommand finds
    // the stacker again by casting gDecorator.
    delete gDecorator;
    gDecorator = new CWindowStacker;
}

void CDoranthApp::MakeSwitchboard()
{
    itsSwitchboard = new CDoranthSwitchboard;
    itsSwitchboard->InitAppleEvents();
}

void CDoranthApp::SetUpFileParameters()
{
    CApplication::SetUpFileParameters();
    // Set again after the base class's step, so that this signature stands whatever that step
    // leaves.
    gSignature = kQuorvexSignature;
}

// Does more than make the menu bar: splash, log-in, time preferences, session log and plug-ins
// follow one another here. The bartender must exist before the plug-ins are told to make their
// menus, and the log before anything writes to it; the bar is drawn when the menus are in.
void CDoranthApp::MakeBartender()
{
    ShowSplashScreen();
    SplashStartUpMessage(kSplashStarting);
    SetResLoad(true);
    // A log-in that answers false ends the process here, before menus, log or plug-ins are made.
    if (!DoUserLogInDialog())
        ExitToShell();
    // ShowSplashScreen does nothing while there is a splash, so a new one is made only if
    // itsSplash has become null during the log-in; the message is set in either case.
    ShowSplashScreen();
    SplashStartUpMessage(kSplashStarting);
    SetResLoad(true);
    gBartender = new CQuorvexBartender(kMenuBarID);
    ReadTimePrefs();
    delete gSessionLog;
    gSessionLog = new CSessionLog;
    gSessionLog->NewFile();
    gSessionLog->CheckDLLLoading();
    InstallPlugIns();
    // InstallPlugIns leaves the pointer null when no plug-in was registered. The built-in tasks
    // are then not registered either, and the log gets a line instead.
    if (itsPlugInManager) {
        SendToPlugIns(kPlugMsgMakeMenus);
        RegisterBuiltInAutomationTasks();
    } else {
        gSessionLog->AddMessage(LogString(kNoPlugInsLine), kNoPlugInsLevel);
    }
    LogSystemFacts();
    DrawMenuBar();
    SplashStartUpMessage(kSplashMenusReady);
}

void CDoranthApp::ShowSplashScreen()
{
    if (itsSplash)
        return;
    itsSplash = new CSplashWindow(kSplashDialog, this);
    itsSplash->Show();
}

void CDoranthApp::SplashMessage(unsigned char* message)
{
    // Without a splash the message is dropped, so callers need not ask whether one is up.
    if (itsSplash)
        itsSplash->SetMessage(message);
}

void CDoranthApp::SplashStartUpMessage(short index)
{
    Str255 message;
    GetIndString(message, kSplashStrings, index);
    SplashMessage(message);
}

void CDoranthApp::UpdateSplash()
{
    if (itsSplash)
        itsSplash->Redraw();
}

void CDoranthApp::LogSystemFacts()
{
    // The line is put together from string 27, the system's name, string 28 and the machine's
    // name.
    CBetterString line = LogString(kSystemLine);
    line += toolbox::HostSystemName().c_str();
    line += LogString(kMachineLine);
    line += toolbox::HostMachineName().c_str();
    gSessionLog->AddMessage(line, kSystemFactsLevel);
}

// Keeps the manager only if it has at least one plug-in. With none it is deleted and
// itsPlugInManager stays null, which the other methods take to mean no plug-ins. A failure while
// registering deletes it too and goes on to the caller.
void CDoranthApp::InstallPlugIns()
{
    auto* manager = new CPlugInManager(this);
    try {
        manager->RegisterPlugIns();
    } catch (...) {
        delete manager;
        throw;
    }
    if (manager->CountPlugIns() > 0) {
        manager->IDirector(this);
        itsPlugInManager = manager;
    } else {
        delete manager;
    }
}

void CDoranthApp::SendToPlugIns(short message)
{
    // Tested here, so that start-up and exit can send their messages without asking for a manager.
    if (itsPlugInManager)
        itsPlugInManager->SendToEachModule(message, nullptr);
}

void CDoranthApp::SetStartUpDocuments(std::vector<std::string> paths)
{
    // The paths wait here until the end of StartUpAction, which posts them.
    startUpDocuments = std::move(paths);
}

// Finishes the start in steps that lean on one another: menu and docker come before the base
// class's start-up, plug-ins give their file types before the filters are gathered, and the docks
// show only after the plug-ins have had their messages. While running is still false, incoming
// Apple events are stored, so it is set only when all this is done.
void CDoranthApp::StartUpAction(short count)
{
    SetWatchCursor();
    MakeWindowsMenuAndDocker();
    itsDocker->BeginStartUp();
    CApplication::StartUpAction(count);
    SendToPlugIns(kPlugMsgAddFileTypes);
    SendToPlugIns(kPlugMsgAppStartingUp);
    // A failure here or in one of the registrations below ends the start by an exception, before
    // running is set.
    FailIfOSErr(GatherFilterInfo());
    MakeLayerManagerDirector();
    Str255 name;
    GetIndString(name, kSaveTypeNames, kLiffName);
    FailIfOSErr(RegisterFilter('Liff', nullptr, name, 0));
    GetIndString(name, kSaveTypeNames, kPictName);
    FailIfOSErr(RegisterFilter('PICT', nullptr, name, 0));
    SplashStartUpMessage(kSplashOpeningDocks);
    if (itsDocker)
        itsDocker->ShowDocksAtStartUp();
    // Errors logged while the application started open the log window once the loop runs.
    if (gSessionLog)
        gSessionLog->DoAutoOpen();
    delete itsSplash;
    // Cleared with the delete, so that SplashMessage and UpdateSplash find no window and do
    // nothing.
    itsSplash = nullptr;
    // Plug-ins may have left another resource file or port current; the loop starts from the
    // application's own.
    UseResFile(appResFile);
    SetSafePort();
    InstallYieldTimer();
    // Set before the replay, so that an event coming in during the replay is answered at once and
    // not added to the queue being emptied.
    running = true;
    ReplayPendingAppleEvents();
    CheckForUpdate();
    // The exchange leaves the member empty, so the documents are posted once.
    CStartUpDocuments::Post(std::exchange(startUpDocuments, {}));
}

void CDoranthApp::InstallYieldTimer()
{
    if (sYieldTimer)
        return;
    // Made with an interval of 0, so it does not repeat, and with a first firing that never comes:
    // each firing is set by ArmYieldTimer.
    FailIfOSErr(InstallEventLoopTimer(
        GetMainEventLoop(), kEventDurationForever, 0, NewEventLoopTimerUPP(YieldTimerCallback), nullptr, &sYieldTimer));
    // With the same function as the hook, a thread that becomes ready can bring forward a firing
    // set far ahead or for never.
    toolbox::SetThreadReadyProc(ArmYieldTimer);
    ArmYieldTimer();
}

void CDoranthApp::ReplayPendingAppleEvents()
{
    // Events are replayed in the order they came, each from the bytes that DoAppleEvent stored.
    while (!itsPendingAppleEvents.empty()) {
        const PendingAppleEvent& pending = itsPendingAppleEvents.front();
        AEDesc descriptor = { typeNull, nullptr };
        FailIfOSErr(toolbox::AEFlattener::Unflatten(pending.event.data(), Size(pending.event.size()), &descriptor));
        CWatchDesc watchDescriptor(descriptor);
        // The reply is local and goes no further, since DoAppleEvent returned to the sender when
        // it stored the event.
        AEDesc reply = { typeNull, nullptr };
        CWatchDesc watchReply(reply);
        {
            // The block ends the event object's life while the descriptors it points to and the
            // stored entry still exist.
            CAppleEvent event(&descriptor, &reply, long(pending.refCon));
            CApplication::DoAppleEvent(&event);
        }
        // Comes last because pending refers to the entry at the front; removing it earlier would
        // leave that reference dangling.
        itsPendingAppleEvents.pop_front();
    }
}

void CDoranthApp::DoAppleEvent(CAppleEvent* event, AEDesc* result)
{
    // Only start-up keeps events for later: one that comes while a quit is being decided is answered at once, as
    // nothing would replay it.
    if (running || phase != kPhaseStarting) {
        DoRunningAppleEvent(event, result);
        return;
    }
    // The event need not outlive this call, so a flat copy of its bytes is stored with its
    // reference number, from which the replay can build it again.
    const AEDesc* descriptor = event->GetEvent();
    Size size = AESizeOfFlattenedDesc(descriptor);
    // A negative size counts as 0: turned straight into size_t, -1 would ask for a huge buffer.
    PendingAppleEvent pending = { UInt32(event->GetRefCon()), std::vector<UInt8>(size_t(std::max<Size>(size, 0))) };
    Size written = 0;
    FailIfOSErr(AEFlattenDesc(descriptor, reinterpret_cast<Ptr>(pending.event.data()), size, &written));
    QX_ASSERT(written == size);
    itsPendingAppleEvents.push_back(std::move(pending));
}

void CDoranthApp::DoRunningAppleEvent(CAppleEvent* event, AEDesc* result)
{
    Boolean core = event->GetEventClass() == kCoreEventClass;
    // Handled as if the menu command had been chosen; result is left as it came.
    if (core && event->GetEventID() == kAEShowPreferences) {
        DoCommand(kPreferencesCommand);
        return;
    }
    try {
        CApplication::DoAppleEvent(event, result);
    } catch (...) {
        // The new document of the start is the user's first sight of a failure: its alert comes at once.
        if (core && event->GetEventID() == kAEOpenApplication && gLastError != kSilentFailure)
            ErrorAlert(short(gLastError), gLastMessage);
        // Thrown on after the alert, so that the caller still learns of the failure.
        throw;
    }
}

Boolean CDoranthApp::Quit()
{
    // The base class may refuse to quit; nothing here has changed by then.
    if (!CApplication::Quit())
        return false;
    // With the phase no longer that of starting, DoAppleEvent answers events at once even when
    // running is false.
    phase = kPhaseEnded;
    SetBeachBallCursor();
    // Saved while the docks still exist, as Exit deletes them.
    if (itsDocker)
        itsDocker->SaveDockLocations();
    DeleteLayerManagerDirector();
    return true;
}

// Takes down what start-up made. The yield timer goes early, so that it gives no thread a turn
// amid the dismantling. Plug-ins hear kPlugMsgAboutToClose while the docks and the Windows menu
// are still there, and kPlugMsgQuit once these are gone; their manager is deleted only after that.
void CDoranthApp::Exit()
{
    if (exited)
        return;
    // Set before the work, so that a call from within one of the steps, or the destructor's call
    // after a normal end, returns at once.
    exited = true;
    StopCursorAnimation();
    RemoveYieldTimer();
    StoreDebugMode();
    SendToPlugIns(kPlugMsgAboutToClose);
    DeleteWindowsMenuAndDocker();
    SendToPlugIns(kPlugMsgQuit);
    // The strategies' code lives in the plug-ins: they go while the plug-ins are still there.
    delete ownStateSaver;
    ownStateSaver = nullptr;
    delete itsPlugInManager;
    itsPlugInManager = nullptr;
    delete gUpdateChecker;
    // Cleared because CheckForUpdate makes a new checker only when it finds null.
    gUpdateChecker = nullptr;
    delete gWindowSaver;
    gWindowSaver = nullptr;
    delete gSessionLog;
    // Cleared because SetDebugMode can still be called and tests this pointer.
    gSessionLog = nullptr;
    KillQXSound();
    DisposePort(gSafePort);
    gSafePort = nullptr;
}

void CDoranthApp::StoreDebugMode()
{
    try {
        WriteSInt32Pref(kDebugPref, kDebugPrefID, debugMode ? 1 : 0, kMachineLevel);
    } catch (...) {
        // The debug mode of the next session is not worth a failure at the end of this one.
    }
}

// The layer manager director and the software-update check come with their own parts of the shell; these are the
// places where start-up and quitting make and remove them.
void CDoranthApp::MakeWindowsMenuAndDocker()
{
    itsWindowsMenu = new CWindowsMenu(this);
    itsDocker = new CDocker(this, kDockCount, kDockWindow);
}

void CDoranthApp::DeleteWindowsMenuAndDocker()
{
    // The layer palette's director goes before the docks that hold its palette.
    DeleteLayerManagerDirector();
    // The exchange clears the member before the delete runs, so a call that comes back meanwhile,
    // such as UnregisterPalette, finds null and leaves the half-deleted object alone.
    delete std::exchange(itsWindowsMenu, nullptr);
    delete std::exchange(itsDocker, nullptr);
}

// Answers true for a command that belongs here even when there is nothing to act on, such as a
// dock command without a docker; false leaves the command to the caller.
Boolean CDoranthApp::DoWindowsCommand(long command)
{
    // Static, so that what the dialog stores is there again the next time.
    static StackingInfo stacking {};
    auto* stacker = dynamic_cast<CWindowStacker*>(gDecorator);
    switch (command) {
    case kArrangeWindowsCommand:
        // Windows are stacked only if the decorator is a CWindowStacker and its dialog answers
        // true.
        if (stacker && stacker->DoStackingDialog(kArrangeWindowsDialog, &stacking))
            stacker->StackWindows(&stacking);
        return true;
    case kShowDocksCommand:
    case kHideDocksCommand:
    case kIconiseDocksCommand:
        if (!itsDocker)
            return true;
        if (command == kShowDocksCommand)
            itsDocker->ShowAllDocks();
        else if (command == kHideDocksCommand)
            itsDocker->HideAllDocks();
        else
            itsDocker->IconiseAll(true, CDocker::kDefaultArrangement);
        return true;
    default:
        break;
    }
    // A negative command carries a menu in its upper 16 bits: menu 200 with item 3 is -(200 *
    // 65536 + 3) = -13107203, and negated and shifted it gives 200 again. Commands from 0 up give
    // 0.
    short menuID = command < 0 ? short((-command) >> 16) : short(0);
    if (menuID != CWindowsMenu::kWindowMenuID && menuID != CWindowsMenu::kPaletteMenuID)
        return false;
    if (itsWindowsMenu)
        itsWindowsMenu->DoCommand(command);
    return true;
}

// Only enables commands: one whose condition fails keeps the state it had before the call.
void CDoranthApp::UpdateWindowsCommands()
{
    if (!gBartender)
        return;
    if (gDesktop && gDesktop->GetTopWindow())
        gBartender->EnableCmd(kArrangeWindowsCommand);
    if (itsDocker) {
        // The tests are for all docks, so a mixture enables opposite commands: with 1 of 32 docks
        // hidden, both showing and hiding are offered.
        if (!itsDocker->AllAreVisible())
            gBartender->EnableCmd(kShowDocksCommand);
        if (!itsDocker->AllAreHidden())
            gBartender->EnableCmd(kHideDocksCommand);
        if (!itsDocker->AllAreIconised())
            gBartender->EnableCmd(kIconiseDocksCommand);
    }
    if (itsWindowsMenu)
        itsWindowsMenu->UpdateMenus();
}

void CDoranthApp::MakeLayerManagerDirector()
{
    // The new object is not kept in a member; it is found again through gLayerManagerInterface,
    // which DeleteLayerManagerDirector deletes.
    if (!gLayerManagerInterface)
        new CLayerManagerDirector(this, itsDocker);
}

void CDoranthApp::DeleteLayerManagerDirector()
{
    delete gLayerManagerInterface;
}

void CDoranthApp::CheckForUpdate()
{
    // The checker stays in the global until Exit, so a second check uses the same one.
    if (!gUpdateChecker)
        gUpdateChecker = new MSoftwareUpdateChecker;
    gUpdateChecker->CheckForUpdate();
}

// Compares the two as CCollaborator pointers, since the base part of an object need not lie at the
// object's own address.
void CDoranthApp::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // A task deleted by someone else (with the layer it acts on, say) is never undone or deleted again. This
    // holds in every phase: a task deleted before or after the loop would otherwise be deleted a second time.
    if (reason == kTaskDestroyed && lastTask && provider == static_cast<CCollaborator*>(lastTask))
        lastTask = nullptr;
}

void CDoranthApp::RegisterWindow(CWindow* window)
{
    // A window that registers twice is listed once, so that one Remove takes it out and
    // CountRegisteredWindows stays right.
    if (window && !itsWindows->Includes(window))
        itsWindows->Add(window);
    // Windows can register before the menu is made, or after Exit has deleted it; they are then in
    // the list alone.
    if (itsWindowsMenu)
        itsWindowsMenu->RegisterWindow(window);
}

void CDoranthApp::UnregisterWindow(CWindow* window)
{
    itsWindows->Remove(window);
    if (itsWindowsMenu)
        itsWindowsMenu->UnregisterWindow(window);
}

void CDoranthApp::UpdateWindowEntry(CWindow* window)
{
    if (itsWindowsMenu)
        itsWindowsMenu->UpdateWindowEntry(window);
}

void CDoranthApp::RegisterPalette(CKVPalette* palette)
{
    // Palettes are kept by the Windows menu alone, so without a menu nothing is recorded.
    if (itsWindowsMenu)
        itsWindowsMenu->RegisterPalette(palette);
}

void CDoranthApp::UnregisterPalette(CKVPalette* palette)
{
    if (itsWindowsMenu)
        itsWindowsMenu->UnregisterPalette(palette);
}

CBetterString CDoranthApp::LoggedInUserFolderName() const
{
    // A user number of 0 or less is taken to mean that nobody is logged in, and gives an empty
    // text.
    if (gCurrentUserID <= 0)
        return CBetterString();
    // Starts as an empty Pascal string, so the answer is empty if no name is filled in.
    Str255 name = { 0 };
    GetUserFolderName(gCurrentUserID, name);
    return CBetterString(name);
}

const CPtrArray<CKVPalette>* CDoranthApp::GetRegisteredPalettes() const
{
    // The list belongs to the Windows menu: there is none before start-up makes the menu, and a
    // pointer kept past Exit is no longer valid.
    return itsWindowsMenu ? &itsWindowsMenu->GetPalettes() : nullptr;
}

long CDoranthApp::CountRegisteredWindows() const
{
    return itsWindows->GetNumItems();
}

void CDoranthApp::PortClosed(GrafPtr port)
{
    if (port && port == sSavedYieldPort)
        sSavedYieldPort = nullptr;
}

void CDoranthApp::RemoveYieldTimer()
{
    if (!sYieldTimer)
        return;
    // The hook is taken out before the timer that it would arm.
    toolbox::SetThreadReadyProc(nullptr);
    RemoveEventLoopTimer(sYieldTimer);
    sYieldTimer = nullptr;
}

// Sets the next firing by what the threads need: 1 ms when one is ready, the time left when one
// sleeps, never when neither holds. With now at 5,000 and the wake time at 12,000 microseconds,
// the timer fires in 7 ms.
void CDoranthApp::ArmYieldTimer()
{
    if (!sYieldTimer)
        return;
    EventTimerInterval next = kEventDurationForever;
    if (toolbox::AnyThreadReady()) {
        next = kYieldInterval;
    } else if (UInt64 wake = CThread::NextWakeTime()) {
        UInt64 now = toolbox::UpTimeMicroseconds();
        // Compared before subtracting, because the times are unsigned: 5 - 8 would come out as an
        // enormous wait. A wake time already reached fires at once.
        next = wake > now ? double(wake - now) * kEventDurationMicrosecond : kEventDurationNoWait;
    }
    SetEventLoopTimerNextFireTime(sYieldTimer, next);
}

void CDoranthApp::YieldTimerCallback(EventLoopTimerRef, void*)
{
    // On another thread there is neither a yield nor a new firing; the timer then rests until
    // ArmYieldTimer is called again, as by the hook.
    if (!CThread::IsMainThread())
        return;
    YieldToThreads();
    // The timer does not repeat by itself, so without this call the threads would get no regular
    // turns from it.
    ArmYieldTimer();
}

void CDoranthApp::YieldToThreads()
{
    // The threads may draw and use resources: what was current goes back afterwards.
    GetPort(&sSavedYieldPort);
    Rect bounds = { 0, 0, 0, 0 };
    // The port's top left corner is kept as well, since a thread may draw in the same port and
    // move its origin.
    if (sSavedYieldPort)
        GetPortBounds(sSavedYieldPort, &bounds);
    ResFileRefNum resFile = CurResFile();
    // In a boost period the main thread sleeps for 40 ms, which leaves that time to the other
    // threads, instead of yielding once.
    if (sYieldBoostPeriods > 0)
        CThread::SleepMS(kBoostSleepMilliseconds);
    else
        CThread::Yield(0);
    // Tested again because PortClosed may have cleared the pointer while the threads ran.
    if (sSavedYieldPort) {
        SetPort(sSavedYieldPort);
        SetOrigin(bounds.left, bounds.top);
    }
    sSavedYieldPort = nullptr;
    UseResFile(resFile);
}

void CDoranthApp::StartYieldTimerBoostPeriod()
{
    ++sYieldBoostPeriods;
}

void CDoranthApp::EndYieldTimerBoostPeriod()
{
    // An end without a start leaves the count at 0; at -1 the next start would only bring it to 0
    // and give no boost.
    if (sYieldBoostPeriods > 0)
        --sYieldBoostPeriods;
}

void CDoranthApp::SetDebugMode(Boolean on)
{
    debugMode = on;
    // There is no log before MakeBartender or after Exit. The mode changes all the same, and Exit
    // stores it.
    if (gSessionLog)
        gSessionLog->UpdateDebugModeCheckBox();
}
