/*
 * Reaches the image document in two ways: through the supervisor of the desktop's top window, or
 * through the first word of a record the host fills.
 */
#include "FrontDocument.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CImageWindow.h"
#include "plugin-host/CModule.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

CBenchMainDocument* FrontImageDocument()
{
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    return dynamic_cast<CImageWindow*>(front) ? dynamic_cast<CBenchMainDocument*>(front->GetSupervisor()) : nullptr;
}

CBenchMainDocument* HostImageDocument(CModule* module)
{
    // Zeroed first, so a record left unfilled gives null.
    tImageDocInfo info {};
    module->GetImageDocInfo(&info);
    return reinterpret_cast<CBenchMainDocument*>(info.words[0]);
}
