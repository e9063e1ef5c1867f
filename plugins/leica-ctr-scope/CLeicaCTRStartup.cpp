/*
 * Works through a list of steps, one after another, in short passes driven by repeated calls of
 * Continue. A question step goes out through a probe whose callback takes the answer on the
 * queue's thread, and Concluded then moves on, or pauses at the same step when it failed. Other
 * steps run directly on the caller's thread. itsNext marks the current step, itsProbe is set only
 * while a question is on its way, and itsLine is null when nothing runs. Run must come before
 * Continue has anything to do.
 */
#include "CLeicaCTRStartup.h"

#include "CLeicaCTRCommand.h"
#include "LeicaLine.h"
#include "foundation/ScopeGuard.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/devices/CSteppedProbe.h"
#include "shared/serial/CSerialQueue.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <utility>

CLeicaCTRStartup::CLeicaCTRStartup() = default;

CLeicaCTRStartup::~CLeicaCTRStartup()
{
    Stop();
}

void CLeicaCTRStartup::Run(CSerialDevice& line, Steps steps)
{
    Stop();
    itsSteps = std::move(steps);
    itsLine = &line;
}

void CLeicaCTRStartup::Stop()
{
    itsProbe.reset();
    itsSteps.clear();
    itsNext = 0;
    itsLine = nullptr;
    itsFailed = false;
    itsPaused = false;
}

bool CLeicaCTRStartup::LineSilent() const
{
    CSerialQueue* queue = itsLine ? itsLine->GetQueue() : nullptr;
    return queue && queue->IsSilent();
}

void CLeicaCTRStartup::Pause()
{
    itsPaused = true;
    // Remembered so that Paused can tell a line that came back from one that was never silent.
    itsPausedSilent = LineSilent();
    itsRetryAt = TickCount() + kRetryTicks;
}

bool CLeicaCTRStartup::Paused() const
{
    if (!itsPaused)
        return false;
    // The signed difference survives a wrap of the tick counter. A pause begun at tick 1000 is due
    // at 1300: at 1299 the difference is -1 and it goes on, at 1300 it is 0 and it ends.
    const bool retryDue = SInt32(TickCount() - itsRetryAt) >= 0;
    const bool heardAgain = itsPausedSilent && !LineSilent();
    return !retryDue && !heardAgain;
}

bool CLeicaCTRStartup::Concluded()
{
    if (!itsProbe->Continue())
        return false;
    itsProbe.reset();
    // Read once the probe is done, and cleared in the same stroke so that the next question starts
    // without a failure.
    const bool failed = std::exchange(itsFailed, false);
    if (failed && !itsSteps[itsNext].optional) {
        // itsNext stays where it is, so the same question is asked again after the pause.
        Pause();
        return true;
    }
    ++itsNext;
    return true;
}

void CLeicaCTRStartup::Ask(Step& step)
{
    // The lambda below must be copyable, so the pointer sits in a shared cell. The exchange there
    // hands the command out once and leaves null behind.
    auto question = std::make_shared<CSerialCommand*>(step.ask());
    if (!*question) {
        // Nothing to ask this time: the step counts as done and no probe is made.
        ++itsNext;
        return;
    }
    (*question)->SetTellsSilence(true);
    const auto take = step.take;
    itsProbe = std::make_unique<CSteppedProbe>(
        *itsLine, [question]() { return std::exchange(*question, nullptr); },
        [this, take](CSerialCommand* answered, short) {
            if (!answered) {
                itsFailed = true;
                return;
            }
            try {
                if (take)
                    take(*answered);
            } catch (const toolbox::ThreadDisposal&) {
                throw;
            } catch (...) {
                itsFailed = true;
            }
        });
    itsProbe->Start();
}

bool CLeicaCTRStartup::Continue()
{
    if (!itsLine)
        return false;
    // A step's work may lead back here (a device handed to its manager): the steps go on at the next pass.
    if (itsContinuing)
        return true;
    itsContinuing = true;
    ScopeGuard done([&] { itsContinuing = false; });
    const UInt64 start = toolbox::UpTimeMicroseconds();
    // The time is checked only between steps, so a single long step can overrun the 20
    // milliseconds.
    while (toolbox::UpTimeMicroseconds() - start < UInt64(kPassMicroseconds)) {
        if (itsProbe) {
            if (!Concluded())
                return true;
            continue;
        }
        if (Paused())
            return true;
        if (itsNext >= itsSteps.size()) {
            Stop();
            return false;
        }
        Step& step = itsSteps[itsNext];
        if (step.ready && !step.ready())
            return true;
        // Nothing more goes to a stand that fell silent until it is heard again, but for a question now and then.
        const bool retrying = itsPaused;
        // A flag still set here belongs to a pause that has just ended, and ending it gives one
        // question leave to go out on a silent line. A talking step without a question gets no
        // such leave and pauses again.
        itsPaused = false;
        const bool talks = step.ask || step.talks;
        if (talks && LineSilent() && !(retrying && step.ask)) {
            Pause();
            return true;
        }
        if (step.ask) {
            Ask(step);
            continue;
        }
        // Moved on before the work runs, so that a step that throws is not repeated at the next
        // pass.
        ++itsNext;
        if (step.run)
            step.run();
        if (talks)
            return true;
    }
    return true;
}

CLeicaCTRStartup::Step CLeicaCTRStartup::Question(
    long number, bool logErrors, std::function<void(const CBetterString& result)> take)
{
    Step step = Asking([number, logErrors]() -> CSerialCommand* {
        auto* question = new CLeicaCTRCommand;
        question->SetCommandString(leica::CommandText(number));
        question->SetLogErrors(logErrors);
        return question;
    });
    step.take = [take = std::move(take)](CSerialCommand& answered) {
        CBetterString result;
        // The cast holds because the ask function above makes nothing but a CLeicaCTRCommand.
        static_cast<CLeicaCTRCommand&>(answered).GetResultString(result);
        take(result);
    };
    return step;
}

CLeicaCTRStartup::Step CLeicaCTRStartup::Asking(std::function<CSerialCommand*()> ask)
{
    Step step;
    step.ask = std::move(ask);
    return step;
}

CLeicaCTRStartup::Step CLeicaCTRStartup::Running(std::function<void()> run)
{
    Step step;
    step.run = std::move(run);
    return step;
}

CLeicaCTRStartup::Step CLeicaCTRStartup::Talking(std::function<void()> run, std::function<bool()> ready)
{
    Step step = Running(std::move(run));
    step.ready = std::move(ready);
    step.talks = true;
    return step;
}
