#include "app/COpenSessionChore.h"

#include "app/CSessionLog.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

namespace {

enum : short { kLogOpenedAlertID = 157 };
constexpr long kQuietPasses = 2;

long gIdlePasses = 0;

} // namespace

COpenSessionChore::COpenSessionChore(CSessionLog* log, Boolean tell)
    : itsLog(log)
    , itsTell(tell)
{
}

COpenSessionChore::~COpenSessionChore()
{
    if (gApplication)
        gApplication->CancelIdleChore(this);
}

void COpenSessionChore::Perform(SInt32*)
{
    if (++gIdlePasses <= kQuietPasses)
        return;
    CSessionLog* log = itsLog;
    const Boolean tell = itsTell;
    log->OpenChoreEnded(this);
    delete this;
    if (!log->GetWindow())
        return;
    // While the program runs, the window the user works in keeps the front once the failure's alert is gone.
    if (tell)
        log->Show();
    else
        log->ShowBehindFront();
    log->GetWindow()->Update();
    if (tell)
        Alert(kLogOpenedAlertID, nullptr);
}
