/*
 * Builds the controls for one device and keeps slider, spectrum, store buttons and device in step.
 * MakeWavelengthControlPane has to run first, because selecting a store uses the slider it makes.
 * After that ProviderChanged takes in the button presses, the device's reports and the manager's
 * requests, and passes them to the methods that change the controls. Wavelengths the device
 * reports update only the controls and the store, while those that come as kValueChanged also go
 * to the device.
 */
#include "CPolychromControlPane.h"

#include "CLightSpectrumPane.h"
#include "CPolychrom.h"
#include "CPolychromeCalibrationDlg.h"
#include "CPolychromeSliderPanel.h"
#include "CWaveIconButton.h"
#include "controls/CButton.h"
#include "controls/CNeoArrowButton.h"
#include "foundation/CException.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/events/Threads.h"
#include "views/C3DPaneBorder.h"
#include "views/CPaneBorder.h"
#include "views/CView.h"

#include <cmath>

namespace {

enum : long { kValueChanged = 'SPVl', kStoreButtonChanged = 'CON0' };
enum : short { kCalibrationReset = 1, kCalibrationSet = 0 };
enum : short { kStoreSide = 16, kStoreTop = 82, kStoreLeft = 8, kStoreSpacing = 30, kStoreBorder = 207 };
enum : short { kRadioButton = 2 };
enum : short { kSpectrumBorder = 15 };

} // namespace

CPolychromControlPane::CPolychromControlPane(
    CView* column, short width, short height, CPolychromDevice* device, CModule* manager)
    : CPane(column, column, width, height, 0, 0, sizFIXEDLEFT, sizFIXEDTOP)
    , itsDevice(device)
    , itsManager(manager)
{
    // The pane listens to the manager for task requests and to the device for its reports. Either
    // may be null here, but the methods that build the controls need a device.
    if (manager)
        DependUpon(manager);
    if (device)
        DependUpon(device);
}

short CPolychromControlPane::ResBase() const
{
    return itsManager ? itsManager->GetResBase() : short(CPolychrom::kResourceBase);
}

void CPolychromControlPane::MakeWavelengthControlPane()
{
    SetWantsClicks(true);
    CBetterString name;
    itsDevice->GetDeviceName(name);
    // Slider and spectrum work in display wavelengths, so the device's own limits are converted
    // before they are used.
    const double lower = itsDevice->DeviceToDisplayWaveLenConversion(itsDevice->GetLowerWavelength());
    const double upper = itsDevice->DeviceToDisplayWaveLenConversion(itsDevice->GetUpperWavelength());
    // A device that names no step still gets a slider: whole nanometres.
    const double step = itsDevice->GetWavelengthStep() > 0 ? itsDevice->GetWavelengthStep() : 1.0;
    short w = 0, h = 0;
    GetLengths(&w, &h);
    const short base = ResBase();
    CPlugLoader own(itsManager);
    itsSlider = new CPolychromeSliderPanel(this, this, short(w - 12), 56, 5, 6, lower, upper, step, nullptr,
        CBetterString(" nm"), name, sizFIXEDSTICKY, sizFIXEDSTICKY);
    Str255 calibrate;
    CBetterString("Calib.").GetPStr(calibrate);
    auto* button = new CButton(41, 14, 99, 0, calibrate, true, pushButProc, itsSlider, this);
    button->SetClickCmd(base + kCalibrateCommand);
    DependUpon(button);
    itsSpectrum = new CLightSpectrumPane(this, this, short(w - 25), 10, 12, 66, sizFIXEDLEFT, sizFIXEDTOP);
    itsSpectrum->SetMinWavelength(lower);
    itsSpectrum->SetMaxWavelength(upper);
    itsSpectrum->SetBorder(new CPaneBorder(kSpectrumBorder));
    itsArrows = new CNeoArrowButton(this, this, 5, 84, short(base + kArrowIcons), short(base + kArrowIcons + 1),
        short(base + kArrowIcons + 2));
    itsArrows->SetClickCmd(base + kUpCommand, base + kDownCommand);
    // The arrows listen to the pane, so they hear the wavelengths it broadcasts.
    itsArrows->DependUpon(this);
    itsSlider->SetDeviceCanBeSwitchedOff(itsDevice->CanDeviceBeSwitchedOff());
    itsSlider->SetValue(itsDevice->GetInitialWavelength());
}

