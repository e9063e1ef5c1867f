#pragma once

// The acquisition manager: the module that owns every frame grabber (its registry), keeps one of them current,
// turns frames into new layers of image documents and tells every module when a capture starts, when the
// outermost one ends and which layer it made. Other modules reach the camera only through its messages
// 10900-10927.

#include "automation/CAutoModule.h"
#include "foundation/CBetterString.h"
#include "plugin-host/CFrameGrabber.h"

#include <memory>

class CBenchMainDocument;
struct CException;
class CFrameGrabber;
class CGrabberRegistry;
class CGWorld;
class CPaletteDock;
class CProgress;
class CPreviewBroadcaster;
class CVideoSliderPalette;
class CVideoControlPane;
class CLayer;
class CLayerManager;
class CRect;

// Messages of the acquisition manager (data in the comments); those camera plug-ins use are beside CFrameGrabber.
enum : short {
    kCaptureMsgSetCurrentGrabber = 10911, // CFrameGrabber*
    kCaptureMsgGetPreviewBroadcaster = 10912, // CPreviewBroadcaster**
    kCaptureMsgSubscribePreview = 10913, // CCollaborator*
    kCaptureMsgUnsubscribePreview = 10914, // CCollaborator*
    kCaptureMsgGetFrameAndVideoRects = 10916, // Rect[2]: frame, video
    kCaptureMsgGetFrameRect = 10917, // Rect*
    kCaptureMsgFrameCaptured = 10918, // CLayer*, broadcast
    kCaptureMsgSetRequestedRect = 10919, // Rect*
    kCaptureMsgResetRequestedRect = 10920, // none
    kCaptureMsgAutoExposure = 10921, // none
    kCaptureMsgCaptureFrame = 10922, // CGWorld*
    kCaptureMsgControlExists = 10926, // TControlExists*
    kCaptureMsgCaptureStarting = 10924, // broadcast
    kCaptureMsgCaptureFinished = 10925 // broadcast
};

// The module's menu commands, numbered from its resource base: video set-up, time-lapse, z-stack, multi-channel
// z-stack and multi-channel time-lapse acquisition.
enum : short {
    kSetupVideoCommand = 0,
    kTimelapseCommand = 1,
    kZStackCommand = 2,
    kMultiChannelZStackCommand = 3,
    kMultiChannelTimeCommand = 4,
    kLastAcquisitionCommand = kMultiChannelTimeCommand
};
// The host menu that receives them.
enum : short { kAcquisitionMenu = 130 };

// Commands of the capture buttons of image windows.
enum : long { kCmdSwitchToPreview = 10252, kCmdCaptureOne = 10253, kCmdCaptureButtonsBefore = 10255 };

// The change code the module broadcasts when no grabber is current any more.
enum : long { kNoGrabber = 'nGRB' };

// The record of message 10926: whether the control palette shows a pane for the control.
struct TControlExists {
    SInt32 controlID;
    SInt32 exists;
};

class CCaptureHub : public CAutoModule {
public:
    explicit CCaptureHub(CPlugIn* plugIn);
    ~CCaptureHub() override;

    void MakeMenus() override;
    void UpdateMenus() override;
    void AppStartingUp() override;
    void DoCommand(long command) override;
    Boolean DoMenuCommand(short menu, short item) override;
    void Idle() override;
    short DispatchPlugMessage(short message, void* data) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Message 45: the settings saved, every grabber deleted.
    virtual void AboutToClose();
    // The video set-up dialog; with the Option key down it opens with no grabber chosen.
    virtual void DoSetupVideo();
    // The acquisition dialogs, modal, capturing into the front image document.
    virtual void DoCaptureTimelapse();
    virtual void DoAcquireZStack();
    virtual void DoAcquireMultiChannelZStack();
    virtual void DoAcquireMultiChannelTime();
    // Enables the acquisition dialogs: time-lapse; z-stacks when a focus manager is installed; the multi-channel
    // ones when there are filter devices or saved states to set the channels with.
    void EnableAcqDialogMenuCommands();
    // Shows the last failure in the module's alert, with the text the current grabber's plug-in or the
    // application gives for it; once only: afterwards the failure counts as told.
    virtual void ReportFailure();
    // A free palette dock of the host; null when it has none.
    virtual CPaletteDock* GetNewDock();
    virtual CFrameGrabber* GetCurrentGrabber() const { return currentGrabber; }
    // Moves the capture nesting and the preview from the old grabber to the new one.
    virtual void SetCurrentGrabber(CFrameGrabber* grabber);
    virtual CPreviewBroadcaster* GetPreviewBroadcaster() const { return previewBroadcaster; }
    virtual void SavePrefs();
    virtual void RestorePrefs();
    // The current grabber and its input, one line in the session log.
    void ReportGrabberConfig();
    // A text of the module's list gRB + list (its resources current), with "%1" ... replaced.
    CBetterString ModuleText(short list, short index, std::initializer_list<CBetterString> values);

    // A new layer holding one frame of the current grabber, bracketed by the start and stop broadcasts. An empty
    // name (length-prefixed) receives the generated one. Null when the layer manager made no layer. Without a
    // grabber, or when the shown part of its frame does not fill the document, it fails and makes no layer.
    virtual CLayer* CaptureToNewLayer(CLayerManager* layers, unsigned char* name, short depth);
    // One frame into the caller's image; null rectangles let the grabber choose.
    void CaptureFrame(CGWorld& image, Rect* frame, Rect* destination);
    virtual short GetNewLayerDepth();
    virtual void DoCaptureOne();
    // V and the live button: switches the front document's live video on (its live layer current) or off.
    virtual void DoSwitchToPreview();
    void SwitchLiveVideo(CLayerManager* layers);
    virtual bool IsVideoLayerVisible(CLayerManager* layers);
    // Gives the document the live layer and the capture buttons, where missing.
    virtual void SetupImageDoc(CBenchMainDocument* document);
    virtual void EnableGrabButtons(bool enable);

