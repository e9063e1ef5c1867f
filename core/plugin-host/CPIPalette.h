#pragma once

// The palette of a plug-in module: a main pane into which the plug-in puts its controls, shown only while the
// palette is in front, and the module's resources loaded while the palette draws or takes clicks.

#include "controls/CKVPalette.h"

class CModule;

class CPIPalette : public CKVPalette {
public:
    // -108 without a module.
    CPIPalette(CPaletteDock* dock, CModule* module);

    virtual CModule* GetModule() const { return module; }
    virtual CPane* GetMainPane() const { return mainPane; }
    virtual void HideMainPane();
    virtual void ShowMainPane();

    void KickedIn() override { ShowMainPane(); }
    void KickedOut() override { HideMainPane(); }
    void PrepareResources() override;
    void CleanUpResources() override;

private:
    CModule* module;
    CPane* mainPane = nullptr;
    bool mainPaneShown = false;
};
