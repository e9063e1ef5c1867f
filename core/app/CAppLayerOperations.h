#pragma once

// The layer operations the application provides to the layer palette: the layer name dialog and the
// side-by-side images dialog. The others fail as the base's do until the program has them.

#include "documents/MLayerOperations.h"

class CAppLayerOperations : public MLayerOperations {
public:
    long RenameLayer(CLayerManager* manager, CLayer* layer) override;
    long SideBySideImages(CBenchMainDocument* document) override;
};
