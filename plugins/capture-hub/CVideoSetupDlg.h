#pragma once

// The modal dialog in which the user picks the frame grabber the acquisition manager captures with and the depth
// of new layers, and sees the grabber's frame size. Every choice takes effect at once; Cancel brings back the
// grabber that was current when the dialog opened.

#include "views/CToolboxDialogDirector.h"

class CFrameGrabber;
class CGrabberRegistry;

class CVideoSetupDlg : public CToolboxDialogDirector {
public:
    enum : short { kGrabberItem = 3, kFrameSizeItem = 9, kDepthItem = 11 };
    // The grabber pop-up's items: no grabber, a separator, then the registry's grabbers in order.
    enum : short { kNoGrabberItem = 1, kFirstGrabberItem = 3 };

    CVideoSetupDlg(short dialogID, CDirectorOwner* owner, CGrabberRegistry* registry);

    virtual void DoNewGrabberSelected();
    virtual void UpdateFrameSize();

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

private:
    CGrabberRegistry* registry;
    CFrameGrabber* openingGrabber;
};
