/*
 * Keeps a plug-in's pane in step with its palette and brackets the palette's resource use with a
 * load and an unload of the module. A repeated show or hide does nothing, because both test
 * mainPaneShown.
 */
#include "plugin-host/CPIPalette.h"

#include "controls/CPaletteDock.h"
#include "foundation/Failure.h"
#include "plugin-host/CModule.h"

namespace {

enum : short { kParkedFarRight = 10000 };

CModule* RequiredModule(CModule* module)
{
    if (!module)
        Failure(memFullErr, 0);
    return module;
}

} // namespace

CPIPalette::CPIPalette(CPaletteDock* dock, CModule* aModule)
    : CKVPalette(dock)
    , module(RequiredModule(aModule))
{
    mainPane = new CPane(this, dock, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    mainPane->FitToEnclosure(true, true);
    mainPane->SetWantsClicks(true);
    mainPane->Hide();
}

void CPIPalette::ShowMainPane()
{
    if (mainPaneShown)
        return;
    mainPaneShown = true;
    mainPane->FitToEnclosure(true, true);
    mainPane->Show();
}

void CPIPalette::HideMainPane()
{
    if (!mainPaneShown)
        return;
    mainPaneShown = false;
    mainPane->Hide();
    // The hidden pane is also moved far right; FitToEnclosure in ShowMainPane brings it back.
    mainPane->Place(kParkedFarRight, 0, false);
}

void CPIPalette::PrepareResources()
{
    module->LoadPlugIn();
    CKVPalette::PrepareResources();
}

void CPIPalette::CleanUpResources()
{
    // Reverse order of PrepareResources.
    CKVPalette::CleanUpResources();
    module->UnloadPlugIn();
}
