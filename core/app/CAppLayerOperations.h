#pragma once

// The layer operations the application provides to the layer palette: merging, averaging and background
// subtraction of layers, the layer name dialog and the side-by-side images dialog.

#include "documents/MLayerOperations.h"

class CAppLayerOperations : public MLayerOperations {
public:
    // The image merger's answer: -50 without a destination or sources; a failure on the way comes back as its
    // code.
    short Merge(CLayer* destination, const std::vector<CLayer*>& sources, short mode) override;
    // -50 without layers.
    CLayer* Average(const std::vector<CLayer*>& layers) override;
    // -50 without a manager, destinations or background; a failure on the way comes back as its code.
    short Subtract(CLayerManager* manager, const std::vector<CLayer*>& destinations, CLayer* background,
        Boolean inPlace, Boolean noQuestion) override;
    long RenameLayer(CLayerManager* manager, CLayer* layer) override;
    long SideBySideImages(CBenchMainDocument* document) override;
};
