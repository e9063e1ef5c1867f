/*
 * Connects frame grabbers to the host application: it collects them at start-up, keeps one as the
 * current grabber and captures its frames into images and layers. Plug-ins are asked for grabbers
 * through their 'FGRB' lists and video digitizers are looked up in the system; those that answer
 * pass through Enrol into the registry. Commands from menus and tool bars and messages from other
 * modules then work on currentGrabber, which may be null at any time. The rectangles of frame and
 * layer come from CalculateVideoRect, shifted by the saved videoOffset. Start and stop messages
 * around a capture must be paired.
 */
#include "CCaptureHub.h"

#include "CGrabberPreviewLayer.h"
#include "CGrabberRegistry.h"
#include "CPreviewBroadcaster.h"
#include "CTestFrameGrabber.h"
#include "CVDIGFrameGrabber.h"
#include "CVideoPanPane.h"
#include "CVideoSetupDlg.h"
#include "CVideoSliderPalette.h"
#include "MVideoBinStateStrategy.h"
#include "MVideoCEStateStrategy.h"
#include "MVideoDigGainStateStrategy.h"
#include "MVideoLUTStateStrategy.h"
#include "MVideoStateStrategy.h"
#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "controls/CDialogDirector.h"
#include "controls/CPaletteDock.h"
#include "controls/CToolBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "foundation/CStringTable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/FinishAfter.h"
#include "foundation/Preferences.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/entry/PlugInEntry.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/TextUtils.h"
#include "views/BusyCursors.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <memory>
#include <optional>
#include <utility>

// Set at the start of the hub's constructor and cleared in its destructor. The acquisition dialogs
// reach the module through it, so none can be made before ModuleStartUp has run.
CCaptureHub* gCaptureHub = nullptr;
// Text lists, alerts, menu commands and failure numbers are offsets added to this base, so it must
// be set before ModuleText or MakeMenus is used.
short gRB = 0;

namespace {

// Texts of the module: gRB + 1 (capture texts), gRB + 4 (registration log lines).
enum : short { kCaptureTexts = 1, kRegistrationTexts = 4, kStateTexts = 6 };
enum : long { kExposureControl = 6 };
// Entries of the list kCaptureTexts.
enum : short { kLayerBaseName = 1, kDisabledLine = 8, kGrabberLine = 9, kNoGrabberLine = 11 };
// Failures, numbered from gRB.
enum : short { kNoGrabberError = 16, kFrameShortOfLayerError = 23 };
// Alerts for a failure: with its text, or with its number only.
enum : short { kFailureAlert = 1, kFailureNumberAlert = 2 };
// Words of the front image document's objects.
enum : short { kInfoPanorama = 5, kInfoSelection = 6 };
// Entries of the list kRegistrationTexts; ModuleText puts the grabber's name, the error number and
// the reason into them.
enum : short {
    kDigitizerFailed = 1,
    kGrabberFailed = 2,
    kGrabberRegistered = 3,
    kUnknownError = 4,
    kGrabberNotPresent = 5
};
enum : short { kLogInfo = 1024, kLogWarning = 512 };
enum : OSType { kOtherVideoPlugIn = 'VIDE', kGrabberList = 'FGRB', kGrabberSettings = 'VidS', kVideoPrefs = 'VidX' };
// Of the 88 preference bytes the first 8 carry values. SavePrefs leaves the others zero, and
// RestorePrefs accepts a record of 8 bytes or more.
enum : long { kLiveLayerCriteria = 0x800, kVideoPrefsSize = 88 };
enum : short { kCaptureIcon = 207, kPreviewIcon = 208, kCommandButton = 2 };
enum : short { kCallbackGetFreePaletteDock = 12 };
// 'FGRB': 8 bytes not read, the entry count, then the entries.
enum : long { kGrabberListHeader = 10, kGrabberEntrySize = 18 };

// For callers that cannot go on without the host's plug-in manager; MakeMenus and LogUnregistered
// ask for it themselves and accept null.
CPlugInManager* RequiredManager()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    QX_ASSERT(manager);
    return manager;
}

// The tool bar among the window's views, or null.
CToolBarPane* FindToolBar(CView* view)
{
    if (!view)
        return nullptr;
    if (auto* toolBar = dynamic_cast<CToolBarPane*>(view))
        return toolBar;
    // Searches depth first, with subviews counted from 1; the first tool bar found ends the
    // search.
    for (long n = 1; n <= view->CountSubviews(); ++n) {
        if (CToolBarPane* found = FindToolBar(view->GetNthSubview(n)))
            return found;
    }
    return nullptr;
}

