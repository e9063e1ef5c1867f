#pragma once

// The raw-format plug-in's module: at start-up it registers the headerless raw filter, then the raw-stack filter.

#include "automation/CAutoModule.h"

class CRawFormatModule : public CAutoModule {
public:
    // Sets the plug-in's resource base.
    explicit CRawFormatModule(CPlugIn* plugIn);

    void AppStartingUp() override;
};
