/*
 * Disposes of the watched descriptor on destruction, unless the pointer is null.
 */
#include "views/CWatchDesc.h"

CWatchDesc::CWatchDesc(AEDesc* desc)
    : watched(desc)
{
}

CWatchDesc::CWatchDesc(AEDesc& desc)
    : watched(&desc)
{
}

CWatchDesc::~CWatchDesc()
{
    if (watched)
        AEDisposeDesc(watched);
}
