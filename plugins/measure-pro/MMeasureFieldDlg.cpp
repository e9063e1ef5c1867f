/*
 * Carries the stored field settings into the dialog's controls and back. The constructor reads the
 * shared settings and sets one button of each pair, the two getters read the buttons, and
 * StoreSettings builds a new record from them for CAdvMeasureDirector.
 */
#include "MMeasureFieldDlg.h"

#include "CAdvMeasureDirector.h"

MMeasureFieldDlg::MMeasureFieldDlg(short dialogID, CAdvMeasureDirector* owner)
    : CMeasureLayerChoiceDlg(dialogID, owner,
          { kFieldDirectItem, kFieldMaskItem, kFieldTopLayerItem, kFieldAllSelectedItem, kFieldMaskGroupItem,
              kFieldMaskPopupItem, kFieldMaskPreviewItem })
{
    const TFieldMeasureSettings settings = CAdvMeasureDirector::GetFieldSettings();
    maskLayerID = long(settings.maskLayerID);
    SetupMaskChoice(maskLayerID);
    SetControlValue(settings.useMask ? kFieldMaskItem : kFieldDirectItem, 1);
    SetControlValue(settings.topLayerOnly ? kFieldTopLayerItem : kFieldAllSelectedItem, 1);
    // Comes last, when the mask choice and both button pairs already show the stored settings.
    UpdateButtons();
}

Boolean MMeasureFieldDlg::GetUsingMask()
{
    return GetControlValue(kFieldMaskItem) != 0;
}

Boolean MMeasureFieldDlg::GetMeasureSelectedLayers()
{
    return GetControlValue(kFieldAllSelectedItem) != 0;
}

void MMeasureFieldDlg::StoreSettings()
{
    TFieldMeasureSettings settings;
    settings.maskLayerID = UInt32(ChosenMaskID(maskLayerID));
    settings.useMask = GetUsingMask();
    // The record keeps the opposite of the button read: with "all selected" on, topLayerOnly
    // becomes false.
    settings.topLayerOnly = !GetMeasureSelectedLayers();
    CAdvMeasureDirector::SetFieldSettings(settings);
}
