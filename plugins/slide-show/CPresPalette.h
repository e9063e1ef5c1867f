#pragma once

// The slide show's palette: the play mode buttons, the rate slider and its display, the full-screen check box
// and a transport bar of a play button, the shown position and step buttons.

#include "plugin-host/CPIPalette.h"

class CBetterCheckBox;
class CButton;
class CNewIconButton;
class CPresModule;
class CRadioControl;
class CRateTextPane;
class CStaticText;

class CPresPalette : public CPIPalette {
public:
    enum : long { kSignature = 'prz2' };
    enum : long { kPlayCommand = 'play', kBackCommand = 'rwnd', kForwardCommand = 'ffwd' };

    CPresPalette(CPaletteDock* dock, CPresModule* module);
    ~CPresPalette() override;

    void UpdateModeButtons();
    // The slider at the engine's rate when the table has it; otherwise the slider's rate applies.
    void UpdateRateSlider();

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CButton* GetRateSlider() const { return rateSlider; }
    CBetterCheckBox* GetFullScreenBox() const { return fullScreenBox; }
    CRateTextPane* GetRateDisplay() const { return rateDisplay; }
    short GetShownPosition() const { return shown; }

private:
    void MakeTransportBar(short width, short top);
    void ShowPosition();
    void Step(long command);

    CPresModule* module;
    CRadioControl* modeButtons[3] {};
    CButton* rateSlider = nullptr;
    CRateTextPane* rateDisplay = nullptr;
    CBetterCheckBox* fullScreenBox = nullptr;
    CNewIconButton* playButton = nullptr;
    CStaticText* positionText = nullptr;
    short shown = 0;
    short highest = 0;
};
