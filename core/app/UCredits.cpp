/*
 * Turns a 'CRED' script into a queue of elements and moves them up an off-screen image, one row
 * per timer tick. Construction loads the script, makes both images, draws the first screenful and
 * then starts the scroll timer. Each tick shifts the image, draws what crosses its last row,
 * retires at most one element from the top, refills the bottom and copies the result to the port.
 * The waiting flag holds ticks back until the wait timer clears it. Elements own their handles, so
 * the data must be disposed when an element leaves the queue.
 */
#include "app/UCredits.h"

#include "app/ApplicationVersion.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CDrawingEnvironment.h"
#include "views/NeoTextBox.h"

#include <algorithm>
#include <cstring>

namespace {

enum : short { kHeaderSize = 8, kItemSize = 8, kTextMargin = 6, kRuleMargin = 10, kGreyTable = 40 };
enum : short { kGeneva = 3, kTextSize = 10, kCentred = 1 };
constexpr double kTicksPerSecond = 60.0;

// ResError can be noErr although the resource was not found, so resNotFound stands in and Failure
// never gets a success code.
[[noreturn]] void FailResource()
{
    OSErr err = ResError();
    Failure(err != noErr ? err : OSErr(resNotFound), 0);
}

bool IsAction(OSType type)
{
    switch (type) {
    case 'CLR ':
    case 'WAIT':
    case 'STOP':
    case 'RATE':
    case 'CLIK':
        return true;
    default:
        return false;
    }
}

Handle TextHandle(const void* bytes, long length)
{
    Handle text = nullptr;
    if (PtrToHand(bytes, &text, length) != noErr || !text)
        Failure(memFullErr, 0);
    return text;
}

// Makes the world current until the guard goes.
auto DrawingIn(GWorldPtr world)
{
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    return ScopeGuard([savedPort, savedDevice] { SetGWorld(savedPort, savedDevice); });
}

} // namespace

UCredits::UCredits(const Rect& aViewRect, short aCredID, CGrafPtr aPort)
    : credID(aCredID)
    , port(aPort)
    , viewRect(aViewRect)
{
    if (!port) {
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
    }
    try {
        Init();
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so what Init had
        // already made is freed here.
        Dispose();
        throw;
    }
}

UCredits::~UCredits()
{
    Dispose();
}

void UCredits::Dispose()
{
    // The timers go first, because their callback holds this object's address.
    RemoveTimer(scrollTimer);
    RemoveTimer(waitTimer);
    for (CredItemQEntry& element : queue)
        DisposeHandle(element.data);
    queue.clear();
    if (textImage)
        DisposeGWorld(textImage);
    textImage = nullptr;
    if (maskImage)
        DisposeGWorld(maskImage);
    maskImage = nullptr;
    if (script)
        ReleaseResource(script);
    script = nullptr;
}

short UCredits::ImageHeight() const
{
    // The extra row is hidden below the view: for a view 200 high the image has rows 0 to 200 and
    // shows 0 to 199.
    return short(viewRect.bottom - viewRect.top + 1);
}

short UCredits::ViewWidth() const
{
    return short(viewRect.right - viewRect.left);
}

// ---- Set-up ---------------------------------------------------------------------------------------------------

void UCredits::Init()
{
    script = GetResource('CRED', credID);
    if (!script)
        FailResource();
    HNoPurge(script);
    Size size = GetHandleSize(script);
    // The first test guards the read of the count at offset 6. After the 8-byte header each item
    // takes 8 bytes, so three items need at least 32.
    if (size < kHeaderSize || toolbox::LoadSignedBE16(*script + 6) < 0
        || size < kHeaderSize + kItemSize * Size(toolbox::LoadSignedBE16(*script + 6)))
        Failure(kCreditsScriptError, 0);

    Rect bounds = viewRect;
    OffsetRect(&bounds, short(-bounds.left), short(-bounds.top));
    CTabHandle greys = GetCTable(kGreyTable);
    QDErr err = NewGWorld(&maskImage, 8, &bounds, greys, nullptr, 0);
    if (greys)
        DisposeCTable(greys);
    if (err != noErr)
        Failure(err, 0);
    {
        auto restore = DrawingIn(maskImage);
        // A black mask pixel lets the text through whole and a white one keeps what the port
        // shows, so painting the mask black gives no fade.
        if (PicHandle mask = GetPicture(toolbox::LoadSignedBE16(*script))) {
            DrawPicture(mask, &bounds);
        } else {
            // Without a mask picture the credits show unfaded.
            PaintRect(&bounds);
        }
    }
    bounds.bottom = short(bounds.bottom + 1);
    if ((err = NewGWorld(&textImage, 8, &bounds, nullptr, nullptr, 0)) != noErr)
        Failure(err, 0);
    Reset();
    scrollTimer = NewTimer(toolbox::LoadSignedBE16(*script + 4));
}

