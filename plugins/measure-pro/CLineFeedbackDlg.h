#pragma once

// The line style dialog: whether lines show their length labels. OK writes the document's options.

#include "controls/CQuorvexDLOGDirector.h"

class CMeasureDirector;

enum : short { kLineLabelsItem = 3 };

class CLineFeedbackDlg : public CQuorvexDLOGDirector {
public:
    CLineFeedbackDlg(short dialogID, CMeasureDirector* director);

    virtual void PrefsToDialog();
    // Every line style bit but the labels' is cleared.
    virtual void DialogToPrefs();

    void DoCommand(long command) override;

private:
    CMeasureDirector* director;
};
