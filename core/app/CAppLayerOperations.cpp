/*
 * Carries out layer operations by setting up a new helper object or dialog for each call. Merge
 * and Subtract answer with a code, turning a CException on the way into its error number; Average
 * and the two dialog methods let failures pass to the caller.
 */
#include "app/CAppLayerOperations.h"

#include "automation/MSetLayerNameDialog.h"
#include "automation/MSideBySideImagesDialog.h"
#include "foundation/CException.h"
#include "foundation/CPtrArray.h"
#include "foundation/Failure.h"
#include "imageops/CImageAverager.h"
#include "imageops/CImageMerger.h"
#include "imageops/CImageSubtractor.h"

namespace {

// The operation's answer, or the code of the failure it raised.
template <class Operation> short AnswerOf(Operation operation)
{
    // Only a CException becomes an answer; an exception of another type goes on to the caller.
    try {
        return operation();
    } catch (const CException& failure) {
        return short(failure.error);
    }
}

} // namespace

short CAppLayerOperations::Merge(CLayer* destination, const std::vector<CLayer*>& sources, short mode)
{
    // Missing input is answered before a merger is made.
    if (!destination || sources.empty())
        return paramErr;
    return AnswerOf([&] {
        CImageMerger merger;
        merger.SetDestinationLayer(destination);
        for (CLayer* layer : sources)
            merger.AddSrcLayer(layer);
        return merger.Merge(mode);
    });
}

CLayer* CAppLayerOperations::Average(const std::vector<CLayer*>& layers)
{
    // There is no code to return here, as the answer is a layer, so empty input is raised as a
    // failure.
    if (layers.empty())
        Failure(paramErr, 0);
    // The averager takes a CPtrArray, so the pointers are gathered into one; the layers are not
    // copied.
    CPtrArray<CLayer> array;
    for (CLayer* layer : layers)
        array.Add(layer);
    return CImageAverager().AverageLayers(array);
}

short CAppLayerOperations::Subtract(CLayerManager* manager, const std::vector<CLayer*>& destinations,
    CLayer* background, Boolean inPlace, Boolean noQuestion)
{
    if (!manager || !background || destinations.empty())
        return paramErr;
    return AnswerOf([&] {
        CImageSubtractor subtractor(manager);
        for (CLayer* layer : destinations)
            subtractor.AddDestLayer(layer);
        subtractor.SetBackgroundLayer(background);
        return subtractor.Subtract(inPlace, noQuestion);
    });
}

long CAppLayerOperations::RenameLayer(CLayerManager* manager, CLayer* layer)
{
    if (!manager || !layer)
        Failure(paramErr, 0);
    MSetLayerNameDialog dialog(*manager, *layer);
    // The dialog's own result is the answer, and the dialog goes when the call returns.
    return dialog.DoChangeableModalDialog(kOKCommand, true);
}

long CAppLayerOperations::SideBySideImages(CBenchMainDocument* document)
{
    if (!document)
        Failure(paramErr, 0);
    MSideBySideImagesDialog dialog(*document);
    return dialog.DoChangeableModalDialog(kOKCommand, true);
}
