#pragma once

// A stand of another device plug-in for the microscope tests: eight places, every capability, and the moves and
// light paths it was asked for.

#include "foundation/CStringTable.h"
#include "shared/devices/CMicroscope.h"

#include <vector>

class OtherStand : public CMicroscope {
public:
    OtherStand(UInt32 id, const char* name)
    {
        itsID = id;
        itsName = name;
        itsObjCount = 8;
    }
    void SetCapabilities(UInt32 capabilities) { itsCapabilities = capabilities; }
    void SetObjCount(SInt32 count) { itsObjCount = count; }
    void SetObjPosition(long position, unsigned char wait) override
    {
        moves.push_back(position);
        CMicroscope::SetObjPosition(position, wait);
    }
    void SetLightPath(long path) override
    {
        paths.push_back(path);
        CMicroscope::SetLightPath(path);
    }
    // Keeps the manager's own light paths.
    void GetLightPathList(CStringTable&) override { }

    std::vector<long> moves;
    std::vector<long> paths;
};
