/*
 * Keeps the first lzo_init result in a static, so later calls only repeat the check.
 */
#include "files/LZOLibrary.h"

#include "foundation/FailureReporting.h"

#include <lzo/lzo1x.h>

void InitLZOLibrary()
{
    static const int result = lzo_init();
    QX_ASSERT(result == LZO_E_OK);
}
