#pragma once

// The Save dialogs of the file-filter manager: one button in a custom area under the browser, Options (the
// chosen format's save options, enabled only for a format that has them) or, in naming mode, Naming Options.

#include "files/CNavigation.h"

class CFileFilterManager;

enum : short { kSaveOptionsItemsID = 2020, kNamingOptionsItemsID = 2021 };

class CFFManagerNavigation : public CNavigation {
public:
    CFFManagerNavigation(CFileFilterManager* manager, bool namingMode);
    ~CFFManagerNavigation() override;

    void DoNavCustomPopUpSelection(NavMenuItemSpec* item, NavCBRec* record) override;

protected:
    void NegotiateCustomArea(Rect* area) override;
    void SetUpCustomArea(Rect* area, NavCBRec* record) override;
    void TearDownCustomArea() override;
    void CustomItemHit(short item, ControlRef control) override;

private:
    // Enables the Options button when the chosen format's filter has save options.
    void UpdateOptionsButton();

    short mNegotiations;
    Handle mItems;
    CFileFilterManager* mManager;
    bool mInUse;
    bool mNamingMode;
};