void CPolychromControlPane::MakeWavelengthStoreButtons(long group)
{
    const short base = ResBase();
    CPlugLoader own(itsManager);
    for (short k = 1; k <= CPolychromDevice::kStores; ++k) {
        // Each store has its own pair of icons: the pressed one at base + kFirstStoreIcon * k, and
        // the released one numbered just below it.
        const short on = short(base + kFirstStoreIcon * k);
        const short off = short(on - 1);
        // The left edge is 8 + 30 * k: store 1 stands at 38 and store 2 at 68, so buttons 16 wide
        // leave 14 between them.
        auto* button = new CWaveIconButton(this, this, kStoreSide, kStoreSide, short(kStoreLeft + kStoreSpacing * k),
            kStoreTop, sizFIXEDSTICKY, sizFIXEDSTICKY, kRadioButton, 1, 0, on, on, off, off);
        // The ID is the store number. StoreButton finds the button by it and StoreSelected reads
        // the store back from it, so the two must stay the same.
        button->SetID(k);
        button->SetGroupID(short(group));
        button->SetButtonWavelengthColour(itsDevice->GetStoreValue(k));
        button->SetBorder(new C3DPaneBorder(kStoreBorder));
        // The button of the store used last is pressed only when its ID, group and colour are in
        // place, since the press can lead to StoreSelected, which reads the ID.
        if (k != itsDevice->GetPreviouslySelectedStore())
            continue;
        // Selecting a store can send a wavelength to the device, which may fail. Catching that
        // here lets the loop go on to the remaining buttons.
        try {
            button->SetValue(1);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException&) {
            // The pane stays without a selected store.
        }
    }
}

void CPolychromControlPane::UpdatePane(bool enable)
{
    try {
        // Repeated messages with the same state do nothing. The exception is the first disabling,
        // which itsFirstUpdate lets through even if itsEnabled is already false.
        if (enable && !itsEnabled) {
            Enable();
            Refresh();
            // The flag changes only after the calls above succeeded, so after a failure the next
            // message of the same kind tries again.
            itsEnabled = true;
        } else if (!enable && (itsEnabled || itsFirstUpdate)) {
            Disable();
            Refresh();
            itsEnabled = false;
        }
        itsFirstUpdate = false;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // The pane keeps its look until the next change.
    }
}

CWaveIconButton* CPolychromControlPane::StoreButton(long store) const
{
    for (long n = 1; n <= CountSubviews(); ++n) {
        CView* view = GetNthSubview(n);
        // The first subview with this ID decides: if it is not a store button, the cast gives null
        // and the search ends.
        if (view->GetID() == store)
            return dynamic_cast<CWaveIconButton*>(view);
    }
    return nullptr;
}

void CPolychromControlPane::PressStoreButton(long store)
{
    CWaveIconButton* button = StoreButton(store);
    // A button already pressed is left alone, but the broadcast below goes out in either case.
    if (button && button->GetValue() == 0)
        button->SetValue(1);
    // The listeners get the address of this local number, which is valid only while the broadcast
    // runs.
    short number = short(store);
    BroadcastChange(kStoreButtonChanged, &number);
}

void CPolychromControlPane::StoreSelected(CWaveIconButton* button)
{
    // The new store is noted before the device is called, so a wavelength the device reports in
    // the meantime goes to this store and not to the one selected before.
    itsSelectedStore = button;
    const short store = short(button->GetID());
    const double wavelength = itsDevice->GetStoreValue(store);
    itsSlider->SetValue(wavelength);
    itsDevice->SetCurrentSelectedStore(store);
    // An empty store holds no wavelength to send.
    if (wavelength != 0)
        itsDevice->SetWavelength(wavelength);
}

// Brings slider, button colour and stored value to one wavelength. With setDevice false the device
// is not told, which is for changes it reported itself: sending them back could start a circle.
void CPolychromControlPane::SetSelectedStoreWavelength(double wavelength, bool setDevice)
{
    // Zero, a value that is not a number, or a pane without a selected store changes nothing at
    // all, not even the slider.
    if (wavelength == 0 || std::isnan(wavelength) || !itsSelectedStore)
        return;
    itsSlider->SetValue(wavelength);
    itsSelectedStore->SetButtonWavelengthColour(wavelength);
    itsDevice->SetStoreValue(short(itsSelectedStore->GetID()), wavelength);
    if (setDevice)
        itsDevice->SetWavelength(wavelength);
}

