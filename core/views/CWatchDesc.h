#pragma once

#include "toolbox/appleevents/AEDataModel.h"

// Disposes of an Apple-event descriptor when the scope ends, so that a failure part-way loses nothing.
// Keep hands the descriptor on: the guard then leaves it alone.
class CWatchDesc {
public:
    explicit CWatchDesc(AEDesc* desc);
    explicit CWatchDesc(AEDesc& desc);
    virtual ~CWatchDesc();
    CWatchDesc(const CWatchDesc&) = delete;
    CWatchDesc& operator=(const CWatchDesc&) = delete;

    void Keep() { watched = nullptr; }

private:
    AEDesc* watched;
};
