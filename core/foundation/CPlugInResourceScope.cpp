#include "foundation/CPlugInResourceScope.h"

namespace {

PlugInResourcesOpener gOpener = nullptr;
PlugInResourcesCloser gCloser = nullptr;

} // namespace

void InstallPlugInResources(PlugInResourcesOpener opener, PlugInResourcesCloser closer)
{
    gOpener = opener;
    gCloser = closer;
}

CPlugInResourceScope::CPlugInResourceScope(CPlugIn* plugIn)
    : opened(gOpener ? gOpener(plugIn) : nullptr)
{
}

CPlugInResourceScope::~CPlugInResourceScope()
{
    if (opened && gCloser)
        gCloser(opened);
}
