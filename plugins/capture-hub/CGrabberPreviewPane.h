#pragma once

// A dialog pane that shows the live picture of the current frame grabber, fitted or at actual size, lets the user
// pan over the frame, and shows the test card while no frame comes. It reaches the acquisition manager only through
// its plug-in messages; without the plug-in it shows nothing.

#include "documents/CGWorldPreviewPane.h"

class CPlugIn;
class CTestCard;

class CGrabberPreviewPane : public CGWorldPreviewPane {
public:
    CGrabberPreviewPane();
    CGrabberPreviewPane(CView* enclosure, CBureaucrat* supervisor, unsigned char flag, short width, short height,
        short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CGrabberPreviewPane() override;

    void CommonInit() override;
    void SetGWorld(CGWorld* image) override;
    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void TrackCropDrag(Point start) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    Rect GetLastFrameRect() const { return lastFrameRect; }
    bool HasNoFrame() const { return noFrame; }

private:
    short Message(short message, void* data);
    // Moves the visible part back inside the frame.
    void KeepInsideFrame(Rect* r) const;

    Rect lastFrameRect = {};
    bool noFrame = false;
    CPlugIn* capturePlugIn = nullptr;
    CTestCard* testCard = nullptr;
};
