#pragma once

// What the stand is asked as it comes online, done in steps from the idle time so that a stand that answers slowly
// or not at all never holds the event loop: a step's question goes out without waiting and its answer is taken on
// the queue's thread, the next step follows once it is in; a step that works on the main thread runs once it is
// ready, and one that talks to the stand ends the pass. Once the line has fallen silent, or a question went
// unanswered, nothing more is asked until the stand is heard again or a retry is due, so that a stand that fell
// silent costs one time-out and is asked nothing meanwhile.

#include "foundation/CBetterString.h"

#include <functional>
#include <memory>
#include <vector>

class CSerialCommand;
class CSerialDevice;
class CSteppedProbe;

class CLeicaCTRStartup {
public:
    enum : UInt32 { kRetryTicks = 300 };
    // A pass goes on with the next steps that keep off the line while it has taken less than this.
    enum : long { kPassMicroseconds = 20000 };

    struct Step {
        // The step's question (handed over; it is told the stand answers every question), or null when it asks
        // nothing this time.
        std::function<CSerialCommand*()> ask;
        // The answered question, on the queue's thread: it may only read it and set fields. A failure here stops
        // the steps at this one, as an unanswered question does.
        std::function<void(CSerialCommand& answered)> take;
        // A step that asks no question: its work on the main thread.
        std::function<void()> run;
        // Whether the main-thread work may run now (none: at once).
        std::function<bool()> ready;
        // A question whose failure passes the step over instead of stopping the steps there.
        bool optional = false;
        // Whether the main-thread work talks to the stand, so that it waits while the line is silent.
        bool talks = false;
    };
    using Steps = std::vector<Step>;

    CLeicaCTRStartup();
    ~CLeicaCTRStartup();
    CLeicaCTRStartup(const CLeicaCTRStartup&) = delete;
    CLeicaCTRStartup& operator=(const CLeicaCTRStartup&) = delete;

    // Starts the steps on the line's device, in place of any under way.
    void Run(CSerialDevice& line, Steps steps);
    // From an idle pass: the steps that are due. True while steps are under way.
    bool Continue();
    // Drops the steps under way.
    void Stop();
    bool IsRunning() const { return itsLine != nullptr; }

    // A question step: the command of that number, its answer's result string taken.
    static Step Question(long number, bool logErrors, std::function<void(const CBetterString& result)> take);
    // A question step whose command is made when it is due (null: nothing to ask).
    static Step Asking(std::function<CSerialCommand*()> ask);
    // A main-thread step that keeps off the line, and one that talks to the stand once ready.
    static Step Running(std::function<void()> run);
    static Step Talking(std::function<void()> run, std::function<bool()> ready = {});

private:
    bool LineSilent() const;
    // After a question that went unanswered, or before a step on a silent line.
    void Pause();
    bool Paused() const;
    // Handles the outcome of the question on its way; false while it is still awaited.
    bool Concluded();
    void Ask(Step& step);

    CSerialDevice* itsLine = nullptr;
    Steps itsSteps;
    size_t itsNext = 0;
    std::unique_ptr<CSteppedProbe> itsProbe;
    bool itsFailed = false;
    bool itsPaused = false;
    bool itsPausedSilent = false;
    bool itsContinuing = false;
    UInt32 itsRetryAt = 0;
};
