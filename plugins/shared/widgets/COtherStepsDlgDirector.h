#pragma once

// The small dialog that asks for one number (another step size, a target position, a search range) for the focus
// palettes. Item 3 is the number field, item 100 OK.

#include "controls/CQuorvexDLOGDirector.h"

class COtherStepsDlgDirector : public CQuorvexDLOGDirector {
public:
    enum : short { kValueItem = 3, kOK = 100 };

    // The dialog of that resource in the plug-in's file, its fields made through the module's registry.
    COtherStepsDlgDirector(short dialogID, CPlugIn* plugIn, CClassRegistry* registry);

    virtual void SetStepSizeValue(double value);
    // NaN when the field holds no number.
    virtual double GetStepSizeValue();

    // Shows the value, runs the dialog and answers the number entered; false when it was cancelled or the field
    // held no number.
    static bool AskValue(short dialogID, CPlugIn* plugIn, CClassRegistry* registry, double shown, double* entered);
};