void UCredits::Reset()
{
    for (CredItemQEntry& element : queue)
        DisposeHandle(element.data);
    queue.clear();
    lastItem = -1;
    waiting = true;
    {
        auto restore = DrawingIn(textImage);
        Rect all;
        GetPortBounds(textImage, &all);
        EraseRect(&all);
    }
    ProcessQueue();
    // The first screenful is drawn whole; later only what scrolls in at the bottom is.
    MoveAndDraw(true);
    RemoveTimer(waitTimer);
    waitTimer = NewTimer(toolbox::LoadSignedBE16(*script + 2));
}

// ---- Timers ---------------------------------------------------------------------------------------------------

EventLoopTimerRef UCredits::NewTimer(short ticks)
{
    static EventLoopTimerUPP proc = NewEventLoopTimerUPP(sCreditsTimerProc);
    EventLoopTimerRef timer = nullptr;
    EventTimerInterval seconds = ticks / kTicksPerSecond;
    OSStatus err = InstallEventLoopTimer(GetMainEventLoop(), seconds, seconds, proc, this, &timer);
    if (err != noErr)
        Failure(OSErr(err), 0);
    return timer;
}

void UCredits::RemoveTimer(EventLoopTimerRef& timer)
{
    if (timer)
        RemoveEventLoopTimer(timer);
    timer = nullptr;
}

void UCredits::sCreditsTimerProc(EventLoopTimerRef timer, void* object)
{
    // No C++ exception may unwind through the event loop that makes this call.
    try {
        static_cast<UCredits*>(object)->DoTimer(timer);
    } catch (...) {
        // A faulty item is skipped at the next step; the timer goes on.
    }
}

void UCredits::DoTimer(EventLoopTimerRef timer)
{
    // Scroll ticks keep arriving during a wait and are dropped here. The image is shifted before
    // drawing, so that only the bottom needs drawing, and the queue is refilled last, as a new
    // item normally starts in the hidden row and shows one tick later.
    if (timer == scrollTimer && !waiting) {
        ScrollOffscreen();
        DrawQueuedElements();
        ProcessQueue();
        Update();
        QDFlushPortBuffer(port, nullptr);
    } else if (timer == waitTimer) {
        if (waiting) {
            waiting = false;
            ObscureCursor();
        }
        // The timer repeats, so it is removed after its first firing to act once.
        RemoveTimer(waitTimer);
    }
}

// ---- The queue ------------------------------------------------------------------------------------------------

void UCredits::ProcessQueue()
{
    // An element goes one step after its last row has left: with height 30 it stays at top -30 and
    // is dropped at -31. At most one goes per call, and an action right behind it is performed at
    // that moment.
    if (!queue.empty() && queue.front().top + queue.front().height < 0) {
        DisposeHandle(queue.front().data);
        queue.pop_front();
        if (!queue.empty() && IsAction(queue.front().type)) {
            CredItemQEntry action = queue.front();
            queue.pop_front();
            DoActionItem(action);
        }
    }
    short count = toolbox::LoadSignedBE16(*script + 6);
    // Items that add no height cannot fill the image: one round of them ends the filling.
    short flat = 0;
    // A script of two 'WAIT' items, for example, ends the loop when flat reaches 2, though the
    // image is still empty; a count of 0 never enters it.
    while (flat < count) {
        short bottom = queue.empty() ? short(0) : short(queue.back().top + queue.back().height);
        if (bottom >= ImageHeight())
            break;
        // Moves on before the item is built, so an item that makes MakeElement throw is not tried
        // again by the next call. After the last item it wraps to the first.
        lastItem = short(lastItem + 1 < count ? lastItem + 1 : 0);
        CredItemQEntry element;
        if (!MakeElement(bottom, &element)) {
            ++flat;
            continue;
        }
        Enqueue(element);
        flat = element.height > 0 ? short(0) : short(flat + 1);
    }
}

