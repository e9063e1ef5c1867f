#pragma once

// The docked palettes of the filter-wheel manager, in three kinds: one per real filter wheel (its positions with
// the filter in each; a click moves the wheel), one of all shutters (a click opens or closes one) and one of all
// apertures (dragging an iris sets the opening). Each has a small menu bar: edit the global filter set, copy the
// selected filters' descriptions, sort the devices. The palette keeps the filters or devices its list pane shows;
// the devices belong to their plug-ins, and the graphics it makes for them are kept in their refcons.

#include "COpticalFilter.h"
#include "foundation/CPtrArray.h"
#include "plugin-host/CPIPalette.h"
#include "shared/devices/CFilterwheel.h"

class CApertureArrayPane;
class CColourTextPane;
class CFilterwheelArrayPane;
class CIrisGraphic;
class CMiniMBarPane;
class CShutterArrayPane;

class CFilterwheelPalette : public CPIPalette {
public:
    enum : short { kErrWrongDeviceKind = 12706 };
    enum : long {
        kSaveSettingsCommand = 100,
        kEditFilterSetCommand = 12700,
        kSortByUserNameCommand = 12701,
        kSortByNameCommand = 12702,
        kSortByIDCommand = 12703,
        kCopyFilterInfoCommand = 12704
    };
    enum : short { kUnsorted = 0, kSortByUserName = 1, kSortByName = 2, kSortByID = 3 };

    CFilterwheelPalette(CPaletteDock* dock, CModule* module, FWDeviceType type);
    ~CFilterwheelPalette() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // A wheel palette also takes the wheel with that id: one filter per position with the default name, the
    // wheel's name as its title and its position as the current one.
    void SetSignature(long signature) override;

    virtual void InitFilterwheelPalette(FWDeviceType type);
    virtual void SetDeviceID(long index) { itsDeviceIndex = index; }
    virtual long GetDeviceID() const { return itsDeviceIndex; }
    virtual void UpdateIndicatedPosition(short position);
    virtual void UpdateShutterPosition(CFilterwheel* device);
    virtual void UpdateAperturePosition(CFilterwheel* device);
    // A device of another kind raises 12706; a device already listed is listed once.
    virtual void AddShutter(CFilterwheel* device);
    virtual void AddAperture(CFilterwheel* device);
    // Wheel palettes: one filter per position. Null for the others.
    virtual CPtrArray<COpticalFilter>* GetFilterList() { return itsFilters; }
    // Shutter palettes: one step of every pending shutter animation.
    virtual void Idle();
    virtual void GetDeviceName(unsigned char* name);
    // The modal editor of the global filter set.
    virtual void DoFilterPicker();
    virtual void InitForFilters();
    virtual void InitForShutters();
    virtual void InitForApertures();
    // Sorts the device list stably; nothing when it is sorted that way already.
    virtual void SortDevices(short order);

    // The devices are going: the palette forgets them (and their graphics).
    void ForgetDevices();

    FWDeviceType GetDeviceType() const { return itsDeviceType; }
    CPtrArray<CFilterwheel>* GetDeviceList() const { return itsDevices; }
    CFilterwheelArrayPane* GetFilterPane() const { return itsFilterPane; }
    CShutterArrayPane* GetShutterPane() const { return itsShutterPane; }
    CApertureArrayPane* GetAperturePane() const { return itsAperturePane; }
    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CColourTextPane* GetNamePane() const { return itsNamePane; }
    short GetSortOrder() const { return itsSortOrder; }
    // The position the wheel palette shows; 0 for the others.
    short GetIndicatedPosition() const;

private:
    void BuildMenuBar(short menuBarID);
    class CScrollPane* BuildScroller(short top, short height);
    // The icon, the menu bar and the scroll pane of a shutter or aperture palette.
    class CScrollPane* BuildDevicePalette(short iconOffset);
    void FillScroller(class CScrollPane* scroller, class CArrayPane* pane);
    // The device list, made at the first device and given to the pane.
    void EnsureDeviceList(class CArrayPane* pane);
    bool AddDevice(CFilterwheel* device, FWDeviceType type);

    CFilterwheelArrayPane* itsFilterPane = nullptr;
    CShutterArrayPane* itsShutterPane = nullptr;
    CApertureArrayPane* itsAperturePane = nullptr;
    CMiniMBarPane* itsMenuBar = nullptr;
    CPtrArray<COpticalFilter>* itsFilters = nullptr;
    CPtrArray<CFilterwheel>* itsDevices = nullptr;
    long itsDeviceIndex = 0;
    FWDeviceType itsDeviceType;
    CColourTextPane* itsNamePane = nullptr;
    short itsSortOrder = kUnsorted;
};

// The comparison of the device sort: 1 user names, 2 names, 3 ids; any other order keeps them as they are.
short DeviceSortProc(void* first, void* second, long order);
// The action of every iris: the opening the new value stands for, queued on the device.
void IrisActionCallback(CIrisGraphic* iris, short value, long refCon);