    virtual void RegisterPlugins();
    virtual void RegisterOnePlugIn(CPlugIn* plugIn);
    virtual void RegisterVDIGs();
    virtual void RegisterGrabber(TGetGrabberInfo* info);

    // The part of the camera frame to show (frame) and the part of the layer that shows it (layer).
    virtual void CalculateVideoRect(Rect* frame, Rect* layer);
    virtual Point GetVideoOffset() const { return videoOffset; }
    virtual void SetVideoOffset(Point offset) { videoOffset = offset; }
    // Keeps the live layer showing the same part of the frame when it is cropped from oldBounds to newBounds.
    virtual void LayerSizeChanged(const CRect& oldBounds, const CRect& newBounds);
    // The part of the camera frame the user selected in the front image document (the whole frame without one),
    // in frame coordinates and of even width.
    void CalcSelectionArea(RgnHandle rgn);

    // Sets the current grabber's exposure so that the brightest pixel of the selection lies between 80 % of
    // saturation and saturation; live video pauses meanwhile.
    virtual void CalculateAutomaticExposure();
    // One frame of the selection: its brightest value, the target and the saturation level.
    void CaptureExposureFrame(long& brightest, long& target, long& saturation);
    // A 32-bit pixel's largest colour byte in all three.
    static short ConvertRGBToRGBMaxProc(void* pixel, long refCon);

    void SendStartMessage();
    void SendStopMessage();
    void SendFrameCapturedMessage(CLayer* layer);

    CGrabberRegistry* GetRegistry() const { return registry; }
    CVideoSliderPalette* GetControlPalette() const { return controlPalette; }
    bool IsDisabled() const { return disabled; }
    long GetStartStopMessageCount() const { return startStopMessageCount; }
    void SetNewLayerDepthChoice(long choice) { newLayerDepthChoice = SInt32(choice); }
    long GetNewLayerDepthChoice() const { return newLayerDepthChoice; }

    // The automation tasks, by the task number of the runner's record (CCaptureHubAutomation.cpp).
    void AutoPrepareFunction(taskExecuteRec* task) override;
    void AutoDoFunction(taskExecuteRec* task) override;
    void AutoCleanUpFunction(taskExecuteRec* task) override;
    void AutoSetupDefaultState(taskSetupRec* setup) override;
    void AutoEnterSetupPanel(taskSetupRec* setup) override;
    void AutoClickSetupPanel(taskSetupRec* setup) override;
    void AutoAcceptSetupPanel(taskSetupRec* setup) override;
    void AutoTaskDescription(taskSetupRec* setup) override;
    // The depth code of an item of the tasks' target-depth menu.
    short TargetDepthToBitDepth(short item);
    // The image document the runner targets, or null.
    CBenchMainDocument* GetTargetDoc(taskExecuteRec* task);

private:
    // The commands of the module's menu items and of the capture buttons.
    void DoModuleCommand(long command);
    // The camera's kinds of saved state, with the application's state-saver manager.
    void RegisterVideoStates();
    CFrameGrabber* GrabberByMessage();
    void DoCaptureLayer(taskExecuteRec* task);
    // Tasks 2 and 5: set a camera control named by parameter 1 to parameter 2, or read it into parameter 2.
    void DoMoveSlider(taskExecuteRec* task);
    void DoGetControl(taskExecuteRec* task);
    // The palette's pane that parameter 1 names, when the grabber, both parameters and the pane's consent are
    // there; missingSecond is the failure for a missing parameter 2.
    CVideoControlPane* ControlPaneForTask(taskExecuteRec* task, short missingSecond);
    void DoSyncCamera(taskExecuteRec* task);
    void DoCaptureMultiple(taskExecuteRec* task);
    void DoSwitchToPreviewTask(taskExecuteRec* task);
    void Broadcast(short message, void* data);
    void Log(const CBetterString& text, short level);
    void RegisterEntry(CPlugIn* plugIn, const unsigned char* entry, CBetterString& name);
    // The session log's line for an entry that gave no grabber: a failure with its number and text, or, for a board
    // or camera not in the machine, that it is not present.
    void LogUnregistered(const CBetterString& name, const CException& failure);
    // The registry takes the grabber, the module depends on it, and the session log notes it.
    void Enrol(std::unique_ptr<CFrameGrabber> grabber);
    CBenchMainDocument* FrontImageDocument() const;
    // The part of the current grabber's frame that fills the layer rectangle (frame) and the part of the layer
    // that shows it (layer, in and out); fails unless camera pixels fill the whole layer rectangle.
    void CaptureRects(Rect* frame, Rect* layer);
    // The grabber's frame into the new layer; a layer that cannot take it is removed and deleted.
    void CaptureIntoLayer(CLayerManager* layers, CLayer* layer, Rect& frame, Rect& bounds);
    void TakeLiveLayerColours(CLayerManager* layers, CLayer* layer);
    void FindExposure(CFrameGrabber& grabber, CProgress& progress, double exposure, double lowest, double highest);

    CGrabberRegistry* registry;
    CPreviewBroadcaster* previewBroadcaster = nullptr;
    CFrameGrabber* currentGrabber = nullptr;
    // Made at start-up; its dock owns it.
    CVideoSliderPalette* controlPalette = nullptr;
    bool disabled = false;
    SInt32 newLayerDepthChoice = 4;
    Point videoOffset = { 0, 0 };
    SInt32 startStopMessageCount = 0;
};

// The one module object, and its resource base, from which the module numbers its resources.
extern CCaptureHub* gCaptureHub;
extern short gRB;
