#pragma once

// The multi-channel z-stack dialog: every selected channel is acquired at each slice of a z-stack, the slices
// given by their number or their distance as in the z-stack dialog; optionally with an exposure measured per
// channel before the run and with the channels of each slice merged into one colour layer afterwards. Its
// settings, the channels and the chosen wheel included, are kept in the user's preferences.

#include "CAcquireMultiChannelDlg.h"

class CFocusDrive;

class CAcquireMultiChannelZStackDlg : public CAcquireMultiChannelDlg {
public:
    enum : short {
        kLayerCountRadioButton = 20,
        kLayerSpacingRadioButton = 21,
        kLayerCountBox = 22,
        kLayerSpacingBox = 23,
        kInfoItem = 26,
        kAutoExposureCheckBox = 27,
        kMergeChannelsCheckBox = 28
    };

    // The engine captures into target, or into the front image document when it is null.
    CAcquireMultiChannelZStackDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target = nullptr);
    ~CAcquireMultiChannelZStackDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupAcquisitionTool() override;
    void UpdateInfoTxt() override;
    void DialogToLocal() override;
    void LocalToDialog() override;

    virtual void UseLayerCount();
    virtual void UseLayerZSpacing();
    // The focus-drive manager's current drive, null without one.
    virtual CFocusDrive* GetFocusDrive();
    virtual void UpdateStartButton();
    virtual void SaveToPrefs();
    virtual void RestoreFromPrefs();

    CFocusDrive* GetDrive() const { return focusDrive; }

protected:
    void DoItemHit(short item) override;

private:
    void InitialiseSelf();

    bool useLayerCount = true;
    long layerCount = 1;
    float zSpacing = 1.0f;
    CFocusDrive* focusDrive = nullptr;
};
