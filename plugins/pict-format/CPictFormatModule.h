#pragma once

// The pict-format plug-in's module: it registers the PICT, PICS and JPEG filters, in that order, when the
// application starts; the file-filter manager keeps them from then on.

#include "automation/CAutoModule.h"

class CPictFormatModule : public CAutoModule {
public:
    explicit CPictFormatModule(CPlugIn* plugIn);

    void AppStartingUp() override;
};