void UCredits::Enqueue(const CredItemQEntry& element)
{
    try {
        queue.push_back(element);
    } catch (...) {
        DisposeHandle(element.data);
        Failure(memFullErr, 0);
    }
}

bool UCredits::MakeElement(short top, CredItemQEntry* element)
{
    // The script is not locked, so its three fields are copied out before any call that could move
    // memory and leave item dangling.
    const char* item = *script + kHeaderSize + kItemSize * lastItem;
    OSType type = toolbox::LoadBE32(item);
    short value1 = toolbox::LoadSignedBE16(item + 4);
    short value2 = toolbox::LoadSignedBE16(item + 6);
    element->type = type;
    element->top = top;
    element->fontOrValue = kGeneva;
    element->textSize = kTextSize;
    element->alignment = kCentred;
    element->textFace = 0;
    Str255 text;
    switch (type) {
    case 'PICT': {
        PicHandle picture = GetPicture(value1);
        if (!picture)
            FailResource();
        // The Resource Manager owns the picture, so the element gets a copy; HandToHand replaces
        // the handle it is given with the new one.
        Handle copy = reinterpret_cast<Handle>(picture);
        if (HandToHand(&copy) != noErr)
            Failure(memFullErr, 0);
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        element->data = copy;
        element->height = short(frame.bottom - frame.top);
        return true;
    }
    case 'STR ': {
        StringHandle string = GetString(value1);
        if (!string)
            FailResource();
        element->data = TextHandle(*string + 1, (*string)[0]);
        break;
    }
    case 'STR#':
        GetIndString(text, value1, value2);
        element->data = TextHandle(text + 1, text[0]);
        break;
    case 'TEXT': {
        Handle resource = GetResource('TEXT', value1);
        if (!resource)
            FailResource();
        element->data = TextHandle(*resource, GetHandleSize(resource));
        break;
    }
    case 'VERS': {
        CBetterString version = ApplicationVersion();
        element->data = TextHandle(static_cast<const char*>(version), version.length());
        break;
    }
    case 'BLNK':
        element->height = std::max<short>(value1, 0);
        return true;
    case 'LINE':
        // The rule takes the upper half and blank space the lower: a value of 3 gives a height of
        // 6 and a pen 3 high.
        element->height = short(2 * std::max<short>(value1, 0));
        element->fontOrValue = value2;
        return true;
    case 'WAIT':
        element->height = 0;
        element->fontOrValue = value1;
        return true;
    case 'CLR ':
    case 'STOP':
    case 'RATE':
    case 'CLIK':
        element->height = 0;
        return true;
    case 'ALGN':
    case 'FONT':
    case 'DFLT':
        return false;
    default:
        Failure(kCreditsScriptError, 0);
    }
    // Only the text cases get here. The guard frees the new handle if measuring throws; Dismiss
    // then leaves it with the element.
    ScopeGuard release([element] { DisposeHandle(element->data); });
    element->height = PreflightText(element->data);
    release.Dismiss();
    return true;
}

// Sets the same font, size and face that MakeElement stores for drawing; if one side changes
// alone, the height no longer fits the text. Three lines of 13 pixels give 39.
short UCredits::PreflightText(Handle text)
{
    auto restore = DrawingIn(textImage);
    TextFont(kGeneva);
    TextSize(kTextSize);
    TextFace(normal);
    // Measured in the width it is drawn in, so that it breaks into the same lines.
    Rect box { 0, 0, 1000, short(ViewWidth() - 2 * kTextMargin) };
    short endBaseline = 0;
    short lineHeight = 0;
    HLock(text);
    ScopeGuard unlock([text] { HUnlock(text); });
    short lines
        = NeoNeoTextBox(*text, GetHandleSize(text), &box, kNeoJustCentre, 0, &endBaseline, &lineHeight, false, false);
    return short(lines * lineHeight);
}

