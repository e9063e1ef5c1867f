#pragma once

// The grabber of Hamamatsu cameras driven through the DCAM library ("dcamapi", loaded by name at run time). Every
// camera the library finds is one input; choosing an input opens that camera, learns its data types, features,
// scan modes and sub-array grid and programs its features. Frames are taken one at a time: the camera is armed
// with one frame buffer and fired by a software trigger, and the frame is copied from the library's buffer into an
// 8-bit grey or a deep grey image.
//
// Settings change on the main thread inside a CGrabberStateSaver scope, which stops the preview first; captures run
// on cooperative threads and poll the library with yields.

#include "CDCamFeatureManager.h"
#include "cameras/DCAMCamera.h"
#include "foundation/CRect.h"
#include "plugin-host/CFrameGrabber.h"

class CDeepGrayGWorld;

// Failures beyond the library's (gRB + its code): no camera open, the acquisition stopped, no preview format, no
// software trigger; a frame that never came.
enum : short { kDCamNoCamera = 0, kDCamAborted = 2, kDCamNoPreviewFormat = 3, kDCamNoSoftwareTrigger = 5 };
enum : short { kDCamCaptureFailed = 16262 };

// The grabber's own controls.
enum : long { kDCamScanModeControl = 43, kDCamCoolingControl = 44, kDCamAutoContrastControl = 0x10002 };

// The settings record: 274 bytes, big-endian.
enum : long { kDCamSettingsSize = 274 };

class CDCamFrameGrabber : public CFrameGrabber {
public:
    // Starts the library and counts the cameras; no camera is open yet.
    CDCamFrameGrabber();
    ~CDCamFrameGrabber() override;

    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    // Chosen with no camera open, the grabber opens its first camera, so that live video and captures work at once.
    void Select(bool select, short* lockCount, bool* previewWasRunning) override;
    void GetInputList(CStringTable* inputs, unsigned long* selected) override;
    void SetInput(short input) override;
    short GetInput() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    short GetProgress() override;
    void SetupDialogPane(CPane* pane) override;
    void TearDownDialogPane() override;
    bool DoSetupDialogCommand(long command) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool leaveOutButton) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void ChangeControlRange(long id, CVideoControlPane* pane) override;
    void CalcRects() override;
    void AddUserData(CLayer& layer) override;

    virtual void LogCameraInfo();
    virtual bool IsColour();
    virtual long FindPreviewFormat();
    virtual long GetDepthFromMaxPixel(long largest);
    virtual void SetFormat(std::int32_t type);
    virtual void SetExposure(long milliseconds);
    virtual long GetExposure();
    virtual void SetBinning(long value);
    virtual void SetScanmode(long mode);
    virtual void SetCoolingFanState(bool on);
    virtual bool GetCoolingFanState();
    virtual void GetSubArray(CRect& rect);
    virtual void ProgramSubArray(const CRect& requested);
    virtual void VerifyROI(const CRect& requested, CRect& roi);
    virtual void GetSubArrayInf();
    virtual double GetFrameReadoutTime();
    virtual CGWorld* MakePreviewGWorld(const CRect& rect);
    virtual void InitCapture();
    virtual void AcquireOne(const CRect& requested, const CRect& target, CGWorld& image);
    virtual void AcquireMono8(CGWorld& image);
    virtual void AcquireMono16(CGWorld& image);
    virtual long DoCapture();
    virtual void Trace(const CBetterString& text) const;
    virtual void FailDCam(DCamBool ok);
    virtual void CheckAbort();
    virtual void Abort();
    virtual void CopyRawBits16Bit(
        unsigned short* data, const Rect& roi, const Rect& requested, const Rect& target, CDeepGrayGWorld* image);

    // The binning a value becomes from the current binning: powers of two stay, others go to the next power of two
    // in the direction of the change.
    static long RoundBinning(long value, long current);
    // The requested rectangle fitted to the grid of position and size units and moved into the frame full.
    static CRect FitToGrid(const CRect& requested, const CRect& full, const std::int32_t positionUnits[2],
        const std::int32_t sizeUnits[2]);

    HDCAM GetCamera() const { return camera; }
    CDCamFeatureManager& GetFeatures() { return features; }
    long GetBinning() const { return binning; }
    long GetShift() const { return shift; }
    long GetBitsPerPixel() const { return bitsPerPixel; }
    long GetScanmode() const { return scanMode; }
    long GetMaxScanmode() const { return maxScanmode; }
    std::int32_t GetFormat() const { return format; }
    const CRect& GetProgrammedROI() const { return programmedROI; }
    const DCamSubArrayInquiry& GetSubArrayInquiry() const { return subArrayInquiry; }
    bool IsBusy() const { return busy; }

protected:
    // Text item of STR# gRB + list.
    CBetterString Text(short list, short item) const;
    // dcam_extended with a parameter block, through FailDCam.
    void Parameter(std::uint32_t message, void* block, std::uint32_t size);
    std::int32_t Status() const;
    // The library's largest pixel value as bits per pixel; a range the library cannot mean keeps the old depth.
    void ReadBitsPerPixel();
    void OpenCamera(short index);
    // Fires the software trigger; a refused one re-arms the camera, waits out the readout and fires again.
    void Trigger(long readout, bool traceRestart);
    // Waits for a frame after the trigger until the time-out; true when one came.
    bool WaitForFrame(std::int32_t& newest, std::int32_t& count, long timeOut);
    void StopCapture();
    // The frame's pixels from the library's locked buffer: its start, row length and size checked.
    const std::uint8_t* LockFrame(long frame, long bytesPerPixel, std::int32_t& rowBytes);

    std::int32_t cameraCount = 0;
    std::int32_t input = 0;
    HDCAM camera = nullptr;
    CDCamFeatureManager features;
    std::uint32_t formatCaps = 0;
    std::int32_t format = 0;
    std::int32_t previewFormat = 0;
    std::uint32_t bitTypeCaps = 0;
    std::uint32_t functionCaps = 0;
    std::int32_t bitsPerPixel = 16;
    std::int32_t saturationBand = 0;
    std::int32_t binning = 1;
    std::int32_t shift = 0;
    std::int32_t coolingFan = 1;
    std::uint32_t autoContrast = 0;
    DCamSubArrayInquiry subArrayInquiry = {};
    CRect requestedRect;
    CRect programmedROI;
    std::int32_t frameCount = 0;
    volatile bool busy = false;
    volatile bool abortRequested = false;
    std::int32_t maxScanmode = 1;
    std::int32_t scanMode = 1;
    volatile std::int32_t capturing = 0;
    CGWorld* previewImage = nullptr;
    // The part of the programmed sub-array an acquisition copies into the image it fills, and the library's
    // row length in 16-bit values.
    CRect copyArea;
    long frameRowValues = 0;
};
