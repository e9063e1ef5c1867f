/*
 * Feeds a CSteppedProbe one question at a time from a list of steps. Next finishes the step asked
 * before and picks the next question, and Take passes on the outcome. While a question is out,
 * itsNext is one past its step, hence the itsNext - 1.
 */
#include "CNikonStandSteps.h"

#include "shared/devices/CSerialDevice.h"
#include "shared/devices/CSteppedProbe.h"

CNikonStandSteps::CNikonStandSteps() = default;

CNikonStandSteps::~CNikonStandSteps()
{
    Stop();
}

void CNikonStandSteps::Run(CSerialDevice& line, Steps steps)
{
    Stop();
    itsSteps = std::move(steps);
    itsProbe = std::make_unique<CSteppedProbe>(
        line, [this] { return Next(); }, [this](CSerialCommand* answered, short error) { Take(answered, error); });
    itsProbe->Start();
    // When no step has anything to ask, the probe is already over and the steps are dropped at
    // once.
    if (!itsProbe->IsRunning())
        Stop();
}

bool CNikonStandSteps::Continue()
{
    if (itsProbe && itsProbe->Continue())
        Stop();
    return IsRunning();
}

// The question before goes out first, then the steps are dropped: a step's device is deleted once nothing can
// tell it an outcome.
void CNikonStandSteps::Stop()
{
    itsProbe.reset();
    itsSteps.clear();
    itsNext = 0;
    itsAsked = false;
}

CSerialCommand* CNikonStandSteps::Next()
{
    if (itsAsked) {
        itsAsked = false;
        nikon::Quietly([&] {
            if (const auto& finish = itsSteps[itsNext - 1].finish)
                finish();
        });
    }
    // With steps A, B and C where B has nothing to ask, A goes out with itsNext at 1. The next
    // call finishes A, passes B over without finishing it and sends C with itsNext at 3; the one
    // after finishes C and returns null.
    while (itsNext < itsSteps.size()) {
        const Step& step = itsSteps[itsNext++];
        CSerialCommand* question = nullptr;
        nikon::Quietly([&] { question = step.ask ? step.ask() : nullptr; });
        if (question) {
            itsAsked = true;
            return question;
        }
    }
    return nullptr;
}

void CNikonStandSteps::Take(CSerialCommand* answered, short error)
{
    if (itsAsked && itsSteps[itsNext - 1].take)
        itsSteps[itsNext - 1].take(answered, error);
}
