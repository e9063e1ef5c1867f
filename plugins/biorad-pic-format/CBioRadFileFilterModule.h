#pragma once

// The biorad-pic-format plug-in's module: at start-up it registers the Bio-Rad PIC filter.

#include "automation/CAutoModule.h"

class CBioRadFileFilterModule : public CAutoModule {
public:
    // Sets the plug-in's resource base.
    explicit CBioRadFileFilterModule(CPlugIn* plugIn);

    void AppStartingUp() override;
};
