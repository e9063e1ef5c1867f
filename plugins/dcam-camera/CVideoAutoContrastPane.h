#pragma once

// The DCAM grabber's automatic contrast control: a check box, and below it the lowest and highest value of the last
// 16-bit frame with their ratio in decibels. ProcessImage, run after every 16-bit acquisition, measures the frame,
// stretches its display over the values that are neither empty nor saturated and tells the pane.

#include "plugin-host/CVideoCheckboxPane.h"

class CFrameGrabber;
class CGWorld;
class MContrastEnhancementStatsHelper;

// Broadcast by the grabber after each 16-bit acquisition, with the statistics or null.
enum : long { kDCamContrastStats = 'VACp', kDCamAutoContrastOff = 'GRB[' };

class CVideoAutoContrastPane : public CVideoCheckboxPane {
public:
    enum : short { kPaneHeight = 65 };

    CVideoAutoContrastPane(CView* enclosure, CBureaucrat* supervisor, short width);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void GrabberToControl() override;
    void DrawTitle() override;
    virtual void UpdateStats(MContrastEnhancementStatsHelper* stats);

    // The text under the check box: "lowest - highest, N.NdB", or that there are no statistics.
    static CBetterString StatsText(long lowest, long highest);
    long GetLowest() const { return lowest; }
    long GetHighest() const { return highest; }

    static void ProcessImage(CGWorld& image, CFrameGrabber& grabber);

private:
    SInt32 lowest = -1;
    SInt32 highest = -1;
};
