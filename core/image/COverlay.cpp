/*
 * Connects a drawing to the notices an image view sends: while shown, an animation notice runs
 * Animate and a layers-drawn notice runs Draw with the rectangle carried in info. Show asks the
 * view for double buffering and Hide cancels it, with the shown flag keeping those requests
 * paired. Once the owner is dropped as a provider its pointer is null, and the double-buffer and
 * redraw calls are skipped.
 */
#include "image/COverlay.h"

#include "foundation/FailureReporting.h"
#include "image/CImageView.h"
#include "views/CDrawingEnvironment.h"

COverlay::COverlay(CImageView* owner)
    : itsOwner(owner)
    , shown(false)
    , needsDoubleBuffer(true)
{
    QX_ASSERT(owner);
    DependUpon(owner);
    Show();
}

COverlay::~COverlay()
{
    // Inside a destructor this call reaches COverlay::Hide and no subclass's override.
    if (shown && itsOwner)
        Hide();
}

void COverlay::Draw(Rect*)
{
}

void COverlay::Animate()
{
}

void COverlay::Show()
{
    if (shown)
        return;
    shown = true;
    if (needsDoubleBuffer && itsOwner)
        itsOwner->RequestDoubleBuffer();
}

void COverlay::Hide()
{
    if (!shown)
        return;
    shown = false;
    if (needsDoubleBuffer && itsOwner)
        itsOwner->CancelDoubleBuffer();
}

void COverlay::ForceUpdate()
{
    if (itsOwner)
        itsOwner->RedrawVisiblePortion();
}

void COverlay::ProviderChanged(CCollaborator*, long reason, void* info)
{
    if (!shown)
        return;
    if (reason == kPanoramaAnimate) {
        Animate();
    } else if (reason == kPanoramaDrewLayers) {
        QX_ASSERT(itsOwner);
        itsOwner->Prepare(false);
        CDrawingEnvironment environment;
        Draw(static_cast<Rect*>(info));
    }
}

void COverlay::CancelDependency(CCollaborator* provider)
{
    if (provider == itsOwner)
        itsOwner = nullptr;
    CCollaborator::CancelDependency(provider);
}

void COverlay::RemoveProvider(CCollaborator* provider)
{
    if (provider == itsOwner)
        itsOwner = nullptr;
    CCollaborator::RemoveProvider(provider);
}
