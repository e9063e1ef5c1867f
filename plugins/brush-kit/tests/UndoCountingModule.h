#pragma once

// The paint tools module without a host, for the tests: its undo steps are counted and refusals show nothing.

#include "CPaintToolsModule.h"

namespace brush_test {

class UndoCountingModule : public CPaintToolsModule {
public:
    UndoCountingModule()
        : CPaintToolsModule(nullptr)
    {
    }
    bool PrepareUndo() override
    {
        ++undoSteps;
        return true;
    }
    void ShowRefusalCursor() override { }
    int undoSteps = 0;
};

} // namespace brush_test
