/*
 * Lends a layer's image to the inherited preview code for the length of one call. SetLayer, Draw
 * and DoClick go through WithLayerImage, which locks the layer, sets gworld and clears it
 * afterwards, so between calls it is layer, not gworld, that tells whether there is something to
 * show. A null layer is allowed: its area is erased and clicks on it are ignored.
 */
#include "documents/CLayerPreviewPane.h"

#include "image/CLayer.h"
#include "image/CLayerLocker.h"

TCL_DEFINE_CLASS_INFO(CLayerPreviewPane)

namespace {
constexpr long kChangeLayerChosen = 'LPsc';
constexpr short kMarkerLayerType = 2;
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
} // namespace

CLayerPreviewPane::CLayerPreviewPane()
    : layer(nullptr)
{
}

CLayerPreviewPane::CLayerPreviewPane(CView* enclosure, CBureaucrat* supervisor, CLayer* aLayer, short aMode,
    short hoverCursor, short dragCursor, short aWidth, short aHeight, short hEncl, short vEncl, SizingOption aHSizing,
    SizingOption aVSizing)
    : CGWorldPreviewPane(enclosure, supervisor, nullptr, aMode, hoverCursor, dragCursor, aWidth, aHeight, hEncl, vEncl,
        aHSizing, aVSizing)
    , layer(nullptr)
{
    // The base was built without an image; SetLayer supplies it together with the colours, under
    // the lock.
    SetLayer(aLayer);
}

void CLayerPreviewPane::CommonInit()
{
    CGWorldPreviewPane::CommonInit();
    layer = nullptr;
}

// Runs action with the layer locked for reading and its image in the preview, and takes the image away after,
// also when the action fails.
template <class Action> void CLayerPreviewPane::WithLayerImage(Action action)
{
    CLayerLocker locker(layer, false);
    // Declared after the locker and so destroyed before it: the pointer is cleared while the layer
    // is still locked.
    struct Shown {
        CGWorld*& image;
        ~Shown() { image = nullptr; }
    } shown { gworld };
    gworld = layer->GetImage();
    action();
}

void CLayerPreviewPane::SetLayer(CLayer* newLayer)
{
    layer = newLayer;
    if (!layer) {
        SetGWorld(nullptr);
        return;
    }
    WithLayerImage([&] {
        SetGWForeColor(layer->GetLayerType() == kMarkerLayerType ? layer->GetMarkerColour() : kBlack);
        SetGWBackColor(kWhite);
        SetGWorld(layer->GetImage());
    });
}

CLayer* CLayerPreviewPane::GetLayer() const
{
    return layer;
}

void CLayerPreviewPane::Draw(const Rect* area)
{
    if (!layer) {
        EraseRect(area);
        return;
    }
    WithLayerImage([&] { CGWorldPreviewPane::Draw(area); });
}

void CLayerPreviewPane::DoClick(Point hitPt, short modifiers, long when)
{
    if (!layer)
        return;
    WithLayerImage([&] { CGWorldPreviewPane::DoClick(hitPt, modifiers, when); });
}

void CLayerPreviewPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (!layer || GetMode() == kFit) {
        CView::AdjustCursor(where, mouseRgn);
        return;
    }
    ShowCursor(hoverCursorID, 0);
}

void CLayerPreviewPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // A null info is accepted and blanks the preview, since SetLayer takes null.
    if (reason == kChangeLayerChosen) {
        SetLayer(static_cast<CLayer*>(info));
        return;
    }
    CGWorldPreviewPane::ProviderChanged(provider, reason, info);
}
