/*
 * Carries a device's probe questions to its serial queue and brings the outcomes back. RunWaiting
 * does the whole probe in one call; Start posts one question, and Continue, called from idle
 * passes, posts the next once ProviderChanged has passed the last outcome to Tell. itsState joins
 * the two sides: kWaiting while a question is out, kTold once its outcome is in, kOver when
 * itsNext has no more.
 */
#include "shared/devices/CSteppedProbe.h"

#include "foundation/CException.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <memory>

CSteppedProbe::CSteppedProbe(CSerialDevice& device, Next next, Take take)
    : itsDevice(device)
    , itsNext(std::move(next))
    , itsTake(std::move(take))
{
}

void CSteppedProbe::RunWaiting()
{
    itsState = kOver;
    while (CSerialCommand* next = itsNext()) {
        std::unique_ptr<CSerialCommand> question(next);
        question->SetType(CSerialCommand::kSynchronous);
        // The question stays with the unique_ptr, since itsTake still reads its answer after
        // SendCommand returns.
        question->SetAutoDelete(false);
        short error = 0;
        try {
            itsDevice.SendCommand(question.get());
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException& failure) {
            error = short(failure.error);
        }
        itsTake(error == 0 ? question.get() : nullptr, error);
    }
}

void CSteppedProbe::Start()
{
    AskNext();
}

bool CSteppedProbe::Continue()
{
    if (itsState == kTold)
        AskNext();
    return itsState == kOver;
}

void CSteppedProbe::AskNext()
{
    CSerialCommand* question = itsNext();
    if (!question) {
        itsState = kOver;
        return;
    }
    question->SetType(CSerialCommand::kAsynchronous);
    question->SetAutoDelete(true);
    // Set before posting, since the outcome may arrive while SendCommand is still running, and
    // ProviderChanged passes over an outcome that does not belong to itsAsked.
    itsAsked = question;
    itsState = kWaiting;
    DependUpon(question);
    try {
        itsDevice.SendCommand(question);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // A refused post: the queue has deleted the question.
        if (itsState == kWaiting)
            Tell(nullptr, short(failure.error));
    } catch (...) {
        if (itsState == kWaiting)
            Tell(nullptr, short(kErrSerialNotExecuted));
    }
}

void CSteppedProbe::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (!outcome || itsState != kWaiting || provider != itsAsked) {
        CCollaborator::ProviderChanged(provider, reason, info);
        return;
    }
    const short error = itsAsked->GetError();
    // A failure that carries no code is told as kErrSerialNotExecuted, since error 0 stands for an
    // answer.
    if (reason == kSerialCommandExecuted && error == 0)
        Tell(itsAsked, 0);
    else
        Tell(nullptr, error != 0 ? error : short(kErrSerialNotExecuted));
}

void CSteppedProbe::Tell(CSerialCommand* answered, short error)
{
    itsAsked = nullptr;
    itsState = kTold;
    try {
        itsTake(answered, error);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The device reads its answer without failing; should it fail all the same, the probe goes on.
    }
}
