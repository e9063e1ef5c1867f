#pragma once

// Reads the current stand's lamp voltage into a number variable.

#include "MGetMicroscopeValueAutoTask.h"

class MGetBrightnessAutoTask : public MGetMicroscopeValueAutoTask {
public:
    MGetBrightnessAutoTask()
        : MGetMicroscopeValueAutoTask(5, 11, 1, 2)
    {
    }

protected:
    double Value(CMicroscope& microscope) override { return microscope.GetLampVolts(); }
};
