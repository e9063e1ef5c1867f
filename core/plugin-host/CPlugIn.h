#pragma once

#include "foundation/CCollaborator.h"
#include "toolbox/storage/Resources.h"

// The host's record of one plug-in: its signature and its resource file. Loading is counted: the plug-in's
// resources stay available from the first LoadPlugIn until the matching last UnloadPlugIn.
class CPlugIn : public CCollaborator {
public:
    CPlugIn(OSType signature, ResFileRefNum resFile);

    // resources: whether the plug-in's resources are wanted too (they always come with it here).
    virtual void LoadPlugIn(unsigned char resources);
    virtual void UnloadPlugIn(unsigned char resources);

    OSType GetSignature() const { return fSignature; }
    ResFileRefNum GetResFile() const { return fResFile; }
    Boolean IsLoaded() const { return fLoadCount > 0; }

protected:
    OSType fSignature;
    ResFileRefNum fResFile;
    long fLoadCount;
};
