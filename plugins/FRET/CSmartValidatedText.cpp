/*
 * Delays a field's change broadcast until typing pauses. An accepted keystroke goes through
 * TypeChar into the text and on to InitialiseTimer, which replaces the pending timer. When the
 * event loop fires it, TimerFired passes control to DoUserTypingResponse, which broadcasts once.
 * The timer member is the state they share: non-null means that a broadcast is still due.
 */
#include "CSmartValidatedText.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "toolbox/events/Events.h"

TCL_DEFINE_CLASS_INFO(CSmartValidatedText)

namespace {

// Codes 0 to 31 are control characters, such as backspace and the arrow keys, so the length limit
// lets them pass.
constexpr UInt8 kLastEditingKey = 31;

} // namespace

CSmartValidatedText::CSmartValidatedText(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing, short lineWidth, bool hScroll, bool required,
    long maxLength, double minimum, double maximum, double value, bool unused, short decimals, short fieldType)
    : CValidatedText(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, lineWidth, hScroll, required,
          maxLength, minimum, maximum, value, unused, decimals, fieldType)
{
}

CSmartValidatedText::~CSmartValidatedText()
{
    // The timer carries a raw pointer to this field, so it must not outlive it.
    RemoveTimer();
}

void CSmartValidatedText::RemoveTimer()
{
    if (!timer)
        return;
    RemoveEventLoopTimer(timer);
    timer = nullptr;
}

void CSmartValidatedText::TypeChar(char theChar, short modifiers, EventRecord* event)
{
    // Unsigned, because a character from 128 up could otherwise be negative and slip past the
    // length check.
    const auto c = UInt8(theChar);
    if (!IsAllowed(c)) {
        SysBeep(0);
        return;
    }
    long selStart = 0, selEnd = 0;
    GetSelection(&selStart, &selEnd);
    // With a limit of 5 and five characters present, a letter is refused at a bare caret but
    // accepted over a selection, which it replaces.
    if (maxLength > 0 && c > kLastEditingKey && selStart == selEnd && GetLength() >= maxLength) {
        SysBeep(0);
        return;
    }
    // Inserted without the field's own broadcast of every keystroke: the timer makes the one broadcast.
    CIntegerText::TypeChar(theChar, modifiers, event);
    InitialiseTimer();
}

void CSmartValidatedText::InitialiseTimer()
{
    RemoveTimer();
    // Made once and shared by the fields; the field itself travels as the timer's user data.
    static const EventLoopTimerUPP action = NewEventLoopTimerUPP(TimerFired);
    // The delay is given in seconds, 250 ms as 0.25, and the interval of 0 makes the timer fire
    // once.
    const OSStatus status = InstallEventLoopTimer(
        GetMainEventLoop(), double(timerDelay) * kEventDurationMillisecond, 0, action, this, &timer);
    if (status != noErr) {
        // Cleared first, so that HasPendingTimer does not report a timer that was not installed.
        timer = nullptr;
        Failure(short(status), 0);
    }
}

void CSmartValidatedText::TimerFired(EventLoopTimerRef, void* field)
{
    try {
        static_cast<CSmartValidatedText*>(field)->DoUserTypingResponse();
    } catch (const CException&) {
        // A dependent's failure stays out of the event loop.
    }
}

void CSmartValidatedText::DoUserTypingResponse()
{
    // Forgotten first, so that a dependent that fails leaves no timer behind.
    RemoveTimer();
    BroadcastChange(kValidatedTextChanged, nullptr);
}
