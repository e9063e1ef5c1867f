/*
 * Makes a document through the application, sizes it and strips the layers it starts with.
 * NewResultDocumentLike builds on NewResultDocument and then carries over the source's units and
 * scale.
 */
#include "shared/entry/ResultDocument.h"

#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/Failure.h"
#include "image/CCalibration.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "views/CWindow.h"

namespace {

constexpr short kWindowZoomPart = 8;
// Locked layers of any type.
constexpr unsigned long kLockedLayers = 0x40003FFF;

} // namespace

CBenchMainDocument* NewResultDocument(short width, short height)
{
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    if (!application)
        Failure(memFullErr, 0);
    application->CreateDocumentHidden(false);
    // Relies on the document just created being the last one added, so nothing that adds documents
    // may come in between.
    CBenchMainDocument* document = application->GetLastDocAdded();
    if (!document)
        Failure(memFullErr, 0);
    document->SetSize(width, height, 1);
    if (CWindow* window = document->GetWindow())
        window->Zoom(kWindowZoomPart);
    CLayerManager* manager = document->GetLayerManager();
    // Removes from the top until only locked layers are counted: with 3 layers, the bottom one
    // locked, it runs twice.
    while (manager && manager->CountLayers() > manager->CountLayers(kLockedLayers)) {
        CLayer* top = manager->GetTopLayer();
        if (!top || top->IsLocked())
            break;
        manager->RemoveLayer(top, true);
        // Deleted only after the manager has let go of it.
        delete top;
    }
    return document;
}

CBenchMainDocument* NewResultDocumentLike(CBenchMainDocument* source)
{
    short width = 0, height = 0;
    source->GetSize(&width, &height);
    CBenchMainDocument* document = NewResultDocument(width, height);
    CCalibration* from = source->GetCalibration();
    CCalibration* to = document->GetCalibration();
    // Without a calibration on either side the new document keeps its own.
    if (from && to) {
        to->SetUnits(from->GetUnits());
        double x = 1, y = 1;
        from->GetCalibration(&x, &y);
        to->SetCalibration(x, y);
    }
    return document;
}