// The preference manager takes the record it writes; one it could not write stays ours.
void StorePref(ResType type, Handle record)
{
    if (UpdateOrAddPrefResource(type, gRB, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

CToolBarPane* ToolBarOf(CBenchMainDocument* document)
{
    // A null document ends as a null tool bar, so EnableGrabButtons can pass on windows that hold
    // no image document.
    return FindToolBar(document ? document->GetWindow() : nullptr);
}

CLayer* LiveLayer(CLayerManager* layers)
{
    return layers ? layers->GetLayerBelow(nullptr, kLiveLayerCriteria) : nullptr;
}

CGrabberPreviewLayer* LivePreviewLayer(CLayerManager* layers)
{
    // Null both without a live layer and when that layer is of another class.
    return dynamic_cast<CGrabberPreviewLayer*>(LiveLayer(layers));
}

bool DeepGrey(CLayer* layer)
{
    // The image is tested first, so a layer without one counts as not deep grey.
    return layer->GetImage() && layer->IsDeepGreyscaleLayer();
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CCaptureHub(plugIn);
}

CCaptureHub::CCaptureHub(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gCaptureHub = this;
    // Must come before RegisterVideoStates, whose names are loaded through ModuleText from lists
    // numbered from gRB. The registry and the broadcaster are made here too because
    // DispatchPlugMessage and SavePrefs use them without a test for null.
    gRB = GetResBase();
    registry = new CGrabberRegistry;
    previewBroadcaster = new CPreviewBroadcaster(this);
    RegisterVideoStates();
}

void CCaptureHub::RegisterVideoStates()
{
    MStateSaverManager* states = MStateSaverManager::sStateSaver;
    QX_ASSERT(states);
    auto name = [&](short entry) { return ModuleText(kStateTexts, entry, {}); };
    // Each row holds a name entry, a control number and a display format. The rows are picked
    // below by their index and not by their entry: control(1) is entry 3 with control 7. The
    // special strategies are put between them, so the names are registered in the order 1, 2, 3,
    // 4, 7, 12, 13, 14, 5, 6.
    const struct {
        short entry;
        long control;
        const char* format;
    } controls[] = { { 1, kExposureControl, "%1ms" }, { 3, 7, "%1" }, { 4, 8, "%1" }, { 12, 0x10001, "%1" },
        { 13, 11, "%1 levels" }, { 14, 12, "%1 levels" } };
    auto control = [&](int n) {
        return new MVideoStateStrategy(controls[n].control, name(controls[n].entry), CBetterString(controls[n].format));
    };
    states->RegisterStrategy(control(0));
    states->RegisterStrategy(new MVideoBinStateStrategy(name(2)));
    states->RegisterStrategy(control(1));
    states->RegisterStrategy(control(2));
    states->RegisterStrategy(new MVideoDigGainStateStrategy(name(7)));
    for (int n = 3; n < 6; ++n)
        states->RegisterStrategy(control(n));
    states->RegisterStrategy(new MVideoLUTStateStrategy(name(5)));
    states->RegisterStrategy(new MVideoCEStateStrategy(name(6)));
}

CCaptureHub::~CCaptureHub()
{
    // The member is already null while the broadcaster is being destroyed, so code reached from
    // its destructor finds null and not a half-destroyed object.
    delete std::exchange(previewBroadcaster, nullptr);
    delete registry;
    // If another hub has put itself in the global pointer meanwhile, it stays there.
    if (gCaptureHub == this)
        gCaptureHub = nullptr;
}

void CCaptureHub::MakeMenus()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    // A plug-in with this signature switches the module off: no menu items are added, and
    // AppStartingUp, which reads the flag, registers no grabbers. The flag therefore has to be
    // decided before start-up goes on.
    if (manager && manager->GetPlugInSignature(kOtherVideoPlugIn)) {
        disabled = true;
        return;
    }
    // Set-up, a separator, then the four acquisitions; each text is an entry of the module's list gRB.
    struct Item {
        short text;
        short command;
    };
    const Item items[] = { { 1, kSetupVideoCommand }, { 0, -1 }, { 2, kTimelapseCommand }, { 3, kZStackCommand },
        { 4, kMultiChannelZStackCommand }, { 5, kMultiChannelTimeCommand } };
    // Makes the module's resources current, so that GetIndString finds the list gRB.
    CPlugLoader own(this);
    for (const Item& item : items) {
        // A Pascal string of length 1 holding a hyphen. The separator has text number 0, so it
        // keeps this text, and its negative command becomes 0.
        Str255 text = { 1, '-' };
        if (item.text > 0) {
            // GetIndString returns no status, so the resource error is read straight after it,
            // before another resource call can replace it.
            GetIndString(text, gRB, item.text);
            FailIfOSErr(ResError());
        }
        InstallMenuItem(kAcquisitionMenu, -1, text, item.command < 0 ? 0 : gRB + item.command);
    }
}

void CCaptureHub::AppStartingUp()
{
    if (disabled) {
        Log(ModuleText(kCaptureTexts, kDisabledLine, {}), kLogWarning);
        return;
    }
    // The grabbers have to be in the registry before RestorePrefs hands it their saved settings. A
    // host without a free dock ends start-up with a failure before the palette is made.
    RegisterPlugins();
    RegisterVDIGs();
    CPaletteDock* dock = GetNewDock();
    FailIfNull(dock);
    controlPalette = new CVideoSliderPalette(dock, this);
    dock->AddPalette(controlPalette);
    controlPalette->MakeAvailableToUser(true);
    RestorePrefs();
    // From here on the application's notices arrive in ProviderChanged, which fits out image
    // documents.
    if (gApplication)
        DependUpon(gApplication);
}

void CCaptureHub::UpdateMenus()
{
    if (!disabled) {
        EnableCommand(gRB + kSetupVideoCommand);
        // The acquisitions need a grabber and an image document in front; video set-up is enabled
        // without either.
        if (currentGrabber && FrontImageDocument())
            EnableAcqDialogMenuCommands();
    }
    CAutoModule::UpdateMenus();
}

void CCaptureHub::DoCommand(long command)
{
    if (disabled)
        return;
    // The host hears only the module's answer, not its failures: the user is told of them here.
    try {
        DoModuleCommand(command);
    } catch (const CException&) {
        ReportFailure();
    }
}

void CCaptureHub::DoModuleCommand(long command)
{
    // The first two commands belong to the tool bar buttons made in SetupImageDoc and have fixed
    // numbers. The menu commands are offsets from gRB, as MakeMenus installed them, so the two
    // kinds must be compared differently.
    if (command == kCmdCaptureOne) {
        DoCaptureOne();
    } else if (command == kCmdSwitchToPreview) {
        DoSwitchToPreview();
    } else if (command == gRB + kSetupVideoCommand) {
        DoSetupVideo();
        ReportGrabberConfig();
    } else if (command == gRB + kTimelapseCommand) {
        DoCaptureTimelapse();
    } else if (command == gRB + kZStackCommand) {
        DoAcquireZStack();
    } else if (command == gRB + kMultiChannelZStackCommand) {
        DoAcquireMultiChannelZStack();
    } else if (command == gRB + kMultiChannelTimeCommand) {
        DoAcquireMultiChannelTime();
    } else {
        CAutoModule::DoCommand(command);
    }
}

void CCaptureHub::DoSetupVideo()
{
    // With the Option key down the current grabber is deselected, and live video stopped, before
    // the dialog opens.
    if (GetModifiers() & optionKey)
        SetCurrentGrabber(nullptr);
    CPlugLoader own(this);
    CVideoSetupDlg dialog(gRB, gApplication, registry);
    dialog.DoModalDialog(kOKCommand);
}

Boolean CCaptureHub::DoMenuCommand(short, short)
{
    return false;
}

void CCaptureHub::Idle()
{
    if (controlPalette)
        controlPalette->Idle();
}

CPaletteDock* CCaptureHub::GetNewDock()
{
    long dock = 0;
    // The host writes the dock's address into a long. An error gives null, which AppStartingUp
    // turns into a failure.
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

short CCaptureHub::DispatchPlugMessage(short message, void* data)
{
    // The message number alone decides what data points to, so sender and case must agree on the
    // type. Messages handled here return noErr and raise their failures instead of returning them;
    // unknown ones go to the base class.
    switch (message) {
    case kPlugMsgAboutToClose:
        AboutToClose();
        break;
    case kCaptureMsgGetGrabber:
        RegisterGrabber(static_cast<TGetGrabberInfo*>(data));
        break;
    case kCaptureMsgGetCurrentGrabber:
        FailIfNull(data);
        *static_cast<CFrameGrabber**>(data) = currentGrabber;
        break;
    case kCaptureMsgSetCurrentGrabber:
        FailIfNull(data);
        SetCurrentGrabber(static_cast<CFrameGrabber*>(data));
        break;
    case kCaptureMsgGetFrameAndVideoRects: {
        FailIfNull(data);
        Rect* rects = static_cast<Rect*>(data);
        if (!currentGrabber) {
            SetRect(&rects[0], 0, 0, 0, 0);
            SetRect(&rects[1], 0, 0, 0, 0);
            break;
        }
        // The first rectangle is input as well as output: an empty one is filled from the grabber,
        // a given one is used as it stands. CalculateVideoRect may then change both.
        if (EmptyRect(&rects[0]))
            currentGrabber->GetFrameRect(&rects[0]);
        CalculateVideoRect(&rects[0], &rects[1]);
        break;
    }
    case kCaptureMsgGetFrameRect:
        FailIfNull(data);
        if (currentGrabber) {
            currentGrabber->CalcRects();
            currentGrabber->GetFrameRect(static_cast<Rect*>(data));
        } else {
            SetRect(static_cast<Rect*>(data), 0, 0, 0, 0);
        }
        break;
    case kCaptureMsgGetPreviewBroadcaster:
        FailIfNull(data);
        *static_cast<CPreviewBroadcaster**>(data) = previewBroadcaster;
        break;
    case kCaptureMsgSubscribePreview:
        FailIfNull(data);
        previewBroadcaster->SubscribePreview(static_cast<CCollaborator*>(data));
        break;
    case kCaptureMsgUnsubscribePreview:
        FailIfNull(data);
        previewBroadcaster->UnsubscribePreview(static_cast<CCollaborator*>(data));
        break;
    case kCaptureMsgSetRequestedRect:
        FailIfNull(data);
        previewBroadcaster->SetRequestedRect(static_cast<Rect*>(data));
        break;
    case kCaptureMsgResetRequestedRect:
        previewBroadcaster->ResetRequestedRect();
        break;
    case kCaptureMsgAutoExposure:
        CalculateAutomaticExposure();
        break;
    case kCaptureMsgFrameCaptured:
        // This is a notice and not a request, so a missing layer or grabber is passed over without
        // a failure.
        if (data && currentGrabber)
            currentGrabber->AddUserData(*static_cast<CLayer*>(data));
        break;
    case kCaptureMsgCaptureFrame:
        QX_ASSERT(data);
        // Both rectangles are null here and go on to the grabber as they are.
        CaptureFrame(*static_cast<CGWorld*>(data), nullptr, nullptr);
        break;
    case kCaptureMsgGetSelectionArea:
        QX_ASSERT(data);
        CalcSelectionArea(static_cast<RgnHandle>(data));
        break;
    case kCaptureMsgControlExists: {
        QX_ASSERT(data);
        auto* exists = static_cast<TControlExists*>(data);
        exists->exists = controlPalette && controlPalette->GetControlPaneByID(exists->controlID) ? 1 : 0;
        break;
    }
    case kCaptureMsgRebroadcastFrame:
        if (data)
            SendFrameCapturedMessage(static_cast<CLayer*>(data));
        break;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
    return noErr;
}

void CCaptureHub::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Grabber changes are sent on to the hub's own dependents and then to the base class, so
    // nobody has to depend on each grabber. Document notices end here.
    switch (reason) {
    case kGrabberSelected:
    case kGrabberDeselected:
    case kGrabberDestroyed:
    case kGrabberControlChanged:
    case kGrabberStateRestored:
    case 'GRBW':
    case 'GRBX':
    case 'GRBZ':
    case 'GRB[':
        BroadcastChange(reason, info);
        break;
    case 'Doc+':
        // With 'Doc+' info points to a variable that holds the document's pointer; with 'Doc=' and
        // 'Doc!' info is that pointer itself. The extra dereference must stay in this case alone.
        if (info)
            if (auto* document = dynamic_cast<CBenchMainDocument*>(*static_cast<CCollaborator**>(info)))
                SetupImageDoc(document);
        return;
    case 'Doc=':
    case 'Doc!':
        if (auto* document = dynamic_cast<CBenchMainDocument*>(static_cast<CCollaborator*>(info)))
            SetupImageDoc(document);
        return;
    default:
        break;
    }
    CAutoModule::ProviderChanged(provider, reason, info);
}

void CCaptureHub::AboutToClose()
{
    if (disabled)
        return;
    // Saving is the first step because SavePrefs reads the grabbers' settings out of the registry
    // that the second step deletes.
    FinishAfter([this] { SavePrefs(); },
        [this] {
            // Live video ends while the grabber it shows is still there.
            previewBroadcaster->Stop();
            currentGrabber = nullptr;
            // The palette's panes go while the grabbers they show are still there.
            if (controlPalette)
                controlPalette->MakeControlPanes();
            delete registry;
            // An empty registry takes the place of the old one, so code that still runs before the
            // destructor finds a usable object, and the destructor has one to delete.
            registry = new CGrabberRegistry;
        });
}

void CCaptureHub::SetCurrentGrabber(CFrameGrabber* grabber)
{
    // Read before Stop, because afterwards it could no longer be told whether live video has to
    // start again at the end. No live video runs while the grabbers are exchanged.
    const bool previewRunning = previewBroadcaster->IsRunning();
    previewBroadcaster->Stop();
    // The same two variables go through both Select calls, so what the old grabber leaves in them
    // reaches the new one. Without an old grabber the new one gets 0 and false.
    short lockCount = 0;
    bool previewWasRunning = false;
    if (currentGrabber)
        currentGrabber->Select(false, &lockCount, &previewWasRunning);
    currentGrabber = grabber;
    if (grabber) {
        grabber->Select(true, &lockCount, &previewWasRunning);
        EnableGrabButtons(true);
    } else {
        // With no grabber left to send a notice, the hub tells its dependents itself.
        BroadcastChange(kNoGrabber, this);
        EnableGrabButtons(false);
    }
    if (previewRunning)
        previewBroadcaster->Start();
}

void CCaptureHub::SavePrefs()
{
    // A null handle means there is nothing to store, and a record saved earlier stays as it is.
    if (Handle settings = registry->SaveGrabberSettings())
        StorePref(kGrabberSettings, settings);
    Handle prefs = NewHandleClear(kVideoPrefsSize);
    FailIfNull(prefs);
    // Bytes 0 to 3 hold the depth choice, 4 and 5 the vertical offset, 6 and 7 the horizontal one,
    // all big-endian so the record reads the same on each processor. A horizontal offset of -2 is
    // stored as FF FE, and the SInt16 cast in RestorePrefs makes it -2 again. Change both methods
    // together.
    auto* bytes = reinterpret_cast<UInt8*>(*prefs);
    toolbox::StoreBE32(bytes, UInt32(newLayerDepthChoice));
    toolbox::StoreBE16(bytes + 4, UInt16(videoOffset.v));
    toolbox::StoreBE16(bytes + 6, UInt16(videoOffset.h));
    StorePref(kVideoPrefs, prefs);
}

void CCaptureHub::RestorePrefs()
{
    if (Handle settings = GetPrefResource(kGrabberSettings, gRB, kUserPrefLevel)) {
        registry->RestoreGrabberSettings(settings);
        DisposeHandle(settings);
    }
    if (Handle prefs = GetPrefResource(kVideoPrefs, gRB, kUserPrefLevel)) {
        // A shorter record is ignored as a whole, and the depth choice and offset keep their
        // present values.
        if (GetHandleSize(prefs) >= 8) {
            const auto* bytes = reinterpret_cast<const UInt8*>(*prefs);
            newLayerDepthChoice = SInt32(toolbox::LoadBE32(bytes));
            videoOffset.v = SInt16(toolbox::LoadBE16(bytes + 4));
            videoOffset.h = SInt16(toolbox::LoadBE16(bytes + 6));
        }
        DisposeHandle(prefs);
    }
    ReportGrabberConfig();
}

void CCaptureHub::ReportGrabberConfig()
{
    if (!gSessionLog)
        return;
    if (!currentGrabber) {
        Log(ModuleText(kCaptureTexts, kNoGrabberLine, {}), kLogInfo);
        return;
    }
    // Stays in the log line when the grabber's input number names no entry in its list.
    CBetterString input("unknown");
    {
        // The grabber's own resources are current only within this block; ModuleText below loads
        // from this module.
        CPlugLoader grabberResources(currentGrabber->GetPlugIn());
        CStringTable inputs;
        unsigned long count = 0;
        currentGrabber->GetInputList(&inputs, &count);
        const long chosen = currentGrabber->GetInput();
        // Inputs count from 1: with three inputs, 0 and 4 both leave the text unchanged.
        if (chosen >= 1 && chosen <= inputs.GetNumItems() && inputs.NthItem(chosen))
            input = *inputs.NthItem(chosen);
    }
    Log(ModuleText(kCaptureTexts, kGrabberLine, { currentGrabber->GetName(), input }), kLogInfo);
}

void CCaptureHub::ReportFailure()
{
    // A silent failure is either a cancel or one the user has been told of already.
    if (gLastError == kSilentFailure)
        return;
    // The loaders below change the current resource file, and the caller may be in the middle of
    // its own resource work, so the file is put back on every way out.
    const short savedResFile = CurResFile();
    ScopeGuard restore([savedResFile] { UseResFile(savedResFile); });
    try {
        Str255 text = { 0 };
        {
            // The grabber's plug-in is loaded only if there is one, so that its error texts can be
            // found. The block ends before the alerts, which are resources of this module.
            std::optional<CPlugLoader> grabberTexts;
            if (currentGrabber && currentGrabber->GetPlugIn())
                grabberTexts.emplace(currentGrabber->GetPlugIn());
            PlugInErrorTexts plugInTexts;
            GetErrorMsgText(short(gLastError), gLastMessage, text);
        }
        Str255 number;
        NumToString(gLastError, number);
        const Str255 empty = { 0 };
        CPlugLoader own(this);
        // The alert with a text gets the text first and the number second. Without a text the
        // number takes the first place as well, and the other alert is shown.
        if (text[0] != 0) {
            ParamText(text, number, empty, empty);
            Alert(short(gRB + kFailureAlert), nullptr);
        } else {
            ParamText(number, number, empty, empty);
            Alert(short(gRB + kFailureNumberAlert), nullptr);
        }
        // Marks the failure as told, so a handler further out that calls ReportFailure for it
        // shows no second alert.
        gLastError = kSilentFailure;
    } catch (...) {
        // Telling of a failure must not raise another.
    }
}

void CCaptureHub::Broadcast(short message, void* data)
{
    RequiredManager()->SendToEachModule(message, data);
}

void CCaptureHub::SendStartMessage()
{
    // The message goes out on each call, and the count rises only after it: if sending fails, no
    // stop message is owed.
    Broadcast(kCaptureMsgCaptureStarting, nullptr);
    ++startStopMessageCount;
}

void CCaptureHub::SendStopMessage()
{
    if (startStopMessageCount <= 0) {
        startStopMessageCount = 0;
        quorvex_assertion_failed("startStopMessageCount >= 0", __FILE__, __LINE__);
    }
    // Only the outermost stop is broadcast. Two nested captures take the count from 0 to 1 to 2;
    // the first stop brings it to 1 and sends nothing, the second brings it to 0 and sends the
    // finished message.
    if (--startStopMessageCount == 0)
        Broadcast(kCaptureMsgCaptureFinished, nullptr);
}

void CCaptureHub::SendFrameCapturedMessage(CLayer* layer)
{
    Broadcast(kCaptureMsgFrameCaptured, layer);
}

void CCaptureHub::CalculateVideoRect(Rect* frame, Rect* layer)
{
    if (!currentGrabber)
        return;
    // Both rectangles are input and output, and only the frame is moved by the user's offset.
    // Without a grabber both are left untouched, so callers must not read a result in that case.
    CentreVideoRects(frame, layer);
    OffsetRect(frame, videoOffset.h, videoOffset.v);
}

void CCaptureHub::LayerSizeChanged(const CRect& oldBounds, const CRect& newBounds)
{
    if (!currentGrabber)
        return;
    // CalculateVideoRect changes what it is given, so each call works on copies. The untouched
    // oldBounds are still needed below, to see whether the video filled the old layer's width and
    // height.
    Rect frameOld, layerOld = oldBounds, frameNew, layerNew = newBounds;
    currentGrabber->GetFrameRect(&frameOld);
    CalculateVideoRect(&frameOld, &layerOld);
    currentGrabber->GetFrameRect(&frameNew);
    CalculateVideoRect(&frameNew, &layerNew);
    // Where the new layer's corner lies in the old video: past the old video's start when the old layer showed
    // video across its whole width (or height), before it otherwise.
    Rect r = newBounds;
    const short dh
        = layerOld.right - layerOld.left == oldBounds.right - oldBounds.left ? frameOld.left : -layerOld.left;
    const short dv = layerOld.bottom - layerOld.top == oldBounds.bottom - oldBounds.top ? frameOld.top : -layerOld.top;
    OffsetRect(&r, dh, dv);
    // The old offset is already part of frameNew and cancels out, so the next frame starts at r.
    // With offset 0, newBounds.left 0, frameOld.left 270 and frameNew.left 290, r.left is 270 and
    // the offset becomes 0 + 270 - 290 = -20; the next frame then starts at 290 - 20 = 270, and
    // the picture keeps its place.
    videoOffset.h = SInt16(videoOffset.h + r.left - frameNew.left);
    videoOffset.v = SInt16(videoOffset.v + r.top - frameNew.top);
}

void CCaptureHub::CalcSelectionArea(RgnHandle rgn)
{
    QX_ASSERT(rgn);
    if (!currentGrabber) {
        // The region is emptied before the failure is raised, so the caller is not left with an
        // older area.
        SetEmptyRgn(rgn);
        Failure(gRB + kNoGrabberError, 0);
    }
    Rect frame;
    currentGrabber->GetFrameRect(&frame);
    tImageDocInfo info;
    GetImageDocInfo(&info);
    auto* panorama = reinterpret_cast<CLayerPanorama*>(info.words[kInfoPanorama]);
    // Without a panorama the whole frame is the area. With one, the area is first built in image
    // coordinates, cut by a selection that is not empty and by the part that shows video, and then
    // mapped to the frame: if image columns 0 to 100 lie on frame columns 270 to 370, a selection
    // from 10 to 30 becomes 280 to 300.
    CRegion area(frame);
    if (panorama) {
        Rect image;
        panorama->GetImageSrcFrame(&image);
        area = image;
        if (auto* selection = reinterpret_cast<CImageSelection*>(info.words[kInfoSelection])) {
            RgnHandle selected = selection->GetSelectionRgn();
            // The selection region is disposed of here on every way out, so it is the caller's to
            // free.
            QX_ASSERT(selected);
            ScopeGuard dispose([&] { DisposeRgn(selected); });
            if (!EmptyRgn(selected))
                area &= CRegion(selected);
        }
        CalculateVideoRect(&frame, &image);
        area &= CRegion(image);
        area.Map(CRect(image), CRect(frame));
    }
    Rect even;
    area.GetBounds(&even);
    // An odd width loses its last column: 10 to 15 becomes 10 to 14.
    if ((even.right - even.left) % 2 != 0) {
        even.right -= 1;
        if (even.right == even.left)
            even.right = short(even.left + 2);
    }
    area &= CRegion(even);
    CopyRgn(area, rgn);
}

CLayer* CCaptureHub::CaptureToNewLayer(CLayerManager* layers, unsigned char* name, short depth)
{
    SetWatchCursor();
    // Sent outside the try block, so the handler sends a stop message only for a start that went
    // out.
    SendStartMessage();
    CLayer* layer = nullptr;
    try {
        // A layer is made only for a frame that fills it: pixels no camera took would pass for data.
        if (!currentGrabber)
            Failure(gRB + kNoGrabberError, 0);
        Rect frame, bounds = {};
        // Without a panorama the bounds stay empty, and CaptureRects then fails before any layer
        // is made.
        if (CImageView* panorama = layers->GetPanorama())
            panorama->GetImageSrcFrame(&bounds);
        CaptureRects(&frame, &bounds);
        // The caller's buffer is filled when its name is empty, so it must be a writable Str255
        // and not a constant.
        if (name[0] == 0) {
            CBetterString generated = ModuleText(kCaptureTexts, kLayerBaseName, {});
            generated += layers->GetNextLayerID();
            generated.GetPStr(name);
        }
        layer = depth == 1 ? layers->AddNewLayer(kMarkerLayer, 1, name, false)
                           : layers->AddNewLayer(kImageLayer, depth, name, false);
        if (layer) {
            CaptureIntoLayer(layers, layer, frame, bounds);
            // The colours come before the message, so modules that hear of the new layer see it in
            // its final colours.
            TakeLiveLayerColours(layers, layer);
            SendFrameCapturedMessage(layer);
        }
    } catch (...) {
        SendStopMessage();
        throw;
    }
    SendStopMessage();
    return layer;
}

void CCaptureHub::CaptureRects(Rect* frame, Rect* layer)
{
    // The layer must come back unchanged, which means video covers all of it, and the frame must
    // lie within the sensor. If the offset moves a frame from 0 to 640 to 10 to 650 on a sensor
    // 640 wide, the common part is only 10 to 640, so the capture is refused.
    const Rect whole = *layer;
    Rect sensor, inside;
    currentGrabber->GetFrameRect(&sensor);
    *frame = sensor;
    CalculateVideoRect(frame, layer);
    if (EmptyRect(layer) || !EqualRect(layer, &whole) || !SectRect(frame, &sensor, &inside)
        || !EqualRect(&inside, frame))
        Failure(gRB + kFrameShortOfLayerError, 0);
}

void CCaptureHub::CaptureIntoLayer(CLayerManager* layers, CLayer* layer, Rect& frame, Rect& bounds)
{
    // Taken before PrepareToDrawToImage, which may make another port current. The grabber captures
    // with the caller's port, and the caller gets it back afterwards.
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    const bool drawing = layer->PrepareToDrawToImage();
    SetGWorld(port, device);
    try {
        if (!drawing)
            Failure(memFullErr, 0);
        currentGrabber->CaptureFrame(layer->GetImage(), &frame, &bounds);
    } catch (...) {
        if (drawing)
            layer->FinishDrawing();
        SetGWorld(port, device);
        // A layer without its frame must not stay in the document. It is removed and deleted here,
        // so the caller's pointer is dead once the failure is passed on.
        layers->RemoveLayer(layer, true);
        delete layer;
        throw;
    }
    layer->FinishDrawing();
    SetGWorld(port, device);
}

void CCaptureHub::TakeLiveLayerColours(CLayerManager* layers, CLayer* layer)
{
    CLayer* live = LiveLayer(layers);
    if (!live || !live->GetImage() || !layer->GetImage())
        return;
    // Colours are carried over only between two 8-bit layers or two deep grey ones; any other pair
    // leaves the new layer as it was captured.
    const bool eightBit = layer->GetLayerDepth() == 8 && live->GetLayerDepth() == 8;
    const bool deep = DeepGrey(layer) && DeepGrey(live);
    if (!eightBit && !deep)
        return;
    // A grabber that supplies its own colour table keeps it. Otherwise the layer gets the live
    // layer's colours at the depth it already has, so that it looks like the live picture.
    if (currentGrabber->GetControlValue(kControlOwnColourTable) == 0)
        layer->SetLayerDepth(layer->GetLayerDepth(), live->GetImage()->GetColours(), false, false);
    if (!deep || currentGrabber->GetControlValue(kControlOwnDeepLUT) != 0)
        return;
    auto* from = dynamic_cast<CDeepGrayGWorld*>(live->GetImage());
    auto* to = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage());
    // The table fits only an image with the same number of bits: a 12-bit live image gives nothing
    // to a 16-bit layer. The visible image is made anew after the copy, because it is derived from
    // the deep data through that table.
    if (from && to && from->GetBitsDepth() == to->GetBitsDepth()) {
        to->CopyDeepLUT(from);
        to->DeepBufferToGWorld();
    }
}

void CCaptureHub::CaptureFrame(CGWorld& image, Rect* frame, Rect* destination)
{
    if (!currentGrabber)
        Failure(gRB + kNoGrabberError, 0);
    // On success and on failure alike, the stop message goes out before FinishCapture, the reverse
    // of the order at the start.
    currentGrabber->StartCapture();
    SendStartMessage();
    try {
        currentGrabber->CaptureFrame(&image, frame, destination);
    } catch (...) {
        SendStopMessage();
        currentGrabber->FinishCapture();
        throw;
    }
    SendStopMessage();
    currentGrabber->FinishCapture();
}

short CCaptureHub::GetNewLayerDepth()
{
    // Turns the saved choice into the depth that CaptureToNewLayer passes on. Choice 6 gives 1,
    // for which that method makes a marker layer. Choices 3 and 4 ask the grabber and give 0
    // without one, as do numbers not listed, such as 5 or 14.
    switch (newLayerDepthChoice) {
    case 3:
        return currentGrabber ? currentGrabber->GetFastestDepth() : 0;
    case 4:
        return currentGrabber ? currentGrabber->GetBestDepth() : 0;
    case 6:
        return 1;
    case 7:
        return 0x82;
    case 8:
        return 0x84;
    case 9:
        return 4;
    case 10:
        return 0x88;
    case 11:
        return 8;
    case 12:
        return 15;
    case 13:
        return 32;
    case 15:
        return 0x90;
    default:
        return 0;
    }
}

CBenchMainDocument* CCaptureHub::FrontImageDocument() const
{
    // Null without a desktop, without a window, or when the front window belongs to something
    // other than an image document.
    CWindow* window = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    return window ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()) : nullptr;
}

void CCaptureHub::DoCaptureOne()
{
    SetWatchCursor();
    CBenchMainDocument* document = FrontImageDocument();
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    // A missing grabber or document is not treated as a failure: the command ends without a
    // message or a sound.
    if (!currentGrabber || !layers)
        return;
    const short depth = GetNewLayerDepth();
    Str255 name = { 0 };
    // Kept in a local so that finishing and the return to asynchronous mode reach the grabber that
    // was started, even if the current one changes during the capture. Both ways out must do these
    // two steps.
    CFrameGrabber* grabber = currentGrabber;
    grabber->SetAsync(false);
    grabber->StartCapture();
    CLayer* layer = nullptr;
    try {
        layer = CaptureToNewLayer(layers, name, depth);
    } catch (...) {
        grabber->FinishCapture();
        grabber->SetAsync(true);
        throw;
    }
    grabber->FinishCapture();
    grabber->SetAsync(true);
    // While live video runs the selection stays on it, so the picture goes on moving.
    CGrabberPreviewLayer* live = LivePreviewLayer(layers);
    if (layer && !(live && live->IsLiveOn())) {
        layers->SelectLayer(layer);
        if (CLayerPanorama* panorama = document->GetPanorama())
            panorama->Refresh();
    }
    // Reached only when no failure was raised, so the sound tells the user the capture is over.
    PlaySoundRes(gRB);
}

void CCaptureHub::DoSwitchToPreview()
{
    CBenchMainDocument* document = FrontImageDocument();
    SwitchLiveVideo(document ? document->GetLayerManager() : nullptr);
}

void CCaptureHub::SwitchLiveVideo(CLayerManager* layers)
{
    CGrabberPreviewLayer* live = LivePreviewLayer(layers);
    if (!live)
        return;
    if (live->IsLiveOn())
        live->StopLive();
    else
        live->StartLive();
}

bool CCaptureHub::IsVideoLayerVisible(CLayerManager* layers)
{
    CLayer* live = LiveLayer(layers);
    return live && live->LayerVisible();
}

void CCaptureHub::SetupImageDoc(CBenchMainDocument* document)
{
    // Several document notices lead here for the same document, so each step below first looks
    // whether its part is there already.
    if (ApplicationPlugIn(kOtherVideoPlugIn) || !document || !document->GetLayerManager() || !document->GetPanorama())
        return;
    CLayerManager* layers = document->GetLayerManager();
    if (layers->CountLayers(kLiveLayerCriteria) == 0) {
        // Adding the live layer is not an edit by the user, so the document's changed state is put
        // back; otherwise closing an untouched document could ask to save it.
        const Boolean changed = document->GetChanged();
        // Without a grabber to ask, the live layer starts at depth 8.
        layers->AddLayer(new CGrabberPreviewLayer(layers, currentGrabber ? currentGrabber->GetFastestDepth() : 8));
        document->SetChanged(changed);
    }
    if (CToolBarPane* toolBar = ToolBarOf(document)) {
        if (!toolBar->GetCmdButton(kCmdCaptureOne)) {
            toolBar->InsertCmdButton(kCmdCaptureOne, kCmdCaptureButtonsBefore, kCaptureIcon, kCommandButton, 0, 0);
            // A new document gets the button in the present state; EnableGrabButtons changes it
            // later when the grabber changes.
            toolBar->EnableToolCmd(kCmdCaptureOne, currentGrabber != nullptr);
            toolBar->AddKeyEquivalent(kCmdCaptureOne, ' ', 0);
        }
        if (!toolBar->GetCmdButton(kCmdSwitchToPreview)) {
            // Placed relative to the capture button, which therefore has to be inserted first.
            toolBar->InsertCmdButton(kCmdSwitchToPreview, kCmdCaptureOne, kPreviewIcon, kCommandButton, 0, 0);
            toolBar->AddKeyEquivalent(kCmdSwitchToPreview, 'V', 0);
        }
    }
    CLayerPanorama* panorama = document->GetPanorama();
    for (long n = 1; n <= panorama->CountSubviews(); ++n) {
        if (dynamic_cast<CVideoPanPane*>(panorama->GetNthSubview(n)))
            return;
    }
    new CVideoPanPane(panorama);
}

void CCaptureHub::EnableGrabButtons(bool enable)
{
    // Runs over all windows, not just the front one, since each image document has its own tool
    // bar. Windows without an image document give a null tool bar and are passed over.
    if (disabled || !gDesktop)
        return;
    // The desktop keeps its windows in its window list, not among its subviews.
    for (long n = 1; n <= gDesktop->GetNumWindows(); ++n) {
        CWindow* window = gDesktop->NthWindow(n);
        auto* document = window ? dynamic_cast<CBenchMainDocument*>(window->GetSupervisor()) : nullptr;
        if (CToolBarPane* toolBar = ToolBarOf(document))
            toolBar->EnableToolCmd(kCmdCaptureOne, enable);
    }
}

void CCaptureHub::RegisterPlugins()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    FailIfNull(manager);
    // The module's own grabbers go in first and so stand at the head of the registry; the loop
    // skips this plug-in to keep them from being registered twice.
    RegisterOnePlugIn(GetPlugIn());
    for (long n = 1; n <= manager->GetDirectors()->GetNumItems(); ++n) {
        auto* plugIn = dynamic_cast<CPlugIn*>(manager->GetDirectors()->NthItem(n));
        if (plugIn && plugIn != GetPlugIn())
            RegisterOnePlugIn(plugIn);
    }
}

