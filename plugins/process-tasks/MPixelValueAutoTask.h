#pragma once

// What the get-pixel and set-pixel tasks share: the n-th selected layer from the top, the point checked against
// the image before it is used, their set-up rows and their sentence.

#include "automation/MAutomatorTask.h"

class CGWorld;
class CLayer;
class CLayerManager;
class CModule;

class MPixelValueAutoTask : public MAutomatorTask {
public:
    enum : short { kLayerParam = 1, kXParam = 2, kYParam = 3, kIndexParam = 4, kIntensityParam = 5, kRedParam = 6 };
    enum : short { kNoSelectedLayer = 9, kOutsideImage = 10 };

    MPixelValueAutoTask(CModule* module, UInt32 taskID, short nameIndex, bool setting);

    void AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data) override;
    CBetterString GetTaskDescription(MAutomatorTaskData* data) override;

    // A parameter's number as an unsigned 32-bit value: negative gives 0, 2^32 and more 4294967295, NaN 0.
    static UInt32 ToUnsigned(double value);
    // The n-th selected layer from the top; gRB+9 for 0, beyond the selection or none.
    static CLayer* SelectedLayer(CLayerManager* manager, UInt32 n);
    // The point of parameters 2 and 3 inside the image, in its own coordinates; gRB+10 outside.
    static void PixelOf(MAutomatorTaskData* data, const CGWorld& image, UInt32* x, UInt32* y);

protected:
    CModule* itsModule;
    bool itsSetting;
};
