/*
 * Links the ties into a chain through sCurrent, each holding at most one dialog reference.
 */
#include "controls/CPlugInProgressTie.h"

#include "controls/ProgressDialog.h"

CPlugInProgressTie* CPlugInProgressTie::sCurrent = nullptr;

CPlugInProgressTie::CPlugInProgressTie()
    : outer(sCurrent)
{
    sCurrent = this;
}

CPlugInProgressTie::~CPlugInProgressTie()
{
    if (reference)
        TakeDownProgressDialog(reference);
    sCurrent = outer;
}

CPlugInProgressTie* CPlugInProgressTie::Current()
{
    return sCurrent;
}

void CPlugInProgressTie::NoteOpened(long reference)
{
    if (sCurrent && reference)
        sCurrent->reference = reference;
}

void CPlugInProgressTie::NoteClosed(long reference)
{
    // The search goes outwards because an inner call may close an outer call's dialog; forgetting
    // the reference prevents a second take-down.
    for (CPlugInProgressTie* tie = sCurrent; tie; tie = tie->outer) {
        if (tie->reference == reference)
            tie->reference = 0;
    }
}
