/*
 * Holds the one installed dialogs pointer, null until Install, which replaces it without deleting.
 */
#include "documents/CImageDialogs.h"

namespace {

CImageDialogs* gInstalledDialogs = nullptr;

} // namespace

CImageDialogs* CImageDialogs::Installed()
{
    return gInstalledDialogs;
}

void CImageDialogs::Install(CImageDialogs* dialogs)
{
    gInstalledDialogs = dialogs;
}
