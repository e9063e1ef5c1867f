#pragma once

// A camera model behind the DIG-16 board, and the base of every other: how the board is set up for the camera
// (its camera type, data width, active area), how the camera is started, triggered and stopped, its controls and
// its settings. The base is a complete model itself: the plain models differ only in their camera type. A model
// overrides what its camera does differently; the grabber owns one object per model and forwards to the current.

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <set>

class CGWorld;
class CPane;
class CSnapperDIG16FrameGrabber;
class CVideoControlPane;

// The data the board delivers.
enum : std::uint32_t { kDataNone = 0, kData8Bit = 1, kData16Bit = 2, kDataStream8Bit = 3, kDataStream16Bit = 4 };

class CDIG16Camera : public CCollaborator {
public:
    // -108 without a grabber; the name is item id of the model names.
    CDIG16Camera(CSnapperDIG16FrameGrabber* grabber, long id, std::uint16_t cameraType);
    ~CDIG16Camera() override;

    virtual void Initialise();
    virtual bool IsInitialised();
    virtual void Finish();
    virtual void StartGrabbing();
    virtual void PreGrab();
    virtual void TriggerGrab();
    virtual void PostGrab();
    virtual void AbortGrab();
    virtual void StopGrabbing();
    virtual long GetFrameTime();
    // Takes the board area wanted and leaves in it the area that will be delivered: here the whole frame.
    virtual void SetSourceRect(Rect* rect);
    virtual void GetFrameRect(Rect* rect);
    virtual void SetupDialogPane(CPane* pane);
    virtual bool DoSetupDialogCommand(long command);
    virtual void DawdleSetupDialog(long* maxSleep);
    virtual void TearDownDialogPane();
    virtual void MakeControls(CPane* enclosure);
    virtual std::set<long> GetListOfControls(bool forUserData);
    virtual CBetterString GetCustomControlName(long id);
    virtual double GetControlValue(long id);
    virtual void SetControlValue(long id, double value);
    virtual void ChangeControlRange(long id, CVideoControlPane* pane);
    virtual void InitSnapper();
    virtual void Init8Bit();
    virtual void Init16Bit();
    virtual void InitStream8Bit();
    virtual void InitStream16Bit();
    virtual std::uint16_t GetCameraWidth();
    virtual std::uint32_t GetDataMode();
    virtual Handle SaveSettingsToHandle();
    virtual void RestoreSettingsFromHandle(Handle settings);
    virtual bool SupportsDatastream();
    virtual void SetStreamROI(Rect* rect);
    virtual void PreStreamGrab();
    // Microseconds to add to the stream's measured duration.
    virtual long TriggerStreamGrab();
    virtual void PostStreamGrab();
    virtual short GetBestDepth();
    virtual short GetFastestDepth();
    virtual bool WantsToPostProcessGWorlds();
    virtual void PostProcess(CGWorld* temporary, CGWorld* target, Rect* source, Rect* destination);

    const CBetterString& GetName() const { return name; }
    long GetID() const { return id; }
    std::uint16_t GetCameraType() const { return cameraType; }
    bool IsGrabbing() const { return grabbing; }

protected:
    // Camera types 3-5 are started and stopped through the board's control lines.
    bool UsesMPlusControl() const { return cameraType >= 3 && cameraType <= 5; }
    void SetDataWidth(std::uint16_t width, std::uint32_t bytes, std::uint32_t format, std::uint32_t mode);
    // The board set up afresh for the camera's data width: 8-bit or deep.
    void InitDataWidth();

    CSnapperDIG16FrameGrabber* grabber;
    std::uint16_t cameraType;
    long exposure = 1;
    Rect sourceRect = { 0, 0, 0, 0 };
    std::uint16_t cameraWidth = 8;
    bool grabbing = false;
    bool initialised = false;
    long frameTime = 250;
    std::uint32_t dataMode = kDataNone;
    Rect frameRect = { 0, 0, 0, 0 };
    CBetterString name;
    long id;
};
