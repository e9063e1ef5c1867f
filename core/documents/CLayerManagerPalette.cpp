/*
 * Passes the dock's events on to the director: a click on New becomes a layer command, and being
 * kicked in is reported once the content pane is fitted and shown. PrepareResources and
 * CleanUpResources must be called in pairs, which may nest; savedResFile holds the file that was
 * current before the outermost pair.
 */
#include "documents/CLayerManagerPalette.h"

#include "controls/CPaletteDock.h"
#include "documents/CLayerManagerDirector.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"

namespace {

enum : short { kKickedOutH = 500 };

} // namespace

CLayerManagerPalette::CLayerManagerPalette(CPaletteDock* dock, CLayerManagerDirector* director)
    : CKVPalette(dock)
    , itsDirector(director)
    , itsContent(nullptr)
    , savedResFile(0)
{
    itsContent = new (std::nothrow) CPane(this, itsSupervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    FailIfNull(itsContent);
    itsContent->FitToEnclosure(true, true);
    itsContent->SetWantsClicks(true);
    SetFlags(kPaletteFlags);
}

void CLayerManagerPalette::NewClicked()
{
    // Option is tested first, so Option and Command together make a marker layer.
    UInt32 modifiers = GetCurrentKeyModifiers();
    long command = CLayerManagerDirector::kNewImageLayer;
    if (modifiers & optionKey)
        command = CLayerManagerDirector::kNewMarkerLayer;
    else if (modifiers & cmdKey)
        command = CLayerManagerDirector::kNewType14Layer;
    itsDirector->DoCommand(command);
}

void CLayerManagerPalette::TrashClicked()
{
}

void CLayerManagerPalette::KickedIn()
{
    itsContent->FitToEnclosure(true, true);
    itsContent->Show();
    itsDirector->ProviderChanged(this, kKickedIn, nullptr);
}

void CLayerManagerPalette::KickedOut()
{
    itsContent->Hide();
    itsContent->Place(kKickedOutH, 0, false);
}

void CLayerManagerPalette::PrepareResources()
{
    // The count is read before the base class's call here and after it in CleanUpResources, so
    // inner pairs leave savedResFile alone.
    if (resourceUseCount == 0) {
        savedResFile = CurResFile();
        if (gApplication)
            UseResFile(gApplication->GetAppResFile());
    }
    CKVPalette::PrepareResources();
}

void CLayerManagerPalette::CleanUpResources()
{
    CKVPalette::CleanUpResources();
    if (resourceUseCount == 0)
        UseResFile(savedResFile);
}
