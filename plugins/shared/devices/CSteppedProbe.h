#pragma once

// The questions a device is probed with when it is looked for, one after another, each made from the answers
// before it: asked in turn and waited for, or one per idle pass without waiting, so that a device that answers
// slowly or not at all never holds the event loop. The device says what to ask next (nothing: the probe is over)
// and takes each outcome; the probe only carries the questions there and back.

#include "foundation/CCollaborator.h"

#include <functional>

class CSerialCommand;
class CSerialDevice;

class CSteppedProbe : public CCollaborator {
public:
    // The next question (the probe takes it over), or null when the probe is over.
    using Next = std::function<CSerialCommand*()>;
    // The outcome of a question: the command when it was answered (error 0), else null and why not. On the queue's
    // thread for a question not waited for: it may only read the command and set the device's fields.
    using Take = std::function<void(CSerialCommand* answered, short error)>;

    CSteppedProbe(CSerialDevice& device, Next next, Take take);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Asks every question in turn, waiting for each.
    void RunWaiting();
    // Asks the first question without waiting for it.
    void Start();
    // From an idle pass: asks the next question once the last one's outcome is in. True when the probe is over.
    bool Continue();
    // Whether a probe was started and is not over.
    bool IsRunning() const { return itsState == kWaiting || itsState == kTold; }

private:
    enum State { kOver, kWaiting, kTold };
    void AskNext();
    void Tell(CSerialCommand* answered, short error);

    CSerialDevice& itsDevice;
    Next itsNext;
    Take itsTake;
    State itsState = kOver;
    // The question posted and not yet told.
    CSerialCommand* itsAsked = nullptr;
};
