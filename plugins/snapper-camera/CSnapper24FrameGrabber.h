#pragma once

// The Snapper-24 grabber: an analogue video board with colour and mono inputs, two video standards, five sync
// sources, three input levels and an external trigger. Frames are grabbed through the board's buffer into 32-bit
// colour or 8-bit grey images; colour frames can be corrected afterwards for the Y/C encodings. Inputs 6 to 8 are
// analogue camera models that set the board up for their camera. While the grabber is asynchronous the board
// keeps capturing between frames, so that the next one is ready when it is asked for.

#include "CSnapperFrameGrabber.h"

#include <memory>
#include <vector>

class CBetterPopupPane;
class CSNP24Camera;

// The grabber's settings record: 'SN24', then the current camera's block from byte 20.
enum : OSType { kSnapper24SettingsType = 'SN24' };
enum : long { kSnapper24SettingsSize = 20 };
enum : short { kGrabDirect = 1, kGrabBuffered = 2, kGrabNone = 3 };

class CSnapper24FrameGrabber : public CSnapperFrameGrabber {
public:
    // Without startBoard only the fields and camera models are made (the Snapper-8 starts its own board).
    explicit CSnapper24FrameGrabber(bool startBoard = true);
    ~CSnapper24FrameGrabber() override;

    virtual void SetSync(short sync);
    virtual void SetLevels(short level1, short level2, short level3);
    virtual void SetTrigger(long trigger);
    // Each fails with 65 after 30 ticks, without yielding.
    virtual void WaitOddField();
    virtual void WaitEvenField();
    virtual void InitSnapper24();
    virtual void WaitDataReady();
    virtual void ReadGrabData();
    virtual void ResetCapture();
    virtual bool SnapperIsCapturing();
    virtual void MakeCameras();
    virtual short GetSnapperInput();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetInput(short input) override;
    short GetInput() override;
    void GetInputStandardList(CStringTable* standards, unsigned long* enabled) override;
    void SetInputStandard(short standard) override;
    short GetInputStandard() override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    short GetStatus() override;
    void CalcRects() override;
    void SetupDialogPane(CPane* pane) override;
    bool DoSetupDialogCommand(long command) override;
    void DawdleSetupDialog(long* maxSleep) override;
    void TearDownDialogPane() override;
    std::set<long> GetListOfControls(bool forUserData) override;
    void MakeControls(CPane* enclosure) override;
    CBetterString GetCustomControlName(long id) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;
    CGWorld* CapturePreview(Rect* requested) override;

    void StartSnapping() override;
    void StopSnapping() override;
    void SetupCaptureMode() override;
    void MakePreviewGW(Rect* rect) override;
    void GrabOneFrame(CGWorld* image, Rect* source, Rect* destination) override;
    void SetupBufferedGrab(CGWorld* image, ASLROI* roi) override;
    void SetupDirectGrab(CGWorld* image, ASLROI* roi) override;
    void SetNormalLUT() override;
    void SetInverseLUT() override;
    void AbortCapture() override;

    // The Y/C corrections of a 32-bit image's bounds.
    static void PostProcessYBarC(CGWorld& image);
    static void PostProcessYCBar(CGWorld& image);
    static void PostProcessYBarCBar(CGWorld& image);
    // The board's table of 256 entries: the identity ramp, or its inverse.
    static std::vector<std::uint8_t> MakeLUT(bool inverse);

    CSNP24Camera* GetCurrentCamera() const { return currentCamera; }
    const std::vector<std::unique_ptr<CSNP24Camera>>& GetCameras() const { return cameras; }
    short GetSync() const { return sync; }
    short GetLevel(int n) const { return levels[n]; }
    long GetTrigger() const { return trigger; }
    long GetTriggerAllowance() const { return triggerAllowance; }
    short GetGrabMode() const { return grabMode; }
    bool IsCaptureRunning() const { return captureRunning; }

protected:
    // The board of the type, or of the other type of the same board.
    void InitEitherBoard(std::uint8_t type, std::uint8_t alternative);
    // The board's format, region and image for a grab of the mode (a buffered one with the library's strip).
    void SendGrabSetUp(std::uint32_t input, std::uint32_t format, ASLROI* roi, short mode);
    static long InputFormat(short boardInput);
    static long ImageFormat(short depth);
    // Stops the board and fails with the code, the capture no longer running.
    [[noreturn]] void StopWaiting(short failure);
    void SetupGrab(CGWorld* image, ASLROI* roi, short mode);
    void LoadLUT(std::uint32_t which, bool inverse);
    bool InSequenceMode();
    // The capture of one frame and its way into the image; true when the frame was post-processed on its way.
    bool CaptureSteps(CGWorld& image, const Rect& destination);
    // A 32-bit frame grabbed into the board's buffer whose rows are those of the whole image, as the board's
    // display would copy them.
    bool FrameFillsImage(CGWorld& image, const Rect& destination) const;

    short inputStandard = 2;
    short input = 0;
    short sync = 1;
    short grabMode = kGrabNone;
    long imageFormat = -1;
    ASLROI grabbedArea {};
    CBetterPopupPane* syncPopup = nullptr;
    CBetterPopupPane* triggerPopup = nullptr;
    short levels[3] = { 20, 43, 21 };
    short saturationBand = 0;
    long trigger = 0;
    long triggerAllowance = 30;
    long colourMode = 1;
    bool captureRunning = false;
    CSNP24Camera* currentCamera = nullptr;
    std::vector<std::unique_ptr<CSNP24Camera>> cameras;
};
