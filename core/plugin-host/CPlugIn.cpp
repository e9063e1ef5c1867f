#include "plugin-host/CPlugIn.h"

CPlugIn::CPlugIn(OSType signature, ResFileRefNum resFile)
    : fSignature(signature)
    , fResFile(resFile)
    , fLoadCount(0)
{
}

void CPlugIn::LoadPlugIn(unsigned char)
{
    ++fLoadCount;
}

void CPlugIn::UnloadPlugIn(unsigned char)
{
    if (fLoadCount > 0)
        --fLoadCount;
}
