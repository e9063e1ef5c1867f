/*
 * Writes a layer as a flat colour page by rendering it into an offscreen world and passing that
 * world to the base class's writer. StudyForWriting must describe the page just as ImageWrite
 * writes it, so both call StudyLayer and then AsRendered.
 */
#include "MTIFFPubImageDataFile.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CScaleBarOverlay.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"

#include <memory>

namespace {

// The description of a layer rendered to 32-bit colour.
void AsRendered(CFileImageInfo& info)
{
    // These replace what StudyLayer found, so AsRendered has to come after it: a grey layer is
    // also written as colour.
    info.samples = 3;
    info.depth = 32;
    info.grey = false;
}

} // namespace

OSType MTIFFPubImageDataFile::GetType()
{
    if (mFileType)
        return mFileType;
    return mFilter ? 'TIFF' : 0;
}

void MTIFFPubImageDataFile::StudyForWriting(CFileImageInfo& info, CLayer* layer)
{
    StudyLayer(info, layer);
    AsRendered(info);
}

void MTIFFPubImageDataFile::ImageWrite(CLayer* layer, int index)
{
    QX_ASSERT(layer);
    // Stays null without a write manager or a document, and the page is then written without a
    // bar.
    CScaleBarOverlay* scaleBar = nullptr;
    if (writeManager) {
        if (CBenchMainDocument* document = CBenchMainDocument::Of(writeManager))
            scaleBar = document->GetScaleBar();
    }
    CLayerLocker lock(layer, false);
    CGWorld* image = layer->GetImage();
    if (!image)
        Failure(memFullErr, 0);
    CFileImageInfo info;
    StudyLayer(info, layer);
    AsRendered(info);
    Rect bounds;
    image->GetSize(&bounds);
    auto rendered = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    {
        // The inner block ends the drawing lock before the lock for writing is taken below.
        CGWLocker drawing(rendered.get(), true);
        Rect source = bounds;
        Rect destination = bounds;
        layer->Render(&source, &destination);
        if (scaleBar && scaleBar->IsShown()) {
            // The bar comes from the document itself, so the scaling changed for this page is set
            // back after the drawing.
            scaleBar->ScaleForZoom(false);
            scaleBar->DrawInArea(bounds);
            scaleBar->ScaleForZoom(true);
        }
    }
    CGWLocker writing(rendered.get(), false);
    CTiffImageDataFile::ImageWrite(rendered.get(), index, info);
}
