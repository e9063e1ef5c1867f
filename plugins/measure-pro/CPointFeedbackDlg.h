#pragma once

// The point style dialog: tracks between the points of a track, with arrow heads and speed labels on them, and
// the points' numbers. OK writes the document's options.

#include "controls/CQuorvexDLOGDirector.h"

class CMeasureDirector;

enum : short { kPointTracksItem = 3, kPointSpeedItem = 4, kPointArrowsItem = 5, kPointNumbersItem = 7 };
// The tracks check box's command, counted from the resource base.
enum : short { kPointTracksCommand = 10 };

class CPointFeedbackDlg : public CQuorvexDLOGDirector {
public:
    CPointFeedbackDlg(short dialogID, CMeasureDirector* director);

    // Arrows and speeds belong to tracks: greyed (keeping their values) while tracks are off.
    virtual void UpdateEnabledState();
    virtual void PrefsToDialog();
    virtual void DialogToPrefs();

    void DoCommand(long command) override;

private:
    CMeasureDirector* director;
};
