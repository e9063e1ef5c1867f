#pragma once

// The live video layer of an image document: a locked layer of the live video type (never saved) that subscribes
// to the acquisition manager's preview broadcaster while the user has switched live video on and it is visible in
// the active window (live goes off when it stops being visible, so no other command restarts it), copies each frame
// into its image with unchanged pixel values, keeps its pixel type and colour table in step with the frames (a table
// the user put on it stays) and shows the test card when frames stop.

#include "image/CLayer.h"

class CGWorld;
class CTestCard;

class CGrabberPreviewLayer : public CLayer {
public:
    CGrabberPreviewLayer(CLayerManager* manager, short depth);
    ~CGrabberPreviewLayer() override;

    virtual void CommonInit();
    // Draws one frame into the layer; null draws the test card.
    virtual void DrawPreview(CGWorld* frame);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void FinishDrawing() override;
    void MakeThumbnail(Rect* area) override;
    void SetImageSize(short width, short height, short keepScale) override;
    void SetLayerDepth(short depth, CTabHandle colours, Boolean remap, Boolean dither) override;
    void CropToRect(Rect* area) override;

    bool IsSubscribed() const { return subscribed; }
    // The user's switch. On makes the layer current and runs it while it is visible in the active window; off
    // stops the camera and returns to the layer that was current before.
    void StartLive();
    void StopLive();
    bool IsLiveOn() const { return liveOn; }

private:
    void Subscribe();
    void Unsubscribe();
    // Subscribed exactly while live is on and the layer is visible in the active window.
    void FollowVisibility(bool windowActive);
    bool InActiveWindow() const;
    // Whether the frame's colour table replaces the layer's, and the frame's seed as counted.
    bool AppliesFrameTable(CGWorld& frame, unsigned long type, long& frameSeed);
    void Retype(CGWorld& frame, unsigned long type, bool applyTable, long frameSeed);
    // The frame's part into the part of the layer that shows it, pixel for pixel; the rest of the layer stays
    // erased.
    void CopyFrame(CGWorld& frame, const Rect& part, const Rect& shown);
    void Redraw();

    bool subscribed = false;
    bool liveOn = false;
    bool documentActive = false;
    long layerBeforeLive = -1;
    Rect lastRequestedRect = {};
    CTestCard* testCard = nullptr;
    SInt32 lastFrameTableSeed = -1;
    SInt32 lastLayerTableSeed = -1;
};
