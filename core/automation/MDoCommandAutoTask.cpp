/*
 * Brings the target's window forward, lets waiting events run, and then sends one menu command
 * down the chain that starts at gGopher. The order matters: the enabled state is read after the
 * window change has had a chance to take effect.
 */
#include "automation/MDoCommandAutoTask.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CBureaucrat.h"
#include "foundation/Failure.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CWindow.h"

namespace {

const unsigned short kEveryEvent = 0xFFFF;
const short kPendingEventLimit = 8;

// Whether the command's menu and its item are enabled once the menus are brought up to date.
bool CommandEnabled(long command)
{
    if (!gBartender)
        return false;
    gBartender->UpdateAllMenus();
    short menuID = 0;
    MenuHandle menu = nullptr;
    short item = 0;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    // Item 0 stands for the menu as a whole; a disabled menu makes its items unusable even when
    // they are enabled themselves.
    return menu && item > 0 && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, item);
}

} // namespace

MDoCommandAutoTask::MDoCommandAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID,
    const CBetterString& moduleName, OSType moduleSignature, OSType groupID, const CBetterString& groupName,
    UInt32 command, UInt32 failureCode)
    : MBuiltInAutoTask(name, taskID, iconID, 0, moduleName, moduleSignature, groupID, groupName)
    , itsCommand(command)
    , itsFailureCode(failureCode)
{
}

void MDoCommandAutoTask::DoTask(MAutomatorTaskData* data)
{
    CBenchMainDocument* document = GetTargetDoc(data);
    if (!document)
        return;
    if (CWindow* window = document->GetWindow())
        window->Select();
    if (gApplication)
        gApplication->ProcessPendingEvents(kEveryEvent, kPendingEventLimit);
    // The events just handled may have closed the document, so the target is looked up again and
    // the earlier pointer is not used after this.
    if (!GetTargetDoc(data))
        return;
    if (CommandEnabled(long(itsCommand))) {
        MProcessEventsMutexLock lock;
        if (gGopher)
            gGopher->DoCommand(long(itsCommand));
        return;
    }
    if (itsFailureCode != 0)
        Failure(long(itsFailureCode), 0);
}
