#pragma once

// The grabber of QImaging cameras, driven through the QCam library ("QCam.framework", loaded by name at run time).
// Every camera the library finds is one input; choosing an input opens that camera. Monochrome cameras deliver 8-
// or 16-bit grey or, through their colour filter, 32-bit colour; Bayer cameras deliver 8- or 16-bit mosaics that
// become colour, or grey when binned. A camera that bins only vertically has its rows binned here.
//
// Settings change on the main thread inside a CGrabberStateSaver scope, which stops the preview first. The
// library reports a finished frame through a callback, possibly from a thread of its own, that only sets a flag
// the acquiring thread polls.

#include "cameras/QCamCamera.h"
#include "foundation/CRect.h"
#include "plugin-host/CFrameGrabber.h"

#include <atomic>
#include <chrono>

class CBetterPopupPane;
class CDeepGrayGWorld;

// User formats: what the user chose to capture.
typedef std::uint32_t TQCamUserFormat;
enum : TQCamUserFormat { kQCamUser8Bit = 8, kQCamUser16Bit = 16, kQCamUserColourFilter = 4 };

// Bits of the supported-format mask.
enum : unsigned long { kQCamMaskMono = 1, kQCamMaskBayer = 2, kQCamMaskColourFilter = 4, kQCamMask8Bit = 8 };

// Failures of the grabber beyond the library's errors (gRB + error): no camera open (gRB + 0), a preview during an
// acquisition (gRB + 1); a frame that never came; a library older than 1.66.
enum : short { kQCamNoCamera = 0, kQCamBusyAcquiring = 1, kQCamFrameTimedOut = 15930, kQCamLibraryTooOld = 15949 };

// Camera types with rules of their own: Bayer data that stays colour when binned; an intensified camera.
enum : std::uint32_t { kQCamTypeColourWhenBinned = 8, kQCamTypeIntensified = 9 };

// The saved settings: 122 bytes in the machine's order.
enum : long { kQCamSettingsSize = 122 };
enum : SInt32 { kQCamSettingsMagic = 0x5143616D };

class MQCamFrameGrabber : public CFrameGrabber {
public:
    enum : int { kMaxCameras = 10 };
    // How the camera bins: 0 not at all, 1 one factor, 2 both axes set alike, 3 horizontally, 4 only vertically
    // (completed horizontally in software).
    enum BinningMode : SInt32 { kNoBinning = 0, kBinBoth = 1, kBinEachAxis = 2, kBinHorizontal = 3, kBinVertical = 4 };

    // Loads the library and lists the cameras; no camera is open yet.
    MQCamFrameGrabber();
    ~MQCamFrameGrabber() override;

