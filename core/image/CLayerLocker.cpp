#include "image/CLayerLocker.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"

CLayerLocker::CLayerLocker(const CLayer* ncLayer, bool forWriting)
    : itsLayer(ncLayer)
    , savedDevice(nullptr)
{
    QX_ASSERT(ncLayer);
    // A pass changes only the layer's pass state, not what the layer is: readers hold const layers.
    CLayer* layer = const_cast<CLayer*>(ncLayer);
    Boolean opened;
    if (forWriting) {
        savedDevice = GetGDevice();
        try {
            opened = layer->PrepareToDrawToImage();
        } catch (...) {
            SetGDevice(savedDevice);
            throw;
        }
    } else {
        opened = layer->PrepareToDrawFromImage();
    }
    if (!opened) {
        if (savedDevice)
            SetGDevice(savedDevice);
        Failure(kErrLayerNotAvailable, 0);
    }
}

CLayerLocker::~CLayerLocker()
{
    try {
        const_cast<CLayer*>(itsLayer)->FinishDrawing();
    } catch (...) {
        // A destructor cannot pass a failure on; the pass itself is closed by then.
    }
    if (savedDevice)
        SetGDevice(savedDevice);
}
