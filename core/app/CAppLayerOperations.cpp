#include "app/CAppLayerOperations.h"

#include "automation/MSetLayerNameDialog.h"
#include "automation/MSideBySideImagesDialog.h"
#include "foundation/Failure.h"

long CAppLayerOperations::RenameLayer(CLayerManager* manager, CLayer* layer)
{
    if (!manager || !layer)
        Failure(paramErr, 0);
    MSetLayerNameDialog dialog(*manager, *layer);
    return dialog.DoChangeableModalDialog(kOKCommand, true);
}

long CAppLayerOperations::SideBySideImages(CBenchMainDocument* document)
{
    if (!document)
        Failure(paramErr, 0);
    MSideBySideImagesDialog dialog(*document);
    return dialog.DoChangeableModalDialog(kOKCommand, true);
}
