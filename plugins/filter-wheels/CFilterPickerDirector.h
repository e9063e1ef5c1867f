#pragma once

// The editor of the global filter set: a modal dialog listing a copy of the set, where the user adds and deletes
// filters and sets each one's name, kind and wavelength or transmission. OK puts the copy in the set's place;
// Cancel leaves the set as it was. Whichever list the editor holds at the end is deleted with it.

#include "COpticalFilter.h"
#include "controls/CQuorvexDLOGDirector.h"
#include "foundation/CPtrArray.h"

class CFilterwheelArrayPane;

class CFilterPickerDirector : public CQuorvexDLOGDirector {
public:
    enum : long {
        kOKCommand = 100,
        kAddCommand = 12707,
        kDeleteCommand = 12708,
        kWavelengthCommand = 12709,
        kNeutralDensityCommand = 12710,
        kOtherKindCommand = 12711
    };
    enum : short {
        kScrollItem = 3, kDeleteItem = 5, kNameItem = 6, kWavelengthButton = 7, kNeutralDensityButton = 8,
        kOtherKindButton = 9, kWavelengthItem = 10, kTransmissionItem = 11, kAddButton = 12, kTableItem = 15
    };

    CFilterPickerDirector(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn, CClassRegistry* registry);
    ~CFilterPickerDirector() override;

    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetUpControlsForSelection();
    virtual void SetFilterTypeChoice(OpFilterType type);
    virtual void AddNewFilter();
    virtual void DeleteSelectedFilters();
    virtual void SetSelectedFilterType(OpFilterType type);
    virtual void UserTypedInField(short item);

    CFilterwheelArrayPane* GetFilterTable() const { return itsTable; }
    CPtrArray<COpticalFilter>* GetWorkingList() const { return itsList; }

private:
    // The first selected row; false without one.
    bool SelectedCell(Point* cell);
    // The first selected row and its filter; false without either.
    bool SelectedFilter(Point* cell, COpticalFilter** filter);
    void EnableItem(short item, bool enable);
    void FocusOn(short item);
    void Commit();

    CFilterwheelArrayPane* itsTable = nullptr;
    CPtrArray<COpticalFilter>* itsList = nullptr;
};
