/*
 * Answers null for an application of another kind or none.
 */
#include "plugin-host/CPlugInHost.h"

#include "views/CApplication.h"

CPlugInHost* CPlugInHost::OfApplication()
{
    return dynamic_cast<CPlugInHost*>(gApplication);
}
