/*
 * Gives the layer commands one place to reach operations installed at run time, with the base
 * class itself as the fallback. Methods that return an error code return unimpErr; the others have
 * no value to spare for an error and raise it through Failure.
 */
#include "documents/MLayerOperations.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

namespace {

MLayerOperations* gInstalled = nullptr;

} // namespace

short MLayerOperations::Merge(CLayer*, const std::vector<CLayer*>&, short)
{
    return unimpErr;
}

CLayer* MLayerOperations::Average(const std::vector<CLayer*>&)
{
    Failure(unimpErr, 0);
}

short MLayerOperations::Subtract(CLayerManager*, const std::vector<CLayer*>&, CLayer*, Boolean, Boolean)
{
    return unimpErr;
}

long MLayerOperations::RenameLayer(CLayerManager*, CLayer*)
{
    Failure(unimpErr, 0);
}

long MLayerOperations::SideBySideImages(CBenchMainDocument*)
{
    Failure(unimpErr, 0);
}

MLayerOperations& MLayerOperations::Get()
{
    static MLayerOperations unavailable;
    return gInstalled ? *gInstalled : unavailable;
}

void MLayerOperations::Install(MLayerOperations* operations)
{
    gInstalled = operations;
}
