#pragma once

// The base of the Snapper board grabbers. It keeps the plug-in's table of boards (filled once when the module
// starts), binds one grabber to one board of a type, owns the board library's image and display objects for the
// grabber, and carries the skeleton of every grab: the board is put into a snapping state, each frame is set up
// either straight into the caller's image or through the library's buffer and display, the board's look-up table
// is chosen to suit the target image, and a grab is waited for or aborted. The boards' own capture sequences are
// the subclasses'.

#include "cameras/SnapperBoard.h"
#include "plugin-host/CFrameGrabber.h"
#include "toolbox/events/Threads.h"

// Failures of the grabbers beside the library's error numbers; a missing board is the one a grabber plug-in answers
// for a grabber that is not present.
enum : short {
    kSnapperNoBoard = kErrGrabberNotPresent,
    kSnapperBusy = 10901,
    kSnapperDeepTooLarge = 10903,
    kSnapperAborted = 10904
};
enum : long { kSnapperWaitMilliseconds = 10000 };
enum : int { kSnapperBoardSlots = 8 };

class CSnapperFrameGrabber : public CFrameGrabber {
public:
    CSnapperFrameGrabber();
    // Subclasses stop snapping in their destructors, while their abort still exists.
    ~CSnapperFrameGrabber() override;

    virtual ASLHandle GetSnapper();
    virtual ASLHandle GetBaseBoard();
    virtual void ForceLUTUpdate();
    virtual void AbortCapture() = 0;
    virtual bool IsAborting();
    virtual void InitSnapper(std::uint8_t boardType);
    virtual void FinaliseSnapper();
    virtual void StartSnapping();
    virtual void SetupCaptureMode() = 0;
    virtual void StopSnapping();
    virtual void MakePreviewGW(Rect* rect) = 0;
    virtual void GrabOneFrame(CGWorld* image, Rect* source, Rect* destination) = 0;
    virtual bool CanGoDirectToGWorld(CGWorld* image);
    virtual bool NeedInverseLUTforGWorld(CGWorld* image);
    virtual void SetupBufferedGrab(CGWorld* image, ASLROI* roi) = 0;
    virtual void SetupDirectGrab(CGWorld* image, ASLROI* roi) = 0;
    virtual void SetNormalLUT() = 0;
    virtual void SetInverseLUT() = 0;
    // The address the board writes to.
    virtual void* SetupOneGrab(CGWorld* image, Rect* source, Rect* destination);
    virtual void TearDownOneGrab(CGWorld* image);
    // Yields until no grab is under way; 10901 after 10 s.
    virtual void WaitCaptureFinished();
    // 'GRBU' with the control and its value.
    virtual void BroadcastControlChange(long id);
    // 10904 while an abort is asked for.
    virtual void CheckAbort();

    void SetupPreview() override;
    CGWorld* CapturePreview(Rect* requested) override;
    void TearDownPreview() override;
    void StartCapture() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    void FinishCapture() override;

    // Board discovery, once per module: at most the table's eight boards.
    static void InitSnappers();
    static void FinaliseSnappers();
    // The first board of the type in the table; failure 61 without one.
    static ASLHandle FindBoard(std::uint8_t boardType);
    // Swaps the bytes of every 16-bit word; the count is even.
    static void ByteSwap(void* buffer, long byteCount);

    bool IsSnapping() const { return snapping; }
    bool IsCapturing() const { return capturing; }
    bool IsInverseLUTLoaded() const { return inverseLUTLoaded; }
    CGWorld* GetPreviewImage() const { return previewImage; }

protected:
    // The table the grab needs, loaded unless it is loaded already and no update is forced.
    void UseNormalLUT();
    void UseInverseLUT();
    // The address the board writes to for the grab set up; -108 without one. The table is up to date.
    void* GrabAddress();
    // The pixels of one of the image's rows, its padding included.
    static long PixelsPerRow(CGWorld& image);

    ASLHandle baseBoard = 0;
    ASLHandle snapper = 0;
    std::uint8_t boardType = 0;
    ASLHandle imageObject = 0;
    ASLHandle display = 0;
    bool buffered = false;
    bool snapping = false;
    bool aborting = false;
    bool capturing = false;
    bool captureStarted = false;
    bool inverseLUTLoaded = false;
    bool lutUpdateForced = true;
    ThreadID capturingThread = 0;
    ThreadID previewThread = 0;
    CGWorld* previewImage = nullptr;

    static ASLHandle sBaseHandles[kSnapperBoardSlots];
};
