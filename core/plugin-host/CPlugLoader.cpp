#include "plugin-host/CPlugLoader.h"

#include "plugin-host/CPlugIn.h"

CPlugLoader::CPlugLoader()
    : fPlugIn(nullptr)
    , fSavedResFile(CurResFile())
{
}

CPlugLoader::CPlugLoader(CPlugIn* plugIn)
    : fPlugIn(plugIn)
    , fSavedResFile(CurResFile())
{
    if (!fPlugIn)
        return;
    fPlugIn->LoadPlugIn(true);
    if (fPlugIn->GetResFile() != kResFileNotOpened)
        UseResFile(fPlugIn->GetResFile());
}

CPlugLoader::~CPlugLoader()
{
    if (fPlugIn)
        fPlugIn->UnloadPlugIn(true);
    UseResFile(fSavedResFile);
}
