/*
 * Keeps a copy of the video layer's deep look-up table in a Handle that the state owns, and sets
 * it on the layer again when asked. DeepImage yields null for a missing layer or another kind of
 * image, which both directions check. The old Handle is disposed before a new one takes its place.
 */
#include "MVideoCEState.h"

#include "MVideoLUTState.h"
#include "VideoStateStreams.h"
#include "VideoStateTexts.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayer.h"

namespace {

enum : short { kCEStateText = 10 };

void Dispose(Handle& table)
{
    DisposeHandle(table);
    table = nullptr;
}

CDeepGrayGWorld* DeepImage(CLayer* layer)
{
    return layer ? dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()) : nullptr;
}

} // namespace

MVideoCEState::MVideoCEState(const CBetterString& stateName)
{
    SetName(stateName);
}

MVideoCEState::~MVideoCEState()
{
    Dispose(table);
}

void MVideoCEState::SaveState(CBenchMainDocument* document)
{
    CLayer* layer = MVideoLUTState::GetVideoLayer(document);
    if (!layer)
        return;
    // Without a video layer the earlier table stays. With a layer that has no deep table the state
    // ends up empty, and restoring it does nothing.
    Dispose(table);
    CDeepGrayGWorld* image = DeepImage(layer);
    if (image && !image->GetDeepLUT().empty()) {
        std::span<const UInt8> lut = image->GetDeepLUT();
        FailIfOSErr(PtrToHand(lut.data(), &table, long(lut.size())));
    }
}

void MVideoCEState::RestoreState(bool, CBenchMainDocument* document)
{
    CDeepGrayGWorld* image = DeepImage(MVideoLUTState::GetVideoLayer(document));
    if (!table || !image || image->GetDeepLUT().empty() || long(image->GetDeepLUT().size()) != GetHandleSize(table))
        return;
    image->SetDeepLUT(table);
    // The panorama is refreshed so that it is drawn with the restored table.
    if (CLayerPanorama* panorama = document->GetPanorama())
        panorama->Refresh();
}

CBetterString MVideoCEState::GetStateDescription() const
{
    return VideoStateText(kCEStateText);
}

void MVideoCEState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream.PutHandle(table);
    PutReservedBytes(stream);
}

void MVideoCEState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    Dispose(table);
    // The state takes over the Handle read from the stream and disposes it later.
    table = stream.GetHandle();
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MVideoCEState)
