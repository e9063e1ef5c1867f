#pragma once

// Something drawn over a document's image after its layers (scale bar, calibration marks, plug-in overlays).
// The panorama tells its overlays when it has drawn its layers and on each animation step; subclasses draw.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CImageView;

class COverlay : public CCollaborator {
public:
    explicit COverlay(CImageView* owner);
    ~COverlay() override;

    virtual void Draw(Rect* area);
    virtual void Animate();
    virtual void Hide();
    virtual void Show();
    virtual void ForceUpdate();

    void CancelDependency(CCollaborator* provider) override;
    // The panorama going away removes itself from its overlays this way.
    void RemoveProvider(CCollaborator* provider) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CImageView* GetOwner() const { return itsOwner; }
    Boolean IsShown() const { return shown; }

protected:
    CImageView* itsOwner;
    bool shown;
    bool needsDoubleBuffer;
};
