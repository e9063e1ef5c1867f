// The density calibration editor's results: the edited step written into the current layer or into every
// selected layer, and the record of the pop-ups it leaves in the preferences.

#include "CDensityCalibrateModule.h"
#include "CDensityCalibrationDlg.h"
#include "shared/widgets/BoxText.h"
#include "shared/widgets/CEditableVerticalTextPane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CDialogText.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "imageops/ApplyToLayers.h"
#include "imageops/CDensityCalibrationEditTask.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <memory>

namespace {

// Copies the editor's last working step into layer calibrations and keeps the chosen pop-up items
// in the preferences. On OK the notes and units are stored first; the step then goes into the
// current layer with an edit task for undo, or through ApplyToSelectedLayers into the selected
// index layers. Both ways share AddStepToLayer, which decides whether a leading ratio step stays.
constexpr ResType kPrefsType = 'DECA';
// Selected layers of every type but 2 and 15.
constexpr unsigned long kSelectedLayersOfAnyImageType = 0x800037FD;
const unsigned char kTaskName[] = "\021density-calibrate";

} // namespace

void CDensityCalibrationDlg::AddStepToLayer(const CDensityCalibrationStep& step, CLayer* target)
{
    if (!target || !CDensityCalibration::IsIndexLayer(target))
        return;
    CDensityCalibration* calibration = target->GetDensityCalibration();
    if (!calibration)
        return;
    // A leading ratio step stays and whatever follows it is dropped. The new step takes its input
    // range from the ratio step's output: if the first step yields 0 to 2, the second one runs
    // over 0 to 2, not over the layer's raw values.
    if (!calibration->empty() && calibration->front().IsRatioCalibration()) {
        calibration->erase(calibration->begin() + 1, calibration->end());
        calibration->push_back(step);
        calibration->back().SetXRangeFromYRange(&calibration->front());
    } else {
        calibration->clear();
        calibration->push_back(step);
        CDensityCalibration::SetStepLimits(&calibration->front(), target);
    }
    calibration->RemoveInvalidSteps();
}

void CDensityCalibrationDlg::HandleOK()
{
    StoreNotesAndUnits();
    const CDensityCalibrationStep& edited = working.back();
    if (!GetControlValue(kSelectedLayersItem)) {
        // The task must be made before the layer changes, so that undo can bring back the earlier
        // steps.
        auto task = std::make_unique<CDensityCalibrationEditTask>(kTaskName, layer);
        AddStepToLayer(edited, layer);
        document->Notify(task.release());
        document->SetChanged(true);
        return;
    }
    SetWatchCursor();
    CPlugLoader own(gDensityCalibrateModule);
    ApplyToSelectedLayers(
        *document, kSelectedLayersOfAnyImageType, short(gRB + kProgressTexts), [&edited](CLayer* each) {
            if (!CDensityCalibration::IsIndexLayer(each))
                return;
            CLayerLocker lock(each, true);
            AddStepToLayer(edited, each);
        });
}

void CDensityCalibrationDlg::SavePrefs()
{
    const short id = short(gRB + kPrefsRecord);
    Handle record = GetPrefResource(kPrefsType, id, kUserPrefLevel);
    // The two stores below need four bytes, so a record of another size gives way to a cleared
    // one.
    if (record && GetHandleSize(record) != kPrefsSize) {
        DisposeHandle(record);
        record = nullptr;
    }
    if (!record)
        record = NewHandleClear(kPrefsSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, UInt16(viewPopup ? viewPopup->GetSelectedItem() : 0));
    toolbox::StoreBE16(bytes + 2, UInt16(modePopup ? modePopup->GetSelectedItem() : 0));
    // When the update fails the handle still belongs to this method, which disposes of it.
    if (UpdateOrAddPrefResource(kPrefsType, id, record, kUserPrefLevel) != 0)
        DisposeHandle(record);
}
