#pragma once

// A frame grabber without hardware, registered first, so that preview, capture and the acquisition dialogs work
// without a camera: a 768 x 512 frame showing a counter that changes every 30 ticks, alternating with a blue ring
// and cross every 15 ticks, whose brightness follows the exposure control.

#include "CTestFrameGrabberCache.h"
#include "plugin-host/CFrameGrabber.h"

#include <memory>

class CTestFrameGrabber : public CFrameGrabber {
public:
    enum : short { kFrameWidth = 768, kFrameHeight = 512 };

    CTestFrameGrabber();
    ~CTestFrameGrabber() override;

    // The grabber's own image of the latest frame of r; valid until the next call.
    CGWorld* CapturePreview(Rect* r) override;
    void TearDownPreview() override;
    void CaptureFrame(CGWorld* image, Rect* source, Rect* destination) override;
    short GetBestDepth() override { return 32; }
    short GetFastestDepth() override { return 8; }
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void CalcRects() override;

    // Draws the frame's part r (in frame coordinates) into the whole image.
    virtual void MakeFrame(CGWorld* image, Rect* r);
    virtual void CalcStage();

    int GetCounter() const { return counter; }
    int GetBlink() const { return blink; }

private:
    void DrawCounter(const Rect& square) const;
    void DrawRing(Rect square) const;
    bool PreviewImageServes(const Rect& r) const;

    SInt32 counter = 0;
    SInt32 blink = 0;
    SInt32 exposure = 60000;
    double value7 = 0;
    double value8 = 0;
    SInt32 value17 = 1;
    SInt32 value9 = 0;
    SInt32 value10 = 0;
    bool capturing = false;
    CGWorld* previewImage = nullptr;
    long previewSeed = 0; // its colour table's seed when it was made
    // What each frame is made from, kept between frames.
    CTestFrameGrabberCache cache;
};
