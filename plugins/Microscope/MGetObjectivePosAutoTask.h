#pragma once

// Reads the current stand's objective position into a number variable.

#include "MGetMicroscopeValueAutoTask.h"

class MGetObjectivePosAutoTask : public MGetMicroscopeValueAutoTask {
public:
    MGetObjectivePosAutoTask()
        : MGetMicroscopeValueAutoTask(4, 10, 2, 1)
    {
    }

protected:
    double Value(CMicroscope& microscope) override { return double(microscope.GetObjPosition()); }
};
