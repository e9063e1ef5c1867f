#pragma once

// The base of every camera and frame-grabber driver. It keeps what every grabber shares (rectangles, preview
// flag, capture nesting, name, flags, identity, sub-sampling, selection), gives a default for every operation,
// and provides the shared services: the capture state saved and restored around setting changes, selection
// moving the preview and the capture nesting from one grabber to the next, multi-frame capture into new layers
// and the capture settings as user data of a new layer. Controls are numbered: 1-22 and 0x10001-0x10002 are the
// standard ones, 23-65535 a driver's own.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <set>

class CGWorld;
class CLayer;
class CLayerManager;
class CPane;
class CPlugIn;
class CStringTable;
class CVideoControlPane;

// Frame size as a divisor of the full frame: 1, 2 or 4.
typedef long TVideoSize;

// What a setting change stops and brings back: the preview and the capture nesting.
struct TCaptureState {
    Boolean previewRunning;
    SInt16 captureLockCount;
};

enum : long {
    kFirstStandardControl = 1,
    kLastStandardControl = 22,
    kFirstCustomControl = 23,
    kLastCustomControl = 65535,
    kFirstExtraControl = 0x10001,
    kLastExtraControl = 0x10002,
    // Read only: non-zero when the driver's frames carry their own colour table / deep look-up table.
    kControlOwnColourTable = 0x20000,
    kControlOwnDeepLUT = 0x20001
};

enum : long { kSubSampleBy2 = 0x1, kSubSampleBy4 = 0x2 };

// Change codes a grabber broadcasts to its dependents.
enum : long {
    kGrabberControlChanged = 'GRBU',
    kGrabberRangeChanged = 'GRBY',
    kGrabberSelected = 'GRBR',
    kGrabberDeselected = 'GRBS',
    kGrabberStateRestored = 'GRBV',
    kGrabberDestroyed = 'GRBT',
    // The input, mode, binning or format changed: the panes of its controls are made again.
    kGrabberFormatChanged = 'GRBX',
    // The input changed: the set-up panel is made again.
    kGrabberInputChanged = 'GRBW'
};

// The data of 'GRBU': the control and its new value, the double directly after the number.
#pragma pack(push, 2)
struct TGrabberControlChange {
    SInt32 id;
    double value;
};
#pragma pack(pop)

// Texts of the standard controls' names (item = control number) and of the two extra ones (items 1 and 2).
enum : short { kControlNameStrings = 10920, kExtraControlNameStrings = 10921 };
// Message to the acquisition manager ('VMGR'): every module adds its user data to a frame captured by
// CaptureMultipleFrames (data: the layer).
enum : short { kCaptureMsgRebroadcastFrame = 10927 };
enum : OSType { kCaptureHubSignature = 'VMGR' };
// The messages between the acquisition manager and the camera plug-ins: the manager asks a plug-in for each
// grabber of its 'FGRB' list (the plug-in makes it, the manager owns it from then on); plug-ins ask the manager
// ('VMGR') for its current grabber and for the selection of the capture in frame coordinates.
enum : short {
    kCaptureMsgGetGrabber = 10900, // TGetGrabberInfo*
    kCaptureMsgGetCurrentGrabber = 10910, // CFrameGrabber**
    kCaptureMsgGetSelectionArea = 10923 // RgnHandle
};

class CFrameGrabber;

// The record of message 10900: which grabber of the plug-in's list (from 1), and the grabber it made (null on
// entry; left null for a number the plug-in does not know).
struct TGetGrabberInfo {
    SInt16 grabberNumber;
    CFrameGrabber* grabber;
};
// A plug-in fails message 10900 with this error when the board or camera of the grabber asked is not in the machine
// (the Snapper board library's own status for a missing board): the manager then registers nothing and logs that
// the grabber is not present, since nothing was set up and nothing failed.
enum : short { kErrGrabberNotPresent = 61 };

class CFrameGrabber : public CCollaborator {
public:
    // Registers the standard capture formats with the user-data module.
    CFrameGrabber();
    // Finishes every capture, deletes the driver object and broadcasts 'GRBT'.
    ~CFrameGrabber() override;
    CFrameGrabber(const CFrameGrabber&) = delete;
    CFrameGrabber& operator=(const CFrameGrabber&) = delete;

