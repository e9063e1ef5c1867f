#include "app/ApplicationVersion.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

#include <algorithm>

// After two version bytes, the stage, the pre-release number and the region code comes a length-prefixed string.
CBetterString ApplicationVersion()
{
    constexpr Size kShortVersionAt = 6;
    ResFileRefNum previous = CurResFile();
    ScopeGuard restore([previous] { UseResFile(previous); });
    if (gApplication)
        UseResFile(gApplication->GetAppResFile());
    Handle vers = GetResource('vers', 1);
    CBetterString version;
    if (!vers || GetHandleSize(vers) <= kShortVersionAt)
        return version;
    const char* bytes = *vers;
    long length = std::min<long>(UInt8(bytes[kShortVersionAt]), GetHandleSize(vers) - kShortVersionAt - 1);
    version.SetFromPtr(bytes + kShortVersionAt + 1, length);
    return version;
}
