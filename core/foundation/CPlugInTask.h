#pragma once

// A named task for plug-ins that undo their own changes: they derive their tasks from it.

#include "foundation/CTask.h"

class CPlugInTask : public CTask {
public:
    explicit CPlugInTask(ConstStr255Param name);

    void GetTaskString(Str255 name) const;

private:
    Str255 taskName;
};
