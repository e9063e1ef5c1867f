/*
 * Lets the user pair a typed wavelength with the one the device is set to, or drop the
 * calibration. The field starts with the selected store's wavelength; OK and Reset act on the
 * device directly, and other commands go to the base class.
 */
#include "CPolychromeCalibrationDlg.h"

#include "CPolychrom.h"
#include "controls/CValidatedText.h"
#include "views/CApplication.h"

#include <cmath>

namespace {

// The wavelength the device's selected store holds; its present wavelength while no store is selected.
double SelectedWavelength(CPolychromDevice* device)
{
    const long store = device->GetCurrentSelectedStore();
    // Numbers outside 1 to kStores never reach GetStoreValue.
    if (store >= 1 && store <= CPolychromDevice::kStores)
        return device->GetStoreValue(short(store));
    return device->GetCurrentWavelength();
}

} // namespace

CPolychromeCalibrationDlg::CPolychromeCalibrationDlg(CPolychromDevice* device)
    : CQuorvexDLOGDirector(gPolychrom ? gPolychrom->GetResBase() : short(CPolychrom::kResourceBase), gApplication,
          gPolychrom ? gPolychrom->GetPlugIn() : nullptr, gPolychrom ? gPolychrom->GetClassRegistry() : nullptr)
    , itsDevice(device)
{
    SetTextItemText(kWavelengthItem, CBetterString(SelectedWavelength(device), CBetterString::kGeneralFormat, 1));
}

void CPolychromeCalibrationDlg::DoCommand(long command)
{
    if (command == kOK) {
        // When EndDialog refuses, the device's calibration stays untouched.
        if (!EndDialog(kOK, true))
            return;
        auto* field = dynamic_cast<CValidatedText*>(ItemText(kWavelengthItem));
        const double display = field ? field->GetFPValue() : std::nan("");
        // Typing 502 while the device is at 500 passes the pair 502, 500. Without a CValidatedText
        // field the first value is NaN.
        itsDevice->SetCalibrationValues(display, itsDevice->GetCurrentWavelength());
        return;
    }
    if (command == kReset) {
        itsDevice->ResetCalibrationValues();
        EndDialog(kReset, false);
        return;
    }
    CQuorvexDLOGDirector::DoCommand(command);
}
