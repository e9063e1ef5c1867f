/*
 * Drives one progress dialog through a reference number, where 0 stands for no dialog. The
 * constructors bring their titles into Pascal form and meet in Open. Values come either straight
 * to Update or from a staged process through ProviderChanged, which converts per cent to the
 * dialog's scale and calls the same Update. The message functions likewise meet in one SetMessage,
 * which drops repeats.
 */
#include "controls/CProgress.h"

#include "controls/CStagedProcess.h"
#include "controls/ProgressDialog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "toolbox/storage/Resources.h"

#include <cstring>

CProgress::CProgress(long maximum, ConstStr255Param title, short flags, short delay)
{
    Open(maximum, title, flags, delay);
}

CProgress::CProgress(long maximum, const CBetterString& title, short flags, short delay)
{
    Str255 pascal;
    title.GetPStr(pascal);
    Open(maximum, pascal, flags, delay);
}

CProgress::CProgress(long maximum, short titleList, short titleIndex, short flags, short delay)
{
    Str255 title;
    GetIndString(title, titleList, titleIndex);
    Open(maximum, title, flags, delay);
}

CProgress::~CProgress()
{
    if (reference)
        TakeDownProgressDialog(reference);
}

void CProgress::Open(long maximum, ConstStr255Param title, short flags, short delay)
{
    // Kept here as well as given to the dialog, because Complete and the scaling in
    // ProviderChanged need it later.
    this->maximum = maximum;
    PutUpProgressDialog(&reference, maximum, title, flags);
    if (reference)
        SetProgressDelay(reference, delay);
}

Boolean CProgress::Update(long value)
{
    // Stored before the dialog test, so GetLastValue is right without a dialog too.
    lastValue = value;
    if (!reference) {
        CThread::Yield(0);
        return true;
    }
    return ProgressUpdate(reference, value);
}

void CProgress::Complete()
{
    // The answer is dropped, so a stop asked for at this point goes unreported, and lastValue
    // stays as Update left it.
    if (reference)
        ProgressUpdate(reference, maximum);
}

void CProgress::SetMessage(const CBetterString& text)
{
    if (!reference || std::strcmp(text, message) == 0)
        return;
    message = text;
    Str255 pascal;
    text.GetPStr(pascal);
    ProgressMessage(reference, pascal);
}

void CProgress::SetMessage(ConstStr255Param text)
{
    SetMessage(CBetterString(text));
}

void CProgress::SetIndMessage(short list, short index)
{
    CBetterString text;
    text.LoadIndString(list, index);
    SetMessage(text);
}

void CProgress::SetDelay(long ticks)
{
    if (reference)
        SetProgressDelay(reference, ticks);
}

void CProgress::Show()
{
    if (reference)
        ShowProgress(reference);
}

void CProgress::Hide()
{
    if (!reference)
        return;
    TakeDownProgressDialog(reference);
    // With the reference at 0 the destructor does not take the dialog down a second time, and
    // Update goes over to yielding.
    reference = 0;
}

void CProgress::SetStageProcess(const CStagedProcess* process)
{
    // Following a process means hearing its broadcasts, which changes its list of dependants, not its stages.
    stagedProcess = const_cast<CStagedProcess*>(process);
    // Null ends the following, since ProviderChanged ignores staged values without a process. A
    // process followed earlier is not detached here; its broadcasts fail the pointer comparison
    // there.
    if (stagedProcess)
        DependUpon(stagedProcess);
}

void CProgress::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kStagedProgressValue) {
        CCollaborator::ProviderChanged(provider, reason, info);
        return;
    }
    if (!stagedProcess || provider != stagedProcess)
        return;
    CBetterString text;
    if (stagedProcess->GetProgressString(&text))
        SetMessage(text);
    SInt32 total = *static_cast<SInt32*>(info);
    // The product is taken in 64 bits because a large maximum times 100 can exceed 32. The
    // division drops the fraction: maximum 300 at 50 per cent gives 150, maximum 7 gives 3.
    long value = long(SInt64(maximum) * total / 100);
    if (!Update(value))
        Failure(userCanceledErr, 0);
}
