/*
 * Shows a key with an up and a down picture and handles a mouse press on it from start to end.
 * DoClick draws it down and enters TrackMouse, which stays in FollowHold until the button is
 * released. During the hold, modifier changes are broadcast and the click command is repeated
 * unless noRepeat is set; a release on the key sends the command if no repeat has. The field
 * pressed is also the index into icons, so it must be 0 or 1.
 */
#include "controls/CIconKey.h"

#include "controls/ColourIcons.h"
#include "foundation/CThread.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "views/DrawingUtilities.h"
#include "views/RedrawPane.h"

TCL_DEFINE_CLASS_INFO(CIconKey)

namespace {

constexpr long kModifiersChanged = 'IcKM';
constexpr long kCommandSent = 'IcKC';
constexpr long kReleased = 'IcKD';
constexpr short kUp = 0;
constexpr short kDown = 1;
constexpr short kTemplateIcons = 22;
constexpr short kTemplateCommand = 26;
constexpr short kTemplateNoRepeat = 30;

// The modifier keys held now, without the button.
UInt32 HeldModifiers()
{
    return GetCurrentKeyModifiers() & ~UInt32(btnState);
}

// The bits travel in the pointer value itself: a receiver converts it back and must not follow it.
void* ModifiersAsData(UInt32 modifiers)
{
    return reinterpret_cast<void*>(intptr_t(modifiers));
}

} // namespace

CIconKey::CIconKey()
    : noRepeat(false)
{
    CommonInit();
}

CIconKey::CIconKey(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl, short upIcon, short downIcon,
    bool withoutRepeat)
    : noRepeat(withoutRepeat)
{
    CommonInit();
    LoadIcons(upIcon, downIcon);
    // The pane takes its size from the up icon, so the icons are loaded before IPane.
    short iconWidth, iconHeight;
    GetColourIconSize(icons[kUp], &iconWidth, &iconHeight);
    IPane(enclosure, supervisor, iconWidth, iconHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
}

CIconKey::~CIconKey()
{
    DisposeColourIcons(icons);
}

void CIconKey::CommonInit()
{
    clickCmd = 0;
    pressed = kUp;
    yielding = true;
    ResetRepeats();
}

void CIconKey::LoadIcons(short upIcon, short downIcon)
{
    // Loaded before the old icons go, so that if this throws the key still has them.
    std::vector<CIconHandle> loaded = LoadColourIcons({ upIcon, downIcon });
    DisposeColourIcons(icons);
    icons = std::move(loaded);
}

void CIconKey::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    // The template holds two 2-byte icon ids at 22 and 24, a 4-byte command at 26 and a flag byte
    // at 30.
    LoadIcons(toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons),
        toolbox::LoadSignedBE16(viewTemplate + kTemplateIcons + 2));
    clickCmd = SInt32(toolbox::LoadBE32(viewTemplate + kTemplateCommand));
    noRepeat = viewTemplate[kTemplateNoRepeat] != 0;
    SetWantsClicks(true);
}

void CIconKey::SetClickCmd(long command)
{
    clickCmd = command;
}

void CIconKey::SetRepeatDelay(long ticks)
{
    repeatDelay = ticks;
}

void CIconKey::SetRepeatPeriod(long ticks)
{
    repeatPeriod = ticks;
}

void CIconKey::SetYielding(bool yield)
{
    yielding = yield;
}

void CIconKey::ResetRepeats()
{
    // Both come from the system's keyboard repeat settings, in ticks.
    repeatDelay = LMGetKeyThresh();
    repeatPeriod = LMGetKeyRepThresh();
}

// ---- Clicks --------------------------------------------------------------------------------------------------

void CIconKey::DoClick(Point, short modifiers, long)
{
    if (!GetEnabled() || !IsActive())
        return;
    pressed = kDown;
    ForceNextPrepare();
    Prepare(true);
    Rect box;
    FrameToQDR(&frame, &box);
    Draw(&box);
    // FollowHold reports only later changes, so the modifiers at the click are sent here.
    BroadcastChange(kModifiersChanged, ModifiersAsData(UInt16(modifiers)));
    TrackMouse(&box, kDown);
}

void CIconKey::SetPressed(short state)
{
    if (state == pressed)
        return;
    pressed = state;
    RedrawPane(this);
}

void CIconKey::TrackMouse(const Rect* hot, short part)
{
    try {
        FollowHold(hot, part);
    } catch (...) {
        // An exception out of a command or a listener would otherwise leave the key drawn down.
        pressed = kUp;
        RedrawPane(this);
        throw;
    }
}

void CIconKey::FollowHold(const Rect* hot, short part)
{
    // With a delay of 24 and a period of 6 ticks, repeats fall due 24, 30 and 36 ticks after the
    // start.
    UInt32 next = TickCount() + UInt32(repeatDelay);
    bool sent = false;
    UInt32 modifiers = HeldModifiers();
    auto mouseOnKey = [&] {
        // GetMouse answers in the current port's coordinates, and a listener or another thread may
        // have changed the port since the last pass.
        ForceNextPrepare();
        Prepare(true);
        Point mouse;
        GetMouse(&mouse);
        return bool(PtInRect(mouse, hot));
    };
    while (StillDown()) {
        bool onKey = mouseOnKey();
        if (UInt32 now = HeldModifiers(); now != modifiers) {
            modifiers = now;
            BroadcastChange(kModifiersChanged, ModifiersAsData(modifiers));
        }
        SetPressed(onKey ? part : kUp);
        if (TickCount() >= next) {
            if (!noRepeat) {
                SendCommand();
                sent = true;
            }
            // Counts from the time that was due, not from now, so a slow pass does not shift the
            // later repeats.
            next += UInt32(repeatPeriod);
        }
        if (yielding)
            CThread::Yield(0);
    }
    // Where the release happened, read while it is still queued.
    bool releasedOnKey = mouseOnKey();
    WaitMouseUp();
    // After a repeat the release adds no further command. With noRepeat set, sent stays false and
    // this is the only command of the hold.
    if (releasedOnKey && !sent)
        SendCommand();
    BroadcastChange(kReleased, nullptr);
    SetPressed(kUp);
}

void CIconKey::SendCommand()
{
    // Listeners hear of the command after it has been carried out.
    DoCommand(clickCmd);
    BroadcastChange(kCommandSent, nullptr);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CIconKey::Draw(const Rect*)
{
    // A key made by the default constructor has no icons until IViewTemp loads them.
    if (!ReallyVisible() || icons.empty())
        return;
    PortStateSaver saved;
    Rect box;
    FrameToQDR(&frame, &box);
    // Dimmed under the same condition that makes DoClick ignore a click.
    IconTransformType transform = GetEnabled() && IsActive() ? kTransformNone : kTransformDisabled;
    PlotCIconHandle(&box, kAlignAbsoluteCenter, transform, icons[size_t(pressed)]);
}
