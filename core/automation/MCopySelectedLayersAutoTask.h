#pragma once

#include "automation/MMoveSelectedLayersAutoTask.h"

// Copies the selected unlocked layers of the target to another image document, chosen and fitted as the move
// task does; the source keeps its layers.
class MCopySelectedLayersAutoTask : public MMoveSelectedLayersAutoTask {
public:
    MCopySelectedLayersAutoTask();

    void MoveLayer(CLayer* layer, CLayerManager* source, CLayerManager* destination, CropParam crop) const override;
    CBetterString GetSetupDialogDescriptionText() const override;
    UInt32 GetVersion() const override { return 1; }

protected:
    const char* GetDescriptionVerb() const override;
};
