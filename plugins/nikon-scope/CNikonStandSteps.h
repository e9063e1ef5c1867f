#pragma once

// Work on a stand done in steps across idle passes, so that a stand that answers slowly or not at all never holds
// the event loop: each step asks the stand one question without waiting, takes its outcome on the queue's thread,
// and finishes on the main thread once the outcome is in; the next step's question goes out then. A step with
// nothing to ask is passed over. The questions go out on the line of one device of the stand (all its devices
// share the stand's queue).

#include "NikonLine.h"

#include <functional>
#include <memory>
#include <vector>

class CSteppedProbe;

class CNikonStandSteps {
public:
    struct Step {
        // The question (handed over), or null to pass the step over.
        std::function<CSerialCommand*()> ask;
        // Its outcome: the command when it was answered, else null and why not. It may only read the command and
        // set fields.
        std::function<void(CSerialCommand* answered, short error)> take;
        // After the outcome, on the main thread.
        std::function<void()> finish;
    };
    using Steps = std::vector<Step>;

    CNikonStandSteps();
    ~CNikonStandSteps();
    CNikonStandSteps(const CNikonStandSteps&) = delete;
    CNikonStandSteps& operator=(const CNikonStandSteps&) = delete;

    // Starts the steps on the device's line, in place of any under way.
    void Run(CSerialDevice& line, Steps steps);
    // From an idle pass: the next question once an answer is in. True while steps are under way.
    bool Continue();
    // Drops the steps under way (a device being probed goes with them).
    void Stop();
    bool IsRunning() const { return itsProbe != nullptr; }

    // The step that probes a filter-type device for an empty slot: the device is made and set up, asked its probe
    // question, and handed to the filter manager when the stand answered for it, else deleted.
    template <class Device, class Make> static Step Probing(Device*& slot, Make make);

    // The step that reads the stand's capabilities again, when there is a stand object then.
    template <class Stand> static Step Capabilities(Stand*& stand);

private:
    CSerialCommand* Next();
    void Take(CSerialCommand* answered, short error);

    Steps itsSteps;
    size_t itsNext = 0;
    // The step before itsNext has asked and is not finished.
    bool itsAsked = false;
    std::unique_ptr<CSteppedProbe> itsProbe;
};

template <class Stand> CNikonStandSteps::Step CNikonStandSteps::Capabilities(Stand*& stand)
{
    auto answering = std::make_shared<bool>(false);
    Step step;
    step.ask = [&stand]() -> CSerialCommand* { return stand ? stand->NewCapsQuery() : nullptr; };
    step.take
        = [answering](CSerialCommand* answered, short) { *answering = answered && Stand::CapsAnswered(*answered); };
    step.finish = [&stand, answering] {
        if (stand)
            stand->TakeCaps(*answering);
    };
    return step;
}

template <class Device, class Make> CNikonStandSteps::Step CNikonStandSteps::Probing(Device*& slot, Make make)
{
    struct Probed {
        Device* device = nullptr;
        bool answered = false;
        ~Probed() { delete device; }
    };
    auto probed = std::make_shared<Probed>();
    Step step;
    step.ask = [&slot, make, probed]() -> CSerialCommand* {
        if (slot)
            return nullptr;
        try {
            probed->device = make();
            probed->device->InitialiseSerialComms();
            return probed->device->NewProbe();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            nikon::LogSetUpFailure(probed->device);
        }
        delete probed->device;
        probed->device = nullptr;
        return nullptr;
    };
    step.take = [probed](CSerialCommand* answered, short) {
        probed->answered = false;
        nikon::Quietly([&] { probed->answered = answered && probed->device->ProbeAnswered(*answered); });
    };
    step.finish = [&slot, probed] {
        Device* device = probed->device;
        probed->device = nullptr;
        if (!probed->answered || slot) {
            delete device;
            return;
        }
        slot = device;
        device->RegisterFilterWheel();
    };
    return step;
}
