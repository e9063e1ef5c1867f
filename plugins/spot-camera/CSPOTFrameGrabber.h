#pragma once

// The grabber of SPOT cameras, driven through the SpotCam library (loaded by name at run time) by numbered values.
// The camera is monochrome, a filter colour camera taking red, green and blue exposures, or a mosaic colour camera;
// cameras with a live mode stream previews from a thread of their own.

#include "CSPOTLiveThread.h"
#include "cameras/SpotCamCamera.h"
#include "foundation/CRect.h"
#include "plugin-host/CFrameGrabber.h"

class CBetterPopupPane;
class CDeepGrayGWorld;

// The settings record: 'SPOT', 126 bytes, big-endian; the fields restored end at byte 46.
enum : long { kSPOTSize = 126, kSPOTLeast = 46 };
enum : UInt32 { kSPOTMagic = 'SPOT' };
// Module errors, gRB + n: an abort, a time-out. A second acquisition: 10901.
enum : short { kSPOTAborted = 2, kSPOTTimedOut = 3 };
enum : short { kSPOTBusy = 10901 };

typedef long TImageType;

class CSPOTFrameGrabber : public CFrameGrabber {
public:
    // Colour modes.
    enum : SInt32 { kMonochrome = 0, kColour = 1, kRedOnly = 2, kGreenOnly = 3, kBlueOnly = 4, kMosaic = 5 };

    // Initialises the library and reads the camera's information.
    CSPOTFrameGrabber();
    ~CSPOTFrameGrabber() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool leaveOutButton) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;
    void AddUserData(CLayer& layer) override;

    virtual void SetBinning(short factor);
    virtual short GetBinning();
    virtual void SetImageType(TImageType type);
    virtual TImageType GetImageType() { return imageType; }
    virtual void SetGain(int index);
    virtual int GetGain() { return gainIndex; }
    virtual bool IsColour();
    virtual long GetColourMode() { return colourMode; }
    virtual bool HasLiveMode() { return hasLiveMode != 0; }
    virtual CGWorld* MakePreviewGWorld(const CRect& rect);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Acquire16(const CRect& source, const CRect& destination, CDeepGrayGWorld& image);
    virtual void Acquire32(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void Abort();
    virtual void CheckAbort();
    virtual void GetCameraInfo();
    virtual void ProgramExposure();
    virtual void DoWhiteBalance();
    virtual void ProgramColourMode();
    virtual void Callback(long status, long info);

    void FailSpotErr(int code) const;
    void Trace(const CBetterString& text) const;
    static void CallbackProc(int status, long info, unsigned long grabber);
    // An 8-bit image's colours: the table with the entry made full red, green or blue by the colour mode and the
    // ramp from entry 0 to 255 blended.
    static void TintImage(CGWorld& image, short table, long entry, long mode);

    long GetExposure() const { return exposure; }
    float GetMinExposure() const { return exposureMinimum; }
    float GetMaxExposure() const { return exposureMaximum; }
    long GetGainValue() const { return gainValue; }
    long GetBitDepth() const { return bitDepth; }
    bool LiveModeOn() const { return liveMode != 0; }
    const SpotWhiteBalance& GetWhiteBalance() const { return whiteBalance; }
    CSPOTLiveThread& GetLiveThread() { return liveThread; }
    unsigned char* AbortFlag() { return &abortFlag; }

protected:
    CBetterString Text(short list, short item) const;
    void BroadcastControl(long id);
    void SetValue(short value, void* record);
    void GetValue(short value, void* record);
    void WaitUntilIdle();
    void SetColourModeControl(double value);
    // One image from the library, given up with the time-out failure once three exposures and 5 s have passed.
    void GetImage(short depth, long rowBytes, void* first);

public:
    // How long an image or a live frame may take.
    long TimeOutMilliseconds() const;

protected:
    SInt32 status = 1;
    unsigned char abortFlag = 0;
    SInt32 colourMode = kColour;
    SInt32 bitDepth = 0;
    SInt32 saturationBand = 0;
    SInt32 exposure = 0;
    SInt32 gainValue = 1;
    SInt32 gainIndex = 1;
    SInt32 imageType = 3;
    SpotWhiteBalance whiteBalance = {};
    SpotWhiteBalance cameraWhiteBalance = {};
    SInt32 binningMaximum = 1;
    SInt32 binningMinimum = 1;
    float exposureMaximum = 0;
    float exposureMinimum = 0;
    SInt32 hasLiveMode = 0;
    SInt32 liveMode = 0;
    SInt32 colourCamera = 1;
    CBetterPopupPane* imageTypePopup = nullptr;
    CSPOTLiveThread liveThread;
    CGWorld* previewImage = nullptr;
    volatile UInt64 deadline = 0;
    volatile bool timedOut = false;
};