void CCaptureHub::RegisterOnePlugIn(CPlugIn* plugIn)
{
    if (!plugIn)
        return;
    CPlugLoader loader(plugIn);
    // Get1Resource searches only the current file, which the loader has just made the plug-in's,
    // so a list in another plug-in's file is not taken for this one. A plug-in without a list
    // simply has no grabbers.
    Handle list = Get1Resource(kGrabberList, plugIn->GetResBase());
    if (!list)
        return;
    // The bytes are read through a plain pointer across calls that may move memory, so the handle
    // stays locked until the loop is done.
    HLock(list);
    const long size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const UInt8*>(*list);
    // A resource too short for its header counts as having no entries. One of 46 bytes has room
    // for two, 10 + 2 * 18; if its count says 3, the third would end at 64 and is logged as
    // failed.
    const long count = size >= kGrabberListHeader ? toolbox::LoadBE16(bytes + 8) : 0;
    for (long n = 0; n < count; ++n) {
        // RegisterEntry replaces this once it has read the entry's name, so the log can name a
        // grabber that fails later. Each entry has its own handler, and one that fails does not
        // hold up the next.
        CBetterString name("Unknown");
        try {
            // Entries that reach past the resource are not served.
            if (kGrabberListHeader + (n + 1) * kGrabberEntrySize > size)
                Failure(resNotFound, 0);
            // A failed entry before has made another file current while its failure was told.
            CPlugLoader entryLoader(plugIn);
            RegisterEntry(plugIn, bytes + kGrabberListHeader + n * kGrabberEntrySize, name);
        } catch (const CException& failure) {
            LogUnregistered(name, failure);
        }
    }
    HUnlock(list);
    ReleaseResource(list);
}

