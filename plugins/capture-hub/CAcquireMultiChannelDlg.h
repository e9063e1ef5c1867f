#pragma once

// The common part of the multi-channel z-stack and time-lapse dialogs: three channel rows, each with whether it
// takes part, its name, its filter position or saved state and a wavelength (empty for a grey channel). All
// channels set up the microscope the same way: by a position of one filter wheel, chosen from the filter-wheel
// manager's devices, or by restoring a saved state of the saved-state module. The device and state lists are
// asked for once, when the dialog opens; without the filter-wheel manager the wheel list is empty.

#include "CAcquisitionDlg.h"
#include "toolbox/ui/Menus.h"

#include <array>
#include <memory>

class CArray;
class CFilterwheel;
class CStream;
class CVoidPtrArray;
class MAcquisitionChannel;

class CAcquireMultiChannelDlg : public CAcquisitionDlg {
public:
    enum : short {
        kFilterRadioButton = 4,
        kStatesRadioButton = 5,
        kFilterDevicePopup = 6,
        kChannelCheckBox = 8, // the first row's; the rows follow each other
        kChannelNameBox = 11,
        kChannelPopup = 14,
        kChannelWaveBox = 17,
        kChannelPopupTitle = 29 // the heading of the pop-up column
    };
    enum : long {
        kFilterDeviceCommand = 1092,
        kChannelSelectCommand = 1093, // the first row's; 1094 and 1095 follow
        kChannelPopupCommand = 1096 // the first row's; 1097 and 1098 follow
    };
    static constexpr int kChannels = 3;
    enum : short { kFilterPositions = 0, kSavedStates = 1 };
    // '????': no wheel chosen.
    static constexpr OSType kNoFilterDevice = 0x3F3F3F3F;

    // The engine captures into target, or into the front image document when it is null.
    CAcquireMultiChannelDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target);
    ~CAcquireMultiChannelDlg() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SetupAcquisitionTool() override;

    virtual void DoAcquisition();
    virtual void SetChannelConfigMethod(short method);
    virtual void UpdateChannelConfigurationPopups();
    // Shows the wheel the settings name; when it is gone, "no device" with the missing wheel's name.
    virtual void SetCurrentFilterDevice();
    virtual void DoFilterDeviceChanged();
    virtual long GetGenericFilterDeviceCount() const;
    // Rows count from 1.
    virtual void DoChannelConfigPopupChanged(int row);
    // A position chosen by the user names the channel after the filter in it and, for a wavelength filter, gives
    // the channel its wavelength.
    void TakeFilterOfPosition(int row);
    virtual void SetChannelSelected(int row, bool selected);
    virtual void PopulateFWDevicePopup();
    virtual void PopulateChannelConfigurationPopups();
    virtual void PopulateStateMenu(MenuRef menu);
    virtual void PopulateFilterPosMenu(MenuRef menu);
    virtual void UpdateInfoTxt() { }
    virtual void DialogToLocal();
    virtual void LocalToDialog();
    virtual long GetNoSelectedChannels() const;

    short GetChannelConfigMethod() const { return channelConfigMethod; }
    MAcquisitionChannel& GetChannel(int row) const { return *channels.at(size_t(row - 1)); }
    CFilterwheel* GetFilterWheel() const { return filterWheel; }
    OSType GetSavedFilterDeviceID() const { return savedFilterDeviceID; }
    bool GetAutoExposure() const { return autoExposure; }
    bool GetMergeChannels() const { return mergeChannels; }

protected:
    void DoItemHit(short item) override;

    // Switches one radio button of a pair on and the other off, and tells the dialog (a control change).
    void SwitchOnRadio(short on, short off);
    // The control of an item, and a pop-up's menu (assertion failures when missing).
    ControlRef ItemControl(short item) const;
    MenuRef PopupMenu(short item) const;
    void AlignRight(short item);
    // The end of both settings records: the chosen wheel, the three channels and the merge flag (the last read
    // only from version 2), then reserved bytes.
    void PutChannelSettings(CStream& stream);
    void GetChannelSettings(CStream& stream, int version);
    // The method a settings record names; one this dialog does not know counts as filter positions.
    void SetStoredMethod(short method);

    bool autoExposure = false;
    bool mergeChannels = false;

private:
    void InitialiseSelf();
    template <class Visit> void ForEachWheel(Visit visit) const;

    short channelConfigMethod = kFilterPositions;
    std::array<std::unique_ptr<MAcquisitionChannel>, kChannels> channels;
    CArray* filterDeviceList = nullptr;
    OSType savedFilterDeviceID = kNoFilterDevice;
    CFilterwheel* filterWheel = nullptr;
    CBetterString savedFilterDeviceName;
    CVoidPtrArray* stateList = nullptr;
    // The text of the "no device" item as the dialog's resource gives it.
    CBetterString noDeviceText;
};
