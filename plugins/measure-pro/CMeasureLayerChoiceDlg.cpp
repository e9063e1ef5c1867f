/*
 * Runs the part of a measuring dialog that chooses between measuring binary layers directly or
 * through a mask layer, and between the top layer and the selected ones. The constructor takes the
 * item numbers, so the logic is not tied to one dialog layout. SetupMaskChoice fills the mask
 * popup and its preview. A click in either radio group runs UpdateButtons, which greys what the
 * present layers do not allow.
 */
#include "CMeasureLayerChoiceDlg.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"

#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/Failure.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

constexpr unsigned long kBinaryLayers = 1UL << 1;
constexpr unsigned long kSelectedBinaryLayers = kBinaryLayers | kCritSelectedOnly;

template <class Pane> Pane* ItemOf(CDirector& dialog, short item)
{
    // A missing item and one of another pane class both give null here and fail, so callers use
    // the result unchecked.
    auto* pane = dynamic_cast<Pane*>(dialog.FindViewByID(item));
    if (!pane)
        Failure(memFullErr, 0);
    return pane;
}

} // namespace

CMeasureLayerChoiceDlg::CMeasureLayerChoiceDlg(short dialogID, CAdvMeasureDirector* owner, const Items& chosen)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , director(owner)
    , items(chosen)
{
}

CLayerManager* CMeasureLayerChoiceDlg::Layers() const
{
    return director->GetLayerManager();
}

void CMeasureLayerChoiceDlg::SetupMaskChoice(long maskID)
{
    auto* popup = ItemOf<CLayerPopupPane>(*this, items.maskPopup);
    auto* preview = ItemOf<CLayerPreviewPane>(*this, items.maskPreview);
    CLayerManager* layers = Layers();
    popup->SetCriteria(kBinaryLayers);
    popup->SetLayerManager(layers);
    CLayer* stored = layers ? layers->FindLayer(maskID) : nullptr;
    // The stored ID may name a layer that is gone or no longer binary; the popup then keeps its
    // own selection.
    if (stored && layers->LayerMatches(stored, kBinaryLayers))
        popup->SelectByLayer(stored);
    preview->SetLayer(popup->GetSelectedLayer());
    preview->DependUpon(popup);
}

long CMeasureLayerChoiceDlg::ChosenMaskID(long keep)
{
    CLayer* chosen = ItemOf<CLayerPopupPane>(*this, items.maskPopup)->GetSelectedLayer();
    // With nothing selected in the popup, the caller's ID is handed back unchanged.
    return chosen ? chosen->GetLayerID() : keep;
}

void CMeasureLayerChoiceDlg::UpdateButtons()
{
    CLayerManager* layers = Layers();
    CLayer* top = layers ? layers->GetTopLayer() : nullptr;
    const bool topBinary = top && layers->LayerMatches(top, kBinaryLayers);
    const bool selectedBinary = layers && layers->CountLayers(kSelectedBinaryLayers) > 0;
    const bool anySelected = layers && layers->CountLayers(kCritEverySelectedLayer) > 0;
    // A radio button that may not be chosen is greyed; when it was on, the other one comes on.
    const auto allow = [this](short item, bool allowed, short instead) {
        SetControlState(item, allowed);
        if (!allowed && GetControlValue(item))
            SetControlValue(instead, 1);
    };
    allow(items.direct, topBinary || selectedBinary, items.mask);
    SetControlState(items.mask, layers && layers->CountLayers(kBinaryLayers) > 0);
    // Read only now, because the first allow call may have switched from direct to mask.
    const bool direct = GetControlValue(items.direct) != 0;
    if (direct) {
        // Example: the top layer is not binary but a selected one is. Direct stays allowed,
        // topLayer is greyed and, if it was on, allSelected takes over.
        allow(items.topLayer, topBinary, items.allSelected);
        allow(items.allSelected, selectedBinary, items.topLayer);
    } else {
        SetControlState(items.topLayer, true);
        // Through a mask, the selected layers need not be binary.
        allow(items.allSelected, anySelected, items.topLayer);
    }
    SetControlState(items.maskGroup, !direct);
}

void CMeasureLayerChoiceDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // Settings are stored only if EndDialog agrees to close.
        if (EndDialog(kOKCommand, true))
            StoreSettings();
    } else if (command == gRB + kMeasureChoiceCommand || command == gRB + kMeasureLayersCommand)
        UpdateButtons();
    else
        CQuorvexDLOGDirector::DoCommand(command);
}