void CPolychromControlPane::CalibrationChanged(short kind)
{
    double lower = itsDevice->GetLowerWavelength();
    double upper = itsDevice->GetUpperWavelength();
    // After a new calibration the limits are shown converted. After a reset the device's own
    // limits are shown as they are, and an unknown kind leaves the pane untouched.
    if (kind == kCalibrationSet) {
        lower = itsDevice->DeviceToDisplayWaveLenConversion(lower);
        upper = itsDevice->DeviceToDisplayWaveLenConversion(upper);
    } else if (kind != kCalibrationReset) {
        return;
    }
    itsSlider->SetMin(lower);
    itsSlider->SetMax(upper);
    itsSpectrum->SetMinWavelength(lower);
    itsSpectrum->SetMaxWavelength(upper);
    itsSlider->Refresh();
    itsSpectrum->Refresh();
}

void CPolychromControlPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kStoreButtonChanged:
        // A button that is released reports 0 and selects nothing. PressStoreButton uses the same
        // reason, but its broadcast comes from the pane, so the cast keeps it from being taken for
        // a button.
        if (auto* button = dynamic_cast<CWaveIconButton*>(provider); button && info && *static_cast<short*>(info))
            StoreSelected(button);
        return;
    case kWavelengthChanged:
        // The device has changed already, so false keeps the value from being sent back to it.
        if (provider == itsDevice && info)
            SetSelectedStoreWavelength(*static_cast<double*>(info), false);
        return;
    case kStoreChanged:
        if (provider == itsDevice && info && *static_cast<short*>(info) != 0)
            PressStoreButton(*static_cast<short*>(info));
        return;
    case kEnableChanged:
        if (provider == itsDevice && info)
            UpdatePane(*static_cast<bool*>(info));
        return;
    case kCalibrationChanged:
        if (provider == itsDevice && info)
            CalibrationChanged(*static_cast<short*>(info));
        return;
    case kSelectStoreRequest:
        // Each pane that listens to the manager gets the request, and only the one whose device is
        // named acts on it.
        if (auto* request = static_cast<SelectStoreRequest*>(info); request && request->device == itsDevice)
            PressStoreButton(request->store);
        return;
    case kSetWavelengthRequest:
        if (auto* request = static_cast<WavelengthRequest*>(info); request && request->device == itsDevice) {
            // The listeners get a copy, so none of them can change the manager's request.
            double wavelength = request->wavelength;
            BroadcastChange(kValueChanged, &wavelength);
        }
        return;
    case kValueChanged:
        // The provider is not checked for this reason: any sender the pane listens to can set the
        // wavelength of the selected store.
        if (info)
            SetSelectedStoreWavelength(*static_cast<double*>(info), true);
        return;
    default:
        CPane::ProviderChanged(provider, reason, info);
    }
}

void CPolychromControlPane::DoCommand(long command)
{
    const long base = ResBase();
    if (command == base + kUpCommand || command == base + kDownCommand) {
        const double value = itsSlider->GetValue();
        // At 0 the slider holds no wavelength to step from, so the arrows do nothing.
        if (value == 0)
            return;
        const bool up = command == base + kUpCommand;
        double next = value + (up ? itsDevice->GetWavelengthStep() : -itsDevice->GetWavelengthStep());
        // With an upper limit of 700 and the slider at 700, the up arrow broadcasts nothing, while
        // the down arrow still works.
        if (up ? itsDevice->GetUpperWavelength() > value : value > itsDevice->GetLowerWavelength())
            BroadcastChange(kValueChanged, &next);
        return;
    }
    if (command == base + kCalibrateCommand) {
        RunCalibrationDialog();
        return;
    }
    CPane::DoCommand(command);
}

void CPolychromControlPane::RunCalibrationDialog()
{
    // Declared before the dialog, the loader is destroyed after it and so covers the dialog's
    // whole life.
    CPlugLoader own(itsManager);
    CPolychromeCalibrationDlg dialog(itsDevice);
    // The dialog's answer is not used here: the pane adopts new limits when the device reports
    // kCalibrationChanged.
    dialog.DoModalDialog(CPolychromeCalibrationDlg::kOK);
}
