#pragma once

// A validated edit field that tells its dependents of a change of its text ('VTxC', no data) once the user pauses:
// each accepted keystroke restarts a one-shot timer on the main event loop, and the broadcast comes when it fires.

#include "controls/CValidatedText.h"
#include "toolbox/events/EventLoopTimers.h"

class CSmartValidatedText : public CValidatedText {
public:
    enum : unsigned long { kDefaultTimerDelay = 250 };

    CSmartValidatedText() = default;
    CSmartValidatedText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short lineWidth, bool hScroll, bool required, long maxLength,
        double minimum, double maximum, double value, bool unused, short decimals, short fieldType);
    // A pending timer goes without a broadcast.
    ~CSmartValidatedText() override;
    CSmartValidatedText(const CSmartValidatedText&) = delete;
    CSmartValidatedText& operator=(const CSmartValidatedText&) = delete;

    // Milliseconds from the last accepted keystroke to the broadcast; a change counts from the next keystroke.
    virtual void SetTimerDelay(unsigned long milliseconds) { timerDelay = milliseconds; }
    virtual unsigned long GetTimerDelay() const { return timerDelay; }
    // (Re)starts the timer; a timer that cannot be installed fails with the installer's error.
    virtual void InitialiseTimer();
    // Broadcasts the change and forgets the timer.
    virtual void DoUserTypingResponse();

    void TypeChar(char theChar, short modifiers, EventRecord* event) override;

    bool HasPendingTimer() const { return timer != nullptr; }

private:
    void RemoveTimer();
    static void TimerFired(EventLoopTimerRef timer, void* field);

    EventLoopTimerRef timer = nullptr;
    unsigned long timerDelay = kDefaultTimerDelay;
};

TCL_DECLARE_CLASS_INFO(CSmartValidatedText)
