#pragma once

// The area style dialog: where the number tag of an area goes (or none), whether the selected areas become the
// image's selection, and whether their outline and box are drawn; the tag shows the creation or the measure
// number. A sample pane follows every change. OK writes the document's options, which redraws the overlays.

#include "controls/CQuorvexDLOGDirector.h"

class CMeasureDirector;
class CROIFeedbackPreviewPane;

enum : short {
    kAreaTopLeftItem = 3,
    kAreaCentredItem = 4,
    kAreaTopRightItem = 5,
    kAreaBottomLeftItem = 6,
    kAreaNoTagItem = 7,
    kAreaBottomRightItem = 8,
    kAreaPreviewItem = 9,
    kAreaSelectionItem = 10,
    kAreaOutlineItem = 11,
    kAreaBoxItem = 12,
    kAreaCreationNumberItem = 13,
    kAreaMeasureNumberItem = 14,
    kAreaTagTextItem = 15
};
// Commands of the dialog's controls, counted from the resource base.
enum : short { kAreaPreviewCommand = 90, kAreaButtonsCommand = 91, kAreaTextCommand = 92 };

class CROIFeedbackDlg : public CQuorvexDLOGDirector {
public:
    // Fails -108 when the dialog has no sample pane, or with the resource error when its picture is missing.
    CROIFeedbackDlg(short dialogID, CMeasureDirector* director);

    virtual void UpdatePreview();
    // The corner tag places need the box: without it they are greyed and the tag moves to the centre.
    virtual void UpdateButtons();
    virtual void UpdateText();
    virtual void PrefsToDialog();
    virtual void DialogToPrefs();

    void DoCommand(long command) override;
    // The sample's ants march while the dialog is up.
    void Dawdle(SInt32* maxSleep) override;

    CROIFeedbackPreviewPane* GetPreview() const { return preview; }

private:
    short TagPositionOfButtons();

    CMeasureDirector* director;
    CROIFeedbackPreviewPane* preview = nullptr;
};
