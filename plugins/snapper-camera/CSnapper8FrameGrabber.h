#pragma once

// The Snapper-8 grabber: the monochrome member of the Snapper family, the Snapper-24 grabber without its colour
// parts. It always grabs 8-bit grey, offers fewer inputs, sync sources and controls, and moves between direct
// and buffered grabs by restarting the board.

#include "CSnapper24FrameGrabber.h"

class CSnapper8FrameGrabber : public CSnapper24FrameGrabber {
public:
    CSnapper8FrameGrabber();

    void GetInputList(CStringTable* inputs, unsigned long* enabled) override;
    void SetupDialogPane(CPane* pane) override;
    short GetBestDepth() override;
    short GetFastestDepth() override;
    std::set<long> GetListOfControls(bool forUserData) override;
    void MakeControls(CPane* enclosure) override;
    CBetterString GetCustomControlName(long id) override;
    void SetupBufferedGrab(CGWorld* image, ASLROI* roi) override;
    void SetupDirectGrab(CGWorld* image, ASLROI* roi) override;

private:
    void SetupGreyGrab(ASLROI* roi, short mode);
};
