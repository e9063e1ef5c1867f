#pragma once

// The modal dialog in which the user picks the frame grabber the acquisition manager captures with and sets it up:
// its input and input standard, sub-sampling, the depth of new layers, the grabber's own set-up panel and any one
// of its camera controls at a time. Every choice takes effect at once; Cancel brings back the grabber that was
// current when the dialog opened.

#include "controls/CQuorvexDLOGDirector.h"

class CBetterPopupPane;
class CFrameGrabber;
class CGrabberRegistry;
class CPane;
class CStringTable;
class CViewSwitcherPane;

class CVideoSetupDlg : public CQuorvexDLOGDirector {
public:
    enum : short {
        kOKItem = 1,
        kCancelItem = 2,
        kGrabberItem = 3,
        kFrameSizeLabelItem = 4,
        kPanelFrameItem = 5,
        kInputItem = 6,
        kStandardItem = 7,
        kSubSampleItem = 8,
        kFrameSizeItem = 9,
        kPanelItem = 10,
        kDepthItem = 11,
        kNoteItem = 12,
        kControlItem = 13,
        kControlPaneItem = 14,
        kDepthLabelItem = 20
    };
    // The grabber pop-up's items: no grabber, a separator, then the registry's grabbers in order.
    enum : short { kNoGrabberItem = 1, kFirstGrabberItem = 3 };

    CVideoSetupDlg(short dialogID, CDirectorOwner* owner, CGrabberRegistry* registry);
    // The grabber's panel is torn down before its panes go with the window.
    ~CVideoSetupDlg() override;

    // Fills the pop-ups, the panel and the control pane from the current grabber.
    virtual void DoNewGrabberSelected();
    // Grows the panel around what the grabber put in it and the window and the items around the panel with it.
    virtual void AdjustForCustomPanel();
    // The grabber's panel torn down and replaced by an empty one of the first size.
    virtual void ResetCustomPanel();
    virtual void UpdateFrameSize();
    // The current grabber's control panes, one shown at a time as chosen in the control pop-up.
    virtual void MakeSliderPane();

    void DoCommand(long command) override;
    void Dawdle(SInt32* maxSleep) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CBetterPopupPane* GetPopup(short item) const;
    CPane* GetCustomPanel() const { return customPanel; }
    CViewSwitcherPane* GetControlHolder() const { return controlHolder; }
    bool RebuildPending() const { return rebuildControls; }

private:
    // A pop-up of that menu in the place of the item, which it takes over.
    CBetterPopupPane* MakePopup(short item, short menuID);
    // The grabber's list in the pop-up, with its enable mask and the chosen item; false when it has none.
    bool FillPopup(CBetterPopupPane* popup, CStringTable& list, unsigned long mask, short chosen);
    void FillSubSamples(CFrameGrabber* grabber);
    // A pop-up without items shows one disabled placeholder.
    void PlaceholderIfEmpty(CBetterPopupPane* popup, short text);
    // The grabber chosen in pop-up item, by its place in the registry.
    CFrameGrabber* GrabberAt(short item) const;
    void SetupPanelOf(CFrameGrabber* grabber);
    void MoveItem(short item, short dh, short dv);

    CGrabberRegistry* registry;
    CFrameGrabber* openingGrabber = nullptr;
    CFrameGrabber* panelGrabber = nullptr;
    CBetterPopupPane* grabberPopup = nullptr;
    CBetterPopupPane* inputPopup = nullptr;
    CBetterPopupPane* standardPopup = nullptr;
    CBetterPopupPane* subSamplePopup = nullptr;
    CBetterPopupPane* depthPopup = nullptr;
    CBetterPopupPane* controlPopup = nullptr;
    CPane* customPanel = nullptr;
    CViewSwitcherPane* controlHolder = nullptr;
    short initialPanelWidth = 0;
    short initialPanelHeight = 0;
    short panelWidth = 0;
    short panelHeight = 0;
    bool rebuildControls = false;
};