void CCaptureHub::LogUnregistered(const CBetterString& name, const CException& failure)
{
    // Hardware that is not there is an ordinary state and logged as information; other failures
    // are warnings.
    if (failure.error == kErrGrabberNotPresent) {
        Log(ModuleText(kRegistrationTexts, kGrabberNotPresent, { name }), kLogInfo);
        return;
    }
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->LoadPluginAtEndOfChain();
    Str255 text = { 0 };
    GetErrorMsgText(short(failure.error), gLastMessage, text);
    // An error without a text of its own gets the module's text for unknown errors, so the line's
    // third value is filled in either case.
    CBetterString reason = text[0] ? CBetterString(text) : ModuleText(kRegistrationTexts, kUnknownError, {});
    Log(ModuleText(kRegistrationTexts, kGrabberFailed, { name, CBetterString(long(failure.error)), reason }),
        kLogWarning);
}

void CCaptureHub::RegisterEntry(CPlugIn* plugIn, const unsigned char* entry, CBetterString& name)
{
    // An entry holds big-endian fields: at 0 the number the plug-in is asked for, at 2 the name's
    // resource number, at 6 the flags, at 10 the manufacturer and at 14 the card. The name is read
    // before the plug-in is asked, so that a refusal can be logged with it.
    Handle text = Get1Resource('STR ', SInt16(toolbox::LoadBE16(entry + 2)));
    FailIfNull(text);
    name = CBetterString(reinterpret_cast<ConstStr255Param>(*text));
    TGetGrabberInfo info = { SInt16(toolbox::LoadBE16(entry)), nullptr };
    // The module answers its own list itself; its resources are current already.
    const short answer = plugIn == GetPlugIn() ? DispatchPlugMessage(kCaptureMsgGetGrabber, &info)
                                               : plugIn->CallPlugInQuietly(kCaptureMsgGetGrabber, &info);
    if (answer != noErr)
        Failure(answer, 0);
    // An answer of noErr without a grabber is a failure too.
    FailIfNull(info.grabber);
    // From here the grabber is owned by this method, and a failure before it is enrolled deletes
    // it.
    std::unique_ptr<CFrameGrabber> grabber(info.grabber);
    grabber->SetName(name);
    grabber->SetFlags(long(SInt32(toolbox::LoadBE32(entry + 6))));
    grabber->SetManufacturer(toolbox::LoadBE32(entry + 10));
    grabber->SetCardID(toolbox::LoadBE32(entry + 14));
    Enrol(std::move(grabber));
}

