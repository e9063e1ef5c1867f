#pragma once

// The z-stack dialog: the user gives a number of slices or the distance between them and a name for the layers;
// the dialog shows the focus drive's range and what the stack will be, and its start button has the engine take
// one frame per slice from the drive's lower limit up to its upper limit. Its settings are kept in the user's
// preferences.

#include "CAcquisitionDlg.h"

class CFocusDrive;

class CAcquireZStackDlg : public CAcquisitionDlg {
public:
    enum : short {
        kLayerCountButton = 4,
        kLayerSpacingButton = 5,
        kLayerCountBox = 6,
        kLayerSpacingBox = 7,
        kInfoItem = 9,
        kNameBox = 11
    };

    CAcquireZStackDlg(short dialogID, CDirectorOwner* owner);
    CAcquireZStackDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target, CFocusDrive* drive);
    ~CAcquireZStackDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupAcquisitionTool() override;

    virtual void DoAcquisition();
    // The focus-drive manager's current drive, null without one.
    virtual CFocusDrive* GetFocusDrive();
    virtual void UpdateInfoTxt();
    virtual void UpdateStartButton();
    virtual void DialogToLocal();
    virtual void LocalToDialog();
    virtual void SaveToPrefs();
    virtual void RestoreFromPrefs();
    // A position in micrometres: one decimal and the micrometre unit up to 99999, then millimetres.
    static CBetterString FormatFDrivePosForDisplay(double micrometres);

protected:
    void DoItemHit(short item) override;

private:
    void Initialise();
    void UseLayerCount(bool on);

    bool useLayerCount = true;
    long layerCount = 1;
    float zSpacing = 1.0f;
    CBetterString name = "captured layer";
    CFocusDrive* focusDrive = nullptr;
};
