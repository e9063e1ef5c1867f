/*
 * Changes one property of a layer by exchange: Do gives the layer the stored value and stores the
 * layer's old one, so running it again reverses it. Undo and Redo are therefore built on Do.
 * Turning a layer into a marker also needs its image, which is cloned before the change and
 * swapped back by Undo. The task depends on its layer and deletes itself when the layer is
 * deleted.
 */
#include "documents/CChangeLayerTask.h"

#include "foundation/Failure.h"
#include "foundation/PascalStrings.h"
#include "image/CGWorld.h"
#include "image/CImageView.h"
#include "image/CLayer.h"

#include <cstring>

// The value is copied at once, read as the type that belongs to kind, so the caller's storage need
// not outlive the call. An unknown kind reads nothing, and Do then changes nothing.
CChangeLayerTask::CChangeLayerTask(CLayer* layer, short nameBase, short kind, const void* value)
    : CBetterTask(0, short(nameBase + kind))
    , typeValue(0)
    , changeKind(kind)
    , opacityValue(0)
    , transparencyValue(false)
    , itsLayer(layer)
    , savedImage(nullptr)
    , markerColourValue { 0, 0, 0 }
    , nameValue { 0 }
{
    FailIfNull(layer);
    switch (kind) {
    case kChangeLayerType:
        std::memcpy(&typeValue, value, sizeof typeValue);
        break;
    case kChangeLayerName:
        CopyString(static_cast<ConstStr255Param>(value), nameValue);
        break;
    case kChangeMarkerColour:
        std::memcpy(&markerColourValue, value, sizeof markerColourValue);
        break;
    case kChangeOpacity:
        std::memcpy(&opacityValue, value, sizeof opacityValue);
        break;
    case kChangeTransparency:
        std::memcpy(&transparencyValue, value, sizeof transparencyValue);
        break;
    default:
        break;
    }
    SetOwner(layer);
    DependUpon(layer);
}

CChangeLayerTask::~CChangeLayerTask()
{
    // After an undo of a type change this is the image taken off the layer, not the clone.
    delete savedImage;
}

void CChangeLayerTask::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // The task is gone after this, so nothing may touch a member afterwards.
    if (reason == kLayerDeleted && provider == static_cast<CCollaborator*>(itsLayer))
        delete this;
}

void CChangeLayerTask::CaptureLayerImage()
{
    delete savedImage;
    // Cleared before cloning, so that a failed clone leaves no pointer to the deleted image.
    savedImage = nullptr;
    if (itsLayer->PrepareToDrawFromImage()) {
        try {
            savedImage = itsLayer->GetImage()->Clone(nullptr);
        } catch (...) {
            itsLayer->FinishDrawing();
            throw;
        }
        itsLayer->FinishDrawing();
    }
}

void CChangeLayerTask::Do()
{
    switch (changeKind) {
    case kChangeLayerType:
        if (itsLayer->GetLayerType() == typeValue)
            return;
        ExchangeType();
        break;
    case kChangeLayerName: {
        Str255 old;
        itsLayer->GetLayerName(old);
        itsLayer->SetLayerName(nameValue);
        CopyString(old, nameValue);
        // A name does not alter the picture, so the redraw at the end is skipped.
        return;
    }
    case kChangeMarkerColour: {
        RGBColor old = itsLayer->GetMarkerColour();
        itsLayer->SetMarkerColour(&markerColourValue);
        markerColourValue = old;
        break;
    }
    case kChangeOpacity: {
        SInt16 old = itsLayer->GetLayerOpacity();
        itsLayer->SetLayerOpacity(opacityValue);
        opacityValue = old;
        break;
    }
    case kChangeTransparency: {
        // The layer answers whether it is opaque while the task stores transparency, hence the
        // negation.
        Boolean old = !itsLayer->IsOpaque();
        itsLayer->SetLayerTransparency(transparencyValue);
        transparencyValue = old;
        break;
    }
    default:
        return;
    }
    RedrawLayerView();
}

void CChangeLayerTask::ExchangeType()
{
    // The 1-bit marker type loses the image's depth: keep the full image for undo.
    if (typeValue == kMarkerLayer)
        CaptureLayerImage();
    SInt16 old = itsLayer->GetLayerType();
    itsLayer->SetLayerType(typeValue);
    typeValue = old;
}

void CChangeLayerTask::Undo()
{
    CBetterTask::Undo();
    // Read before the image is put back, because that can change the type.
    SInt16 typeBefore = itsLayer->GetLayerType();
    if (changeKind == kChangeLayerType && savedImage && itsLayer->PrepareToDrawToImage()) {
        CGWorld* current = itsLayer->GetImage();
        itsLayer->FinishDrawing();
        itsLayer->SetLayerImage(savedImage);
        // The images trade places without copying; the task now owns the one the layer had.
        savedImage = current;
    }
    if (CImageView* view = itsLayer->GetPanorama())
        view->Refresh();
    // A marker layer given back its full-depth image turns into an image layer by itself: the type has then
    // already been exchanged, and the task keeps the marker type for redo.
    if (changeKind == kChangeLayerType && typeBefore != typeValue && itsLayer->GetLayerType() == typeValue) {
        // Example: after image to marker, typeValue holds the image type and typeBefore the marker
        // type. Calling Do here would find the types equal and return, leaving the image type
        // stored, and Redo would then do nothing.
        typeValue = typeBefore;
        RedrawLayerView();
        return;
    }
    Do();
}

void CChangeLayerTask::Redo()
{
    // On redo to the marker type this clones the full image afresh, replacing what Undo had left
    // in savedImage.
    Do();
    CBetterTask::Undo();
}

void CChangeLayerTask::RedrawLayerView() const
{
    if (CImageView* view = itsLayer->GetPanorama())
        view->RedrawVisiblePortion();
}
