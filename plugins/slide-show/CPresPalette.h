#pragma once

// The slide show's palette: the clock of the shown layer's time, the play mode buttons, the rate slider between
// its slow and fast icons with the rate display, the options button, the full-screen check box and the transport
// bar along the bottom.

#include "plugin-host/CPIPalette.h"

class CAnalogueClock;
class CBetterCheckBox;
class CButton;
class CIconRadioButton;
class CPresModule;
class CQTController;
class CRateTextPane;

class CPresPalette : public CPIPalette {
public:
    enum : long { kSignature = 'prz2' };

    CPresPalette(CPaletteDock* dock, CPresModule* module);
    ~CPresPalette() override;

    void UpdateModeButtons();
    // The slider at the engine's rate when the table has it; otherwise the slider's rate applies.
    void UpdateRateSlider();

    void DoCommand(long command) override;

    CButton* GetRateSlider() const { return rateSlider; }
    CBetterCheckBox* GetFullScreenBox() const { return fullScreenBox; }
    CRateTextPane* GetRateDisplay() const { return rateDisplay; }
    CQTController* GetTransportBar() const { return transportBar; }
    CAnalogueClock* GetClock() const { return clock; }

private:
    CPresModule* module;
    CIconRadioButton* modeButtons[3] {};
    CButton* rateSlider = nullptr;
    CRateTextPane* rateDisplay = nullptr;
    CBetterCheckBox* fullScreenBox = nullptr;
    CQTController* transportBar = nullptr;
    CAnalogueClock* clock = nullptr;
};