    virtual void SetupPreview();
    // The driver's own latest frame of the requested rectangle (it keeps owning it); null here.
    virtual CGWorld* CapturePreview(Rect* requested);
    virtual void TearDownPreview();
    virtual bool IsPreviewRunning();
    virtual void StartCapture();
    virtual void CaptureFrame(CGWorld* image, Rect* source, Rect* destination);
    // count frames into new layers named baseName followed by firstIndex, firstIndex + 1 ...
    virtual void CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers, long count, long depth,
        CBetterString& baseName, long firstIndex);
    // Never below 0.
    virtual void FinishCapture();
    virtual short GetCaptureLockCount();
    virtual void TerminateAllCaptures();
    virtual void GetFrameRect(Rect* rect);
    virtual void GetMaxRect(Rect* rect);
    virtual void GetVBLRect(Rect* rect);
    virtual CBetterString& GetName();
    virtual void SetName(CBetterString& newName);
    virtual long GetFlags();
    virtual void SetFlags(long newFlags);
    virtual bool GetAsync();
    virtual void SetAsync(bool async);
    virtual bool IsSelected();
    // Deselecting hands the capture nesting and the preview state out through the two variables; selecting the
    // next grabber with the same variables takes them over.
    virtual void Select(bool select, short* lockCount, bool* previewWasRunning);
    virtual unsigned long GetManufacturer();
    virtual void SetManufacturer(unsigned long code);
    virtual unsigned long GetCardID();
    virtual void SetCardID(unsigned long id);
    virtual void GetInputList(CStringTable* inputs, unsigned long* count);
    virtual void SetInput(short input);
    virtual short GetInput();
    virtual void GetInputStandardList(CStringTable* standards, unsigned long* count);
    virtual void SetInputStandard(short standard);
    virtual short GetInputStandard();
    // 2 and 4 only where the flags allow them, else 1.
    virtual void SetSubSample(TVideoSize size);
    virtual TVideoSize GetSubSample();
    virtual short GetBestDepth();
    virtual short GetFastestDepth();
    virtual short GetStatus();
    virtual short GetProgress();
    virtual void SetupDialogPane(CPane* pane);
    virtual bool DoSetupDialogCommand(long command);
    virtual void DawdleSetupDialog(long* maxSleep);
    virtual void TearDownDialogPane();
    virtual Handle SaveSettingsToHandle();
    virtual void RestoreSettingsFromHandle(Handle settings);
    virtual void MakeControls(CPane* enclosure);
    virtual std::set<long> GetListOfControls(bool forUserData);
    virtual CBetterString GetControlName(long id);
    virtual CBetterString GetCustomControlName(long id);
    virtual double GetControlValue(long id);
    // Broadcasts 'GRBU'; the base stores nothing.
    virtual void SetControlValue(long id, double value);
    virtual void ChangeControlRange(long id, CVideoControlPane* pane);
    // Stops the preview and the captures (failures swallowed).
    virtual void SaveCaptureState(TCaptureState* state);
    // Recomputes the rectangles and brings the preview and the captures back.
    virtual void RestoreCaptureState(TCaptureState* state);
    virtual CPlugIn* GetPlugIn();
    virtual void CalcRects();
    virtual void RegisterUserDataStrategies();
    // Each control of GetListOfControls(true), in ascending order, as a number variable of the layer.
    virtual void AddUserData(CLayer& layer);
    // The frame rectangle and requested, centred on each other.
    virtual void MakeTargetRects(Rect* requested, Rect* frameOut, Rect* requestedOut);
    // Colours the first band entries of the table with firstColour and the last band ones with lastColour.
    virtual void MakeSaturationBandColourTable(
        CTabHandle table, long band, RGBColor* firstColour, RGBColor* lastColour);
    // The 8-bit grey table with the darkest band entries red and the brightest blue.
    virtual void SetGraySatBand(CGWorld* image, short band);

    // The ready-made pane of a standard control (null for other ids) in the enclosure, with its range, units,
    // name and icon; -108 without the acquisition manager.
    CVideoControlPane* MakeStandardControl(CPane* enclosure, long id);

    void SetPlugIn(CPlugIn* plugIn) { itsPlugIn = plugIn; }
    // An object a driver hangs on the grabber; deleted with it.
    void SetDriverObject(CCollaborator* object) { driverObject = object; }

protected:
    Rect frameRect = { 0, 0, 0, 0 };
    Rect maxRect = { 0, 0, 0, 0 };
    Rect vblRect = { 0, 0, 0, 0 };
    CCollaborator* driverObject = nullptr;
    bool previewRunning = false;
    SInt16 captureLockCount = 0;
    bool asynchronous = true;
    CBetterString name;
    long flags = 0;
    unsigned long manufacturer = 0;
    unsigned long cardID = 0;
    TVideoSize subSample = 1;
    bool selected = false;
    CPlugIn* itsPlugIn = nullptr;
    UInt32 driverWord1 = 0;
    UInt32 driverWord2 = 0;
};
