#pragma once

#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <deque>

// One element of the credits on its way up the view, in screen order.
struct CredItemQEntry {
    OSType type = 0;
    Handle data = nullptr; // the text or picture; owned
    short top = 0; // in the text image's coordinates
    short height = 0;
    short fontOrValue = 3; // the font of a text, the pattern index of a rule, the ticks of a wait
    short textSize = 10;
    short alignment = 1; // centred
    UInt8 textFace = 0;
};

// Credits that scroll up a view without end: a script of pictures, texts, rules and actions (the 'CRED' resource)
// is laid out in an off-screen text image one pixel taller than the view, scrolled one pixel per period by an
// event-loop timer and copied to the view through a grey mask image that fades it out at its edges.
//
// 'CRED': mask picture id, pause before scrolling (ticks), ticks per one-pixel step, item count, then per item its
// type and two values (all big-endian 16-bit but the type). Scripts that are cut short or name an unknown type
// fail with kCreditsScriptError.
class UCredits {
public:
    enum : OSErr { kCreditsScriptError = 3401 };

    // A null port means the current port. Fails when the script, a resource it names or memory is missing; nothing
    // is left installed then.
    UCredits(const Rect& viewRect, short credID, CGrafPtr port);
    // Removes both timers and frees the images, the queue and the script.
    virtual ~UCredits();
    UCredits(const UCredits&) = delete;
    UCredits& operator=(const UCredits&) = delete;

    // Copies the text image through the mask into the view.
    virtual void Update();
    virtual void DoTimer(EventLoopTimerRef timer);
    virtual void Init();
    // Back to the script's first item, the first screenful drawn, waiting for the pause.
    virtual void Reset();
    virtual void ScrollOffscreen();
    // Drops the element that has left the top (performing the action that then comes first) and queues items
    // until the image is filled to its bottom.
    virtual void ProcessQueue();
    // Moves every element up one pixel and draws those still reaching the image's last row.
    virtual void DrawQueuedElements();
    // The height of a text block in the view's text width.
    virtual short PreflightText(Handle text);
    virtual void DoActionItem(const CredItemQEntry& item);

    static void sCreditsTimerProc(EventLoopTimerRef timer, void* object);

    // For tests: the elements queued now, whether scrolling waits, and the text image.
    const std::deque<CredItemQEntry>& Queue() const { return queue; }
    Boolean IsWaiting() const { return waiting; }
    GWorldPtr TextImage() const { return textImage; }
    Boolean IsScrolling() const { return scrollTimer != nullptr; }

protected:
    // A repeating timer of ticks / 60 seconds on the main event loop; failures carry the error.
    EventLoopTimerRef NewTimer(short ticks);

private:
    void Dispose();
    void RemoveTimer(EventLoopTimerRef& timer);
    void MoveAndDraw(bool everything);
    void DrawElement(const CredItemQEntry& element);
    // The next script item as an element with its top at top; false for one that is accepted and ignored.
    bool MakeElement(short top, CredItemQEntry* element);
    void Enqueue(const CredItemQEntry& element);
    short ImageHeight() const;
    short ViewWidth() const;

    GWorldPtr textImage = nullptr;
    GWorldPtr maskImage = nullptr;
    Handle script = nullptr;
    std::deque<CredItemQEntry> queue;
    short credID;
    short lastItem = -1;
    Boolean waiting = false;
    CGrafPtr port;
    Rect viewRect;
    EventLoopTimerRef scrollTimer = nullptr;
    EventLoopTimerRef waitTimer = nullptr;
};