    void SetupPreview() override;
    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    // Chosen with no camera open, the grabber opens the first camera the library found, so that live video and
    // captures work at once, as with grabbers whose camera opens when they are made.
    void Select(bool select, short* lockCount, bool* previewWasRunning) override;
    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetInput(short input) override;
    short GetInput() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    void TearDownDialogPane() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool leaveOutButton) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;

    virtual std::uint32_t GetCameraType();
    virtual void LogCameraInfo();
    virtual void FailQCam(QCam_Err error);
    virtual void Trace(const CBetterString& text) const;
    virtual void CheckAbort();
    virtual void Abort();
    virtual void SetupBinning();
    virtual bool IsColour();
    virtual void SetUserFormat(TQCamUserFormat format);
    virtual bool LookUpSparseTableEntry(std::uint32_t param, long& value);
    virtual void SetupTriggerTypes(CBetterPopupPane& popup);
    virtual CRect GetCameraROI();
    virtual double GetCameraExposure();
    virtual double GetCameraOffset();
    virtual double GetCameraGain();
    virtual unsigned long GetCameraBinning();
    virtual double GetCameraIntensifierGain();
    virtual void SetCameraFormat(std::uint32_t format);
    virtual void SetCameraExposure(double milliseconds);
    virtual void SetCameraOffset(double percent);
    virtual void SetCameraGain(double percent);
    virtual void SetCameraBinning(long factor);
    virtual void SetCameraTrigger(std::uint32_t type);
    virtual void SetCameraIntensifierGain(double gain);
    virtual CGWorld* MakePreviewGWorld(const CRect& rect);
    virtual unsigned long GetSupportedFormats();
    virtual CRect ProgramSubArray(const CRect& region, unsigned long factor);
    virtual void AcquireOne(const CRect& source, const CRect& destination, CGWorld& image);
    virtual void AcquireMono8(CGWorld& image);
    virtual void AcquireMono16(CDeepGrayGWorld& image);
    virtual void AcquireBayer8(CGWorld& image);
    virtual void AcquireBayer16(CDeepGrayGWorld& image);
    virtual void AcquireColourFilter(CGWorld& image);
    virtual void DoCapture(QCam_Frame& frame);
    virtual void MakeQCamFrame(const CRect& region, QCam_Frame& frame);
    virtual void CopyMono8ToGWorld(const QCam_Frame& frame, CGWorld& image);
    virtual void CopyXRGB32ToGWorld(const QCam_Frame& frame, CGWorld& image);
    virtual void BinCopyMono8ToGWorld(const QCam_Frame& frame, CGWorld& image);
    virtual void BinCopyMono16ToGWorld(const QCam_Frame& frame, CDeepGrayGWorld& image);
    virtual void BinCopyColour16ToGWorld(const QCam_Frame& frame, CDeepGrayGWorld& image);
    virtual void BinColourGWorld(CGWorld& source, CGWorld& destination, const CRect& region);
    virtual void DoWhiteBalance();

    std::uint32_t GetCameraFormat();
    std::uint32_t GetCameraTrigger();
    static void AsyncCallback(void* userPtr, std::uint32_t userData, QCam_Err error, std::uint32_t flags);

    BinningMode GetBinningMode() const { return binningMode; }
    unsigned long GetMaxBinning() const { return maxBinning; }
    TQCamUserFormat GetUserFormat() const { return userFormat; }
    const CRect& GetRequestedRegion() const { return requestedRegion; }

protected:
    // Parameter p of the working settings; its range in the default settings.
    std::uint32_t Param(std::uint32_t param);
    void SetParam(std::uint32_t param, std::uint32_t value);
    std::uint32_t DefaultMin(std::uint32_t param);
    std::uint32_t DefaultMax(std::uint32_t param);
    std::uint32_t DefaultValue(std::uint32_t param);
    std::uint32_t Info(std::uint32_t item);
    bool Supported(std::uint32_t param);
    bool IsSparse(std::uint32_t param);
    void SendSettings();
    void BroadcastControl(long id, double value);
    CBetterString Text(short list, short item) const;
    std::uint32_t GainParam();
    // The value of the gain or offset parameter as a percentage of the way from its default to an end.
    double PercentOf(std::uint32_t param, bool signedForm);
    void SetPercent(std::uint32_t param, double percent);
    bool OffersOutputFormat();
    bool SoftwareBinning();
    void CloseOpenCamera();
    // Opens the first camera; a failure is told in the session log, leaving no camera open.
    void OpenFirstCamera();

    QCam_Err lastError = 0;
    QCam_CamListItem cameraList[kMaxCameras] = {};
    std::uint32_t cameraCount = kMaxCameras;
    SInt16 input = 0;
    QCam_Handle camera = nullptr;
    QCam_Settings settings = {};
    QCam_Settings defaultSettings = {};
    TQCamUserFormat userFormat = 1;
    std::uint32_t bitDepth = 0;
    std::atomic<bool> capturing { false };
    std::atomic<bool> grabDone { true };
    std::atomic<bool> abortRequested { false };
    bool softwareTrigger = false;
    CRect requestedRegion;
    SInt32 bitShift = 0;
    double redGain = 1.0;
    double greenGain = 1.0;
    double blueGain = 1.0;
    SInt32 exposure = 1;
    SInt32 saturationBand = 0;
    BinningMode binningMode = kNoBinning;
    unsigned long maxBinning = 1;
    SInt32 maxWidth = 0;
    SInt32 maxHeight = 0;
    SInt32 sensorWidth = 0;
    SInt32 sensorHeight = 0;
    CGWorld* previewImage = nullptr;
    // The pause between two attempts at a frame, and what is added to the exposure for a frame's time-out.
    std::chrono::milliseconds retryPause { 150 };
    std::chrono::milliseconds timeOutMargin { 5000 };
};
