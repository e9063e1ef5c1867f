#pragma once

// The tiff-format plug-in's module: it registers the TIFF filter and the publication TIFF filter, in that order,
// when the application starts; the file-filter manager keeps them from then on.

#include "automation/CAutoModule.h"

class CTiffFormatModule : public CAutoModule {
public:
    explicit CTiffFormatModule(CPlugIn* plugIn);

    void AppStartingUp() override;
};
