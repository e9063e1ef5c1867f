#pragma once

// The intensifier's palette: high voltage on and off (with an icon that runs while it is on), the sensitivity
// slider, and check boxes for automatic sensitivity, gate, illumination, bias and bias mode. Its idle time mirrors
// the device's status; a status that cannot be read leaves everything as it was. While the device does not answer,
// the palette says so, keeps its last values and asks for the status again only after a back-off, or once a
// command from the palette found the device answering again. Until the device first takes remote mode the
// controls are disabled and the label says why (no serial port, or no answer); they come on with its first
// answer. A command the device refuses puts its control back and is reported.

#include "plugin-host/CPIPalette.h"

#include <array>

class CCheckBox;
class CClickIconPane;
class CImageIntensifier;
class CSliderPanel;
class CStaticText;
class CThreadAnimatedIconPane;

class CIntensifierPalette : public CPIPalette {
public:
    enum : OSType { kSignature = 'HHMI' };
    // The check boxes' commands, from the resource base.
    enum : short { kASCBox = 0, kBiasBox = 1, kIlluminationBox = 2, kGateBox = 3, kBiasModeBox = 4, kBoxCount = 5 };
    // How long a device that does not answer is left alone before idle time asks it again.
    enum : UInt32 { kSilentRetryTicks = 30 * 60 };

    CIntensifierPalette(CPaletteDock* dock, CModule* module);

    // Enabled while the device is initialised, showing its settings and status; otherwise disabled, with the
    // label telling why. Failures are dropped.
    virtual void Idle();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    CClickIconPane* GetOnButton() const { return itsOnButton; }
    CClickIconPane* GetOffButton() const { return itsOffButton; }
    CSliderPanel* GetSlider() const { return itsSlider; }
    CCheckBox* GetBox(short box) const { return itsBoxes.at(size_t(box)); }
    CThreadAnimatedIconPane* GetHVIcon() const { return itsHVIcon; }
    bool ContentEnabled() const { return itsEnabled; }
    bool ShowsSilence() const { return itsSilent; }
    CStaticText* GetLabel() const { return itsLabel; }

private:
    CImageIntensifier& Device() const;
    void MakeHighVoltagePane(short width);
    void MakeBoxes(short width);
    void SetContentEnabled(bool enabled);
    static void SetPaneEnabled(CPane* pane, bool enabled);
    // The slider follows automatic sensitivity, the bias box the bias mode.
    void FollowBoxes();
    void ShowStatus(CImageIntensifier& device);
    void ShowHighVoltage(bool on);
    // The label tells whether the device answers; a silence starts the back-off.
    void FollowAnswers(CImageIntensifier& device);
    // The label of a device that is not initialised: no serial port for it, or no answer on its port.
    void ShowNotReady(CImageIntensifier* device);
    // The label shows that item of the palette's texts.
    void ShowLabel(short item);
    bool StatusDue() const;
    // The icon runs while the "on" button is down.
    void UpdateIcon();
    void SwitchHighVoltage(bool on);
    void SetSensitivity(double value);
    void RunBox(short box);
    void PlaySound(short offset);

    CClickIconPane* itsOnButton = nullptr;
    CClickIconPane* itsOffButton = nullptr;
    CStaticText* itsLabel = nullptr;
    CThreadAnimatedIconPane* itsHVIcon = nullptr;
    CSliderPanel* itsSlider = nullptr;
    std::array<CCheckBox*, kBoxCount> itsBoxes {};
    double itsSensitivity = 0;
    bool itsEnabled = true;
    bool itsUpdated = false;
    bool itsAnimating = false;
    bool itsFaultSounded = false;
    bool itsSilent = false;
    UInt32 itsRetryTick = 0;
    short itsLabelItem = 0;
};
