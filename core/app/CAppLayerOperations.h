#pragma once

// The layer operations the application provides to the layer palette: averaging and background subtraction of
// layers, the layer name dialog and the side-by-side images dialog. Merging fails as the base's does until the
// program has it.

#include "documents/MLayerOperations.h"

class CAppLayerOperations : public MLayerOperations {
public:
    // -50 without layers.
    CLayer* Average(const std::vector<CLayer*>& layers) override;
    // -50 without a manager, destinations or background; a failure on the way comes back as its code.
    short Subtract(CLayerManager* manager, const std::vector<CLayer*>& destinations, CLayer* background,
        Boolean inPlace, Boolean noQuestion) override;
    long RenameLayer(CLayerManager* manager, CLayer* layer) override;
    long SideBySideImages(CBenchMainDocument* document) override;
};
