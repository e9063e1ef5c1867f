/*
 * Turns a saved error and message reference into a stop alert when the idle chore runs, then takes
 * the chore off the application's list and frees it. A silent failure skips the alert but not the
 * clean-up.
 */
#include "views/CErrorChore.h"

#include "foundation/AlertFunctions.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

CErrorChore::CErrorChore(SInt32 error, SInt32 message)
    : error(error)
    , message(message)
{
}

void CErrorChore::Perform(SInt32*)
{
    try {
        if (error != kSilentFailure) {
            CBetterString fallbackText;
            fallbackText.LoadString(kDeferredFallbackStringID);
            Str255 fallback;
            fallbackText.GetPStr(fallback);
            Str255 number;
            NumToString(error, number);
            Str255 text;
            {
                // Lives just for the lookup and is gone before the alert goes up.
                PlugInErrorTexts plugIns;
                GetErrorMsgText(short(error), message, text);
            }
            ParamText(text[0] ? text : fallback, number, nullptr, nullptr);
            StopAlert(kErrorAlertID, nullptr);
        }
    } catch (...) {
        // Nothing more can be told of a failure to tell of a failure.
    }
    // Cancelled before the delete, so that the application is not left with a pointer to a freed
    // chore.
    if (gApplication)
        gApplication->CancelIdleChore(this);
    delete this;
}