void UCredits::DoActionItem(const CredItemQEntry& item)
{
    switch (item.type) {
    case 'CLR ': {
        // Wipes everything already drawn. Elements still crossing the last row are drawn again at
        // the next tick; the others stay gone.
        auto restore = DrawingIn(textImage);
        Rect all;
        GetPortBounds(textImage, &all);
        EraseRect(&all);
        break;
    }
    case 'STOP':
        RemoveTimer(scrollTimer);
        break;
    case 'WAIT':
        waiting = true;
        RemoveTimer(waitTimer);
        waitTimer = NewTimer(item.fontOrValue);
        break;
    default:
        break;
    }
}

// ---- Drawing --------------------------------------------------------------------------------------------------

void UCredits::ScrollOffscreen()
{
    auto restore = DrawingIn(textImage);
    Rect all;
    GetPortBounds(textImage, &all);
    // Shifts the pixels up one row, the same step MoveAndDraw gives the queue's coordinates; the
    // row freed at the bottom is filled with the background.
    ScrollRect(&all, 0, -1, nullptr);
}

void UCredits::DrawQueuedElements()
{
    MoveAndDraw(false);
}

void UCredits::MoveAndDraw(bool everything)
{
    auto restore = DrawingIn(textImage);
    for (CredItemQEntry& element : queue) {
        element.top = short(element.top - 1);
        // In a 201-row image an element is redrawn while its bottom is 201 or more; once it is
        // higher up, its pixels just scroll.
        if (everything || element.top + element.height > ImageHeight() - 1)
            DrawElement(element);
    }
}

void UCredits::DrawElement(const CredItemQEntry& element)
{
    short width = ViewWidth();
    switch (element.type) {
    case 'LINE': {
        PenState pen;
        GetPenState(&pen);
        Pattern pattern;
        GetQDGlobalsBlack(&pattern);
        GetIndPattern(&pattern, sysPatListID, element.fontOrValue);
        PenPat(&pattern);
        PenSize(1, short(element.height / 2));
        MoveTo(kRuleMargin, element.top);
        LineTo(short(width - kRuleMargin), element.top);
        SetPenState(&pen);
        break;
    }
    case 'PICT': {
        auto picture = reinterpret_cast<PicHandle>(element.data);
        Rect frame;
        QDGetPictureBounds(picture, &frame);
        short pictureWidth = short(frame.right - frame.left);
        // A 200-wide picture in a 300-wide view starts at 50; one wider than the view gets a
        // negative left and is cut equally on both sides.
        short left = short((width - pictureWidth) / 2);
        Rect place { element.top, left, short(element.top + element.height), short(left + pictureWidth) };
        DrawPicture(picture, &place);
        break;
    }
    default:
        if (!element.data)
            break;
        TextFont(element.fontOrValue);
        TextSize(element.textSize);
        TextFace(element.textFace);
        Rect box { element.top, kTextMargin, short(element.top + element.height), short(width - kTextMargin) };
        HLock(element.data);
        NeoNeoTextBox(
            *element.data, GetHandleSize(element.data), &box, element.alignment, 0, nullptr, nullptr, true, true);
        HUnlock(element.data);
        break;
    }
}

void UCredits::Update()
{
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    ScopeGuard restore([savedPort, savedDevice] { SetGWorld(savedPort, savedDevice); });
    SetGWorld(port, nullptr);
    CDrawingEnvironment saved;
    // CopyDeepMask tints the copy with the port's colours unless they are black on white.
    ForeColor(blackColor);
    BackColor(whiteColor);
    // Leaves out the hidden last row, so source and viewRect have the same size and nothing is
    // scaled.
    Rect source { 0, 0, short(viewRect.bottom - viewRect.top), ViewWidth() };
    CopyDeepMask(GetPortBitMapForCopyBits(textImage), GetPortBitMapForCopyBits(maskImage),
        GetPortBitMapForCopyBits(port), &source, &source, &viewRect, srcCopy, nullptr);
}
