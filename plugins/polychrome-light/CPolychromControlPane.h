#pragma once

// The controls of one monochromator in its palette: a wavelength slider with up and down arrows, four store
// buttons in the colours of their wavelengths, the device's range as a strip of spectrum colours, and a button for
// the calibration dialog. The selected store follows the slider and the arrows, and the device follows the store.
// The manager's tasks reach the pane through the manager's broadcasts; the device's through its own.

#include "shared/devices/CPolychromDevice.h"
#include "views/CPane.h"

class CLightSpectrumPane;
class CModule;
class CNeoArrowButton;
class CPolychromeSliderPanel;
class CWaveIconButton;

class CPolychromControlPane : public CPane {
public:
    // Commands, from the module's resource base: the arrows (up, down) and the calibration button.
    enum : short { kUpCommand = 0, kDownCommand = 1, kCalibrateCommand = 3 };
    enum : short { kArrowIcons = 26, kFirstStoreIcon = 2 };

    // In the palette's column, width by height; depends on the manager and on the device.
    CPolychromControlPane(CView* column, short width, short height, CPolychromDevice* device, CModule* manager);

    // Enabling and disabling are shown at once; failures are dropped.
    virtual void UpdatePane(bool enable);
    virtual void MakeWavelengthControlPane();
    // Four store buttons of a radio group; the device's previously selected store is pressed.
    virtual void MakeWavelengthStoreButtons(long group);
    virtual CPolychromeSliderPanel* GetPolychromSlider() const { return itsSlider; }
    virtual CWaveIconButton* GetSelectedStore() const { return itsSelectedStore; }
    virtual CPolychromDevice* GetThisDevice() const { return itsDevice; }

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    // The store button with that number, or null.
    CWaveIconButton* StoreButton(long store) const;
    // Presses a store button as a click would: it selects the store and sets the device to its wavelength.
    void PressStoreButton(long store);
    CLightSpectrumPane* GetSpectrum() const { return itsSpectrum; }
    CNeoArrowButton* GetArrows() const { return itsArrows; }

private:
    void StoreSelected(CWaveIconButton* button);
    void SetSelectedStoreWavelength(double wavelength, bool setDevice);
    void CalibrationChanged(short kind);
    void RunCalibrationDialog();
    short ResBase() const;

    CPolychromeSliderPanel* itsSlider = nullptr;
    CWaveIconButton* itsSelectedStore = nullptr;
    CPolychromDevice* itsDevice;
    CLightSpectrumPane* itsSpectrum = nullptr;
    CNeoArrowButton* itsArrows = nullptr;
    CModule* itsManager;
    bool itsEnabled = false;
    bool itsFirstUpdate = true;
};
