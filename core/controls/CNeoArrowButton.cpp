/*
 * Turns a press on one half of an icon button into a run of commands and broadcasts. DoClick picks
 * the half, draws it pressed and hands over to TrackMouse, which loops until the release and calls
 * SendCommand for each repeat. pressedPart ties them together: it selects both the icon drawn and
 * the command sent, and is kNoPart while the mouse is off the half, so repeats then send nothing.
 */
#include "controls/CNeoArrowButton.h"

#include "controls/ColourIcons.h"
#include "foundation/CThread.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "views/RedrawPane.h"

TCL_DEFINE_CLASS_INFO(CNeoArrowButton)

namespace {

constexpr long kFirstRepeat = 'ArrB';
constexpr long kSecondRepeat = 'ArrC';
constexpr long kReleased = 'ArrD';
constexpr short kTemplateIcons = 22;
constexpr short kTemplateFirstCmd = 28;
constexpr short kTemplateSecondCmd = 32;
constexpr short kTemplateVertical = 36;

} // namespace

CNeoArrowButton::CNeoArrowButton()
{
    CommonInit();
}

CNeoArrowButton::CNeoArrowButton(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short normalIcon,
    short firstIcon, short secondIcon)
{
    CommonInit();
    LoadIcons(normalIcon, firstIcon, secondIcon);
    short iconWidth, iconHeight;
    GetColourIconSize(icons[0], &iconWidth, &iconHeight);
    IPane(enclosure, supervisor, iconWidth, iconHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    // A square icon counts as vertical; only one wider than high makes a horizontal button.
    vertical = iconHeight >= iconWidth;
    SetWantsClicks(true);
}

CNeoArrowButton::~CNeoArrowButton()
{
    DisposeColourIcons(icons);
}

void CNeoArrowButton::CommonInit()
{
    pressedPart = kNoPart;
    firstCmd = 0;
    secondCmd = 0;
    vertical = true;
    yielding = true;
    // Zero keeps the repeat period constant.
    repeatAccelerator = 0;
    ResetRepeats();
}

void CNeoArrowButton::LoadIcons(short normalIcon, short firstIcon, short secondIcon)
{
    // The new icons are loaded before the old ones are disposed of, so a failure while loading
    // leaves the button with its old set.
    std::vector<CIconHandle> loaded = LoadColourIcons({ normalIcon, firstIcon, secondIcon });
    DisposeColourIcons(icons);
    icons = std::move(loaded);
}

void CNeoArrowButton::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    LoadIcons(toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons),
        toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons + 2),
        toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons + 4));
    firstCmd = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateFirstCmd));
    secondCmd = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateSecondCmd));
    // The template decides the orientation here, whatever the shape of the icons.
    vertical = viewTemplate[kTemplateVertical] != 0;
    SetWantsClicks(true);
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CNeoArrowButton::SetClickCmd(long first, long second)
{
    firstCmd = first;
    secondCmd = second;
}

void CNeoArrowButton::SetOrientation(bool isVertical)
{
    vertical = isVertical;
}

void CNeoArrowButton::SetRepeatDelay(long ticks)
{
    repeatDelay = ticks;
}

void CNeoArrowButton::SetRepeatPeriod(long ticks)
{
    repeatPeriod = ticks;
}

void CNeoArrowButton::SetRepeatAccelerator(long ticks)
{
    repeatAccelerator = ticks;
}

void CNeoArrowButton::SetYielding(bool yield)
{
    yielding = yield;
}

void CNeoArrowButton::ResetRepeats()
{
    repeatDelay = LMGetKeyThresh();
    repeatPeriod = LMGetKeyRepThresh();
}

// ---- Clicks --------------------------------------------------------------------------------------------------

void CNeoArrowButton::DoClick(Point hitPt, short, long)
{
    if (!GetEnabled() || !IsActive())
        return;
    Rect box;
    FrameToQDR(&frame, &box);
    Rect hot = box;
    short part;
    if (vertical) {
        // With top 0 and height 32, half is 16: a hit at v 15 is the first half, one at v 16 the
        // second, and hot is cut down to that half.
        short half = short(box.top + height / 2);
        part = hitPt.v < half ? kFirstHalf : kSecondHalf;
        (part == kFirstHalf ? hot.bottom : hot.top) = half;
    } else {
        short half = short(box.left + width / 2);
        part = hitPt.h > half ? kFirstHalf : kSecondHalf;
        (part == kFirstHalf ? hot.left : hot.right) = half;
    }
    pressedPart = part;
    Prepare(true);
    Draw(&box);
    TrackMouse(&hot, part);
}

short CNeoArrowButton::PartUnderMouse(const Rect* hot, short part)
{
    // GetMouse answers in the local coordinates of the current port, which a command or another
    // thread may have changed since the last pass.
    Prepare(true);
    Point mouse;
    GetMouse(&mouse);
    return PtInRect(mouse, hot) ? part : short(kNoPart);
}

void CNeoArrowButton::TrackMouse(const Rect* hot, short part)
{
    // With delay 24, period 6 and accelerator 1, a press at tick 0 repeats at 24, 30, 35, 40, 45,
    // 50 and 55. The period drops to 5 at tick 24 and to 4 at tick 50, the first repeat past 48,
    // each time after the next repeat was set.
    UInt32 now = TickCount();
    UInt32 next = now + UInt32(repeatDelay);
    UInt32 accelTime = now + UInt32(repeatDelay);
    long period = repeatPeriod;
    bool sent = false;
    while (StillDown()) {
        short underMouse = PartUnderMouse(hot, part);
        if (underMouse != pressedPart) {
            pressedPart = underMouse;
            RedrawPane(this);
        }
        now = TickCount();
        if (now >= next) {
            SendCommand();
            // Counted from the planned time, not from now, so repeats missed during a slow pass
            // are caught up on the following passes.
            next += UInt32(period);
            // Set even if the mouse was off the half and nothing went out, so a long press adds no
            // command at the release.
            sent = true;
            if (now >= accelTime) {
                period -= repeatAccelerator;
                accelTime += UInt32(repeatDelay);
            }
        }
        if (yielding)
            CThread::Yield(0);
    }
    // Where the release happened, read while it is still queued.
    pressedPart = PartUnderMouse(hot, part);
    WaitMouseUp();
    // A click too short for a repeat still sends its command once, provided the release was on the
    // half.
    if (!sent)
        SendCommand();
    BroadcastChange(kReleased, nullptr);
    pressedPart = kNoPart;
    RedrawPane(this);
}

void CNeoArrowButton::SendCommand()
{
    if (pressedPart == kFirstHalf) {
        DoCommand(firstCmd);
        BroadcastChange(kFirstRepeat, nullptr);
    } else if (pressedPart == kSecondHalf) {
        DoCommand(secondCmd);
        BroadcastChange(kSecondRepeat, nullptr);
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CNeoArrowButton::Draw(const Rect*)
{
    if (icons.empty())
        return;
    Rect box;
    FrameToQDR(&frame, &box);
    IconTransformType transform = GetEnabled() && IsActive() ? kTransformNone : kTransformDisabled;
    // pressedPart doubles as the icon index: 0 normal, 1 first half, 2 second half.
    PlotCIconHandle(&box, kAlignAbsoluteCenter, transform, icons[size_t(pressedPart)]);
}
