#pragma once

#include "documents/CGWorldPreviewPane.h"

class CLayer;

// Shows one layer's image at preview size and follows a layer pop-up it depends on ('LPsc'). The layer's image
// is shown through the preview only while the layer is locked, for a redraw or a click.
class CLayerPreviewPane : public CGWorldPreviewPane {
public:
    CLayerPreviewPane();
    CLayerPreviewPane(CView* enclosure, CBureaucrat* supervisor, CLayer* layer, short mode, short hoverCursor,
        short dragCursor, short width, short height, short hEncl, short vEncl, SizingOption hSizing,
        SizingOption vSizing);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(const Rect* area) override;
    void CommonInit() override;
    // A type-2 layer shows in its marker colour, any other in its own colours, both on white.
    virtual void SetLayer(CLayer* newLayer);
    virtual CLayer* GetLayer() const;

private:
    template <class Action> void WithLayerImage(Action action);

    CLayer* layer;
};

TCL_DECLARE_CLASS_INFO(CLayerPreviewPane)
