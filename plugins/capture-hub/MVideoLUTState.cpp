/*
 * Takes the colour table of a document's live layer and later puts it back, through a handle that
 * the state owns. SaveState and GetFrom replace that handle, disposing of the old one first, and
 * the destructor disposes of the last. RestoreState changes the image only when the table fits,
 * then refreshes the panorama if the document has one.
 */
#include "MVideoLUTState.h"

#include "VideoStateStreams.h"
#include "VideoStateTexts.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"

namespace {

enum : unsigned long { kLiveLayerCriteria = 0x800 };
enum : short { kLUTStateText = 9 };

// Nulls the caller's handle too, so a second call does nothing.
void Dispose(CTabHandle& table)
{
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
    table = nullptr;
}

} // namespace

MVideoLUTState::MVideoLUTState(const CBetterString& stateName)
{
    SetName(stateName);
}

MVideoLUTState::~MVideoLUTState()
{
    Dispose(table);
}

CLayer* MVideoLUTState::GetVideoLayer(CBenchMainDocument* document)
{
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    return layers ? layers->GetLayerBelow(nullptr, kLiveLayerCriteria) : nullptr;
}

void MVideoLUTState::SaveState(CBenchMainDocument* document)
{
    CLayer* layer = GetVideoLayer(document);
    if (!layer)
        return;
    Dispose(table);
    table = layer->GetLayerColourTable();
}

void MVideoLUTState::RestoreState(bool, CBenchMainDocument* document)
{
    CLayer* layer = GetVideoLayer(document);
    CGWorld* image = layer ? layer->GetImage() : nullptr;
    CTabHandle current = image ? image->GetColours() : nullptr;
    // ctSize is the index of the last entry, so a 256-entry table (255) is not put onto a 16-entry
    // one (15).
    if (!table || !current || (**current).ctSize != (**table).ctSize)
        return;
    image->SetColours(table, false);
    // A current table was found, so document cannot be null here.
    if (CLayerPanorama* panorama = document->GetPanorama())
        panorama->Refresh();
}

CBetterString MVideoLUTState::GetStateDescription() const
{
    return VideoStateText(kLUTStateText);
}

void MVideoLUTState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    PutColourTable(stream, table);
    PutReservedBytes(stream);
}

void MVideoLUTState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    // Disposing before the read leaves table null if the read fails, so the destructor finds no
    // stale handle.
    Dispose(table);
    table = GetColourTable(stream);
    SkipReservedBytes(stream);
}

TCL_DEFINE_CLASS_INFO(MVideoLUTState)
