/*
 * Fills the object measuring dialog from the private preferences and, in StoreSettings, writes the
 * items back. The preferences are read afresh and changed in a copy, so fields this dialog does
 * not show keep their values.
 */
#include "CMeasureObjectsDlg.h"

#include "CAdvMeasureDirector.h"
#include "CMeasurements.h"

#include "controls/CValidatedText.h"
#include "foundation/Failure.h"

#include <cmath>

CMeasureObjectsDlg::CMeasureObjectsDlg(short dialogID, CAdvMeasureDirector* owner)
    : CMeasureLayerChoiceDlg(dialogID, owner,
          { kObjectsDirectItem, kObjectsMaskItem, kObjectsTopLayerItem, kObjectsAllSelectedItem, kObjectsMaskGroupItem,
              kObjectsMaskPopupItem, kObjectsMaskPreviewItem })
{
    gMeasurements->ReadPrivatePrefs();
    const TMeasurePrivatePrefs& prefs = gMeasurements->GetPrivatePrefs();
    SetupMaskChoice(prefs.maskLayerID);
    SetControlValue((prefs.objectMeasureFlags & kObjectsFromMask) ? kObjectsMaskItem : kObjectsDirectItem, 1);
    SetControlValue(
        (prefs.objectMeasureFlags & kAllSelectedLayers) ? kObjectsAllSelectedItem : kObjectsTopLayerItem, 1);
    SetControlValue(kObjectsSkipEdgeItem, (prefs.objectFinderFlags & 1) ? 1 : 0);
    // Checked here because StoreSettings uses the same field without a test.
    auto* minimum = dynamic_cast<CValidatedText*>(FindViewByID(kObjectsMinAreaItem));
    if (!minimum)
        Failure(memFullErr, 0);
    minimum->SetFPValue(prefs.minObjectArea);
    // Comes last because it may move a choice the document does not allow, which needs the stored
    // choices already set.
    UpdateButtons();
}

void CMeasureObjectsDlg::StoreSettings()
{
    gMeasurements->ReadPrivatePrefs();
    TMeasurePrivatePrefs prefs = gMeasurements->GetPrivatePrefs();
    prefs.objectMeasureFlags = UInt16((GetControlValue(kObjectsDirectItem) ? 0 : kObjectsFromMask)
        | (GetControlValue(kObjectsAllSelectedItem) ? kAllSelectedLayers : 0));
    prefs.objectFinderFlags = GetControlValue(kObjectsSkipEdgeItem) ? 1 : 0;
    const double minimum = dynamic_cast<CValidatedText*>(FindViewByID(kObjectsMinAreaItem))->GetFPValue();
    // A minimum that reads as NaN is stored as 0.
    prefs.minObjectArea = std::isnan(minimum) ? 0.0 : minimum;
    // The stored layer is passed in as the fallback, so a popup showing no layer does not lose it.
    prefs.maskLayerID = UInt16(ChosenMaskID(prefs.maskLayerID));
    gMeasurements->SetPrivatePrefs(&prefs);
}