void CCaptureHub::Enrol(std::unique_ptr<CFrameGrabber> grabber)
{
    // The pointer is released only after the insertion, so a failure while inserting still deletes
    // the grabber. Positions count from 1, which makes the number of items plus 1 the end of the
    // list.
    registry->InsertAtIndex(grabber.get(), registry->GetNumItems() + 1);
    CFrameGrabber* registered = grabber.release();
    // Makes the grabber's later changes arrive in ProviderChanged, which sends them on.
    DependUpon(registered);
    Log(ModuleText(kRegistrationTexts, kGrabberRegistered, { registered->GetName() }), kLogInfo);
}

void CCaptureHub::RegisterVDIGs()
{
    // Video digitizer components exist only where the system's second dynamic library is present; on this
    // platform only those registered in the process are found.
    if (!gImportFlags.libraryFlag2)
        return;
    CPlugLoader own(this);
    // Zero fields match any value, so the search goes through the digitizers of every subtype and
    // manufacturer. Each call continues after the component it is given, and null starts at the
    // beginning.
    ComponentDescription looking = { videoDigitizerComponentType, 0, 0, 0, 0 };
    for (Component component = FindNextComponent(nullptr, &looking); component;
         component = FindNextComponent(component, &looking)) {
        try {
            Enrol(std::make_unique<CVDIGFrameGrabber>(component));
        } catch (const CException& failure) {
            // The digitizer could not be made into a grabber, so its name is asked from the
            // Component Manager, which fills this handle. The loop then goes on with the next
            // component.
            Handle name = NewHandle(0);
            FailIfNull(name);
            ScopeGuard dispose([name] { DisposeHandle(name); });
            FailIfOSErr(GetComponentInfo(component, nullptr, name, nullptr, nullptr));
            HLock(name);
            const CBetterString componentName(reinterpret_cast<ConstStr255Param>(*name));
            HUnlock(name);
            Log(ModuleText(kRegistrationTexts, kDigitizerFailed, { componentName, CBetterString(long(failure.error)) }),
                kLogWarning);
        }
    }
}

void CCaptureHub::RegisterGrabber(TGetGrabberInfo* info)
{
    FailIfNull(info);
    // The same test grabber is made whatever number the entry asks for. RegisterEntry takes
    // ownership of it and gives it its name and flags.
    info->grabber = new CTestFrameGrabber;
}

CBetterString CCaptureHub::ModuleText(short list, short index, std::initializer_list<CBetterString> values)
{
    // Other plug-ins' resources may be current when a text is needed, so the module's own are made
    // current for the length of this call.
    CPlugLoader own(this);
    CBetterString text;
    text.LoadIndString(short(gRB + list), index);
    // The values replace %1, %2 and so on in their order: with the values Camera and 5, the text
    // "%1: error %2" becomes "Camera: error 5". An empty list leaves the text as loaded, which is
    // how the display names of the video states are fetched.
    short n = 1;
    for (const CBetterString& value : values) {
        CBetterString placeholder("%");
        placeholder += n++;
        text.Replace(placeholder, value);
    }
    return text;
}

void CCaptureHub::Log(const CBetterString& text, short level)
{
    // Without a session log the text is dropped, so callers need not test for one.
    if (gSessionLog)
        gSessionLog->AddMessage(text, level);
}
