/*
 * Keeps the controls of each window as a tree of records under one root, and draws, changes and
 * tracks them. Calls that take a window reach its tree through RootOf; calls that take a control
 * work on its record and leave its looks and parts to its ControlDefinition. Value changes meet in
 * SetField, drawing in Redraw, and clicks go from FindControl or TestControl to TrackControl. Code
 * that hides, moves or disposes of a control must call Uncover while the control still has its old
 * bounds, owner and parents.
 */
#include "toolbox/ui/Controls.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/BevelButtons.h"
#include "toolbox/ui/ControlDefinition.h"
#include "toolbox/ui/ControlRecord.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

struct RootEntry {
    ControlRef root;
    GrafPtr port; // the window's port when the root was made, to tell a window made anew at the same address
};

// Shared by all the calls here and keyed by window. Read it through RootOf rather than directly,
// because an entry can outlast its window.
std::map<WindowRef, RootEntry>& Roots()
{
    static std::map<WindowRef, RootEntry> roots;
    return roots;
}

void DestroyTree(ControlRef control);

// Draws in the owning window's port with the control's font, restoring the caller's port and pen.
class ControlPort {
public:
    explicit ControlPort(ControlRef control)
    {
        GetPort(&fSaved);
        // The caller's port is saved before this switch, and the font and pen are read after it,
        // so what is kept is the window's own state. The style record then wins over the procID:
        // without a font in the style, procID 0 draws in font 0, the system font, while procID 8
        // has the useWFont bit and keeps the window's font.
        SetPortWindowPort(control->owner);
        GrafPtr port = GetWindowPort(control->owner);
        fFont = GetPortTextFont(port);
        fFace = GetPortTextFace(port);
        fSize = GetPortTextSize(port);
        GetPenState(&fPen);
        PenNormal();
        const ControlFontStyleRec& style = control->fontStyle;
        if (style.flags & kControlUseFontMask)
            TextFont(style.font);
        else if (!(control->procID & useWFont))
            TextFont(0);
        if (style.flags & kControlUseSizeMask)
            TextSize(style.size);
        if (style.flags & kControlUseFaceMask)
            TextFace(StyleParameter(style.style));
    }
    ~ControlPort()
    {
        // Font, face, size and pen go back while the window's port is still current. Calling
        // SetPort first would put them into the caller's port instead.
        TextFont(fFont);
        TextFace(fFace);
        TextSize(fSize);
        SetPenState(&fPen);
        SetPort(fSaved);
    }
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;

private:
    GrafPtr fSaved = nullptr;
    short fFont = 0;
    Style fFace = 0;
    short fSize = 0;
    PenState fPen {};
};

ControlRef MakeRecord(WindowRef window, std::unique_ptr<ControlDefinition> definition, SInt16 procID)
{
    auto control = new OpaqueControlRef;
    control->owner = window;
    control->definition = std::move(definition);
    control->procID = procID;
    return control;
}

// The root of a live window. A window disposed of without KillControls leaves its controls behind: they
// are let go here, without drawing, once the window is gone.
ControlRef RootOf(WindowRef window)
{
    auto found = Roots().find(window);
    if (found == Roots().end())
        return nullptr;
    // A window that is gone, or a new one at the same address, shows a port other than the one
    // stored with the root. Both cases count as having no root.
    GrafPtr port = GetWindowPort(window);
    if (port && port == found->second.port)
        return found->second.root;
    ControlRef stale = found->second.root;
    // The entry goes first, so a lookup made while the old controls are being let go finds no root
    // instead of one half destroyed.
    Roots().erase(found);
    DestroyTree(stale);
    return nullptr;
}

// Makes the root on first need. If CreateRootControl fails, root is still null from RootOf, and
// NewControl gives up on that.
ControlRef EnsureRoot(WindowRef window)
{
    ControlRef root = RootOf(window);
    if (!root)
        CreateRootControl(window, &root);
    return root;
}

// Shown: the control and everything that embeds it visible, in a visible window.
bool Shown(ControlRef control)
{
    for (ControlRef c = control; c; c = c->parent) {
        if (!c->visible)
            return false;
    }
    return IsWindowVisible(control->owner);
}

// The walk includes the root, so deactivating the root control makes everything in the window
// inactive without touching the other records.
bool Active(ControlRef control)
{
    for (ControlRef c = control; c; c = c->parent) {
        if (!c->active)
            return false;
    }
    return true;
}

// A control that cannot be used (deactivated, or in a deactivated embedder, or hilited inactive or disabled).
bool Dimmed(ControlRef control)
{
    return !Active(control) || control->hilite >= kControlDisabledPart;
}

// A dimmed control draws its frame, title and marks in the inactive text colour.
void DrawOne(ControlRef control)
{
    RGBColor saved;
    // ControlPort does not keep the foreground colour, so it is saved and put back around each
    // control. Otherwise one dimmed control would pass its grey on to those drawn after it.
    GetForeColor(&saved);
    if (Dimmed(control))
        SetThemeTextColor(kThemeTextColorDialogInactive, 32, true);
    control->definition->Draw(control);
    RGBForeColor(&saved);
}

// Draws a container before its children, and the children in list order, so the last child ends up
// on top. A hidden control leaves out everything embedded in it.
void DrawTree(ControlRef control)
{
    if (!control->visible)
        return;
    DrawOne(control);
    for (ControlRef child : control->children)
        DrawTree(child);
}

void Redraw(ControlRef control)
{
    // Accepts null, which DrawControls relies on for a window without a root. Shown has to look
    // upwards here because DrawTree checks visibility only from this control down.
    if (!control || !Shown(control))
        return;
    ControlPort port(control);
    DrawTree(control);
}

// What a hidden or disposed control leaves: erased at once, and redrawn by the window's next update.
void Uncover(ControlRef control)
{
    // Does nothing for a control that is already hidden, so callers must come here before they
    // clear visible or change the parent.
    if (!Shown(control))
        return;
    ControlPort port(control);
    EraseRect(&control->bounds);
    InvalWindowRect(control->owner, &control->bounds);
}

// Unhooks the control from both sides, the parent's list and its own parent field. A control
// without a parent is taken for a root by TestControl and FindIn, so the callers go on at once to
// destroy it or give it a new parent.
void Detach(ControlRef control)
{
    if (!control->parent)
        return;
    auto& siblings = control->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
    control->parent = nullptr;
}

void MoveToWindow(ControlRef control, WindowRef window)
{
    control->owner = window;
    for (ControlRef child : control->children)
        MoveToWindow(child, window);
}

// Frees the children before the control that holds them. It does not touch the parent's list or
// Roots, so callers must remove the control from those first or a dead pointer stays behind.
// Dispose runs while the record still exists, since the definition may need its fields.
void DestroyTree(ControlRef control)
{
    for (ControlRef child : control->children) {
        child->parent = nullptr;
        DestroyTree(child);
    }
    control->children.clear();
    control->definition->Dispose(control);
    delete control;
}

bool IsRoot(ControlRef control)
{
    return control && RootOf(control->owner) == control;
}

// A maximum below the minimum is raised first, as std::clamp needs its limits in order. Minimum 5,
// maximum 3 and value 4 become maximum 5 and value 5.
void ClampValue(ControlRef control)
{
    if (!control->definition->ClampsValue())
        return;
    if (control->maximum < control->minimum)
        control->maximum = control->minimum;
    control->value = std::clamp(control->value, control->minimum, control->maximum);
}

// Serves value, minimum and maximum alike through a member pointer. With limits 0 to 10 and value
// 8, setting the maximum to 5 also pulls the value to 5. The limits in force at the time apply, so
// a larger range has to be set before a value that needs it.
void SetField(ControlRef control, SInt32 OpaqueControlRef::*field, SInt32 newValue)
{
    if (!control)
        return;
    // Compared after clamping, so setting 99 on a control already at its maximum of 10 changes
    // nothing and does not redraw.
    SInt32 before[] = { control->value, control->minimum, control->maximum };
    control->*field = newValue;
    ClampValue(control);
    if (before[0] != control->value || before[1] != control->minimum || before[2] != control->maximum)
        Redraw(control);
}

// Searches from the last child to the first, the reverse of drawing order, so the control on top
// wins, and asks children before their container. Children are tried even when the point is
// outside the container's bounds. The root has no parent and is never a hit itself. A control that
// answers no part lets the search go on to those behind it.
ControlRef FindIn(ControlRef control, Point where, ControlPartCode* part)
{
    if (!control->visible)
        return nullptr;
    for (auto child = control->children.rbegin(); child != control->children.rend(); ++child) {
        if (ControlRef hit = FindIn(*child, where, part))
            return hit;
    }
    if (!control->parent || !toolbox::PointInRect(where, control->bounds))
        return nullptr;
    *part = TestControl(control, where);
    return *part != kControlNoPart ? control : nullptr;
}

void SetHilite(ControlRef control, UInt16 state)
{
    // TrackPart calls this on every turn of its loop; the early return keeps it from redrawing an
    // unchanged control each time.
    if (control->hilite == state)
        return;
    control->hilite = state;
    Redraw(control);
}

// The press inside a part that acts while held (buttons, arrows, page parts): hilited while the mouse is
// inside. The action procedure runs at the press and, while the mouse stays down inside, repeats as a held key
// does, after the key-repeat threshold and then at the key-repeat rate: a click steps once.
ControlPartCode TrackPart(ControlRef control, ControlPartCode part, ControlActionUPP action)
{
    bool inside = true;
    SetHilite(control, UInt16(part));
    if (action)
        action(control, part);
    // With a threshold of 24 ticks and a repeat rate of 6, a press at tick 100 acts at about 100,
    // 124 and 130. The next time is counted from the end of the last action, so a slow action
    // procedure does not build up a backlog.
    UInt32 nextRepeat = TickCount() + UInt32(LMGetKeyThresh());
    while (WaitMouseUp()) {
        Point where;
        GetMouse(&where);
        // Only the part pressed at the start counts. Sliding onto another part of the same control
        // clears the hilite and pauses the repeats until the mouse comes back.
        inside = control->definition->TestPart(control, where) == part;
        SetHilite(control, inside ? UInt16(part) : 0);
        if (inside && action && TickCount() >= nextRepeat) {
            action(control, part);
            nextRepeat = TickCount() + UInt32(LMGetKeyRepThresh());
        }
    }
    SetHilite(control, 0);
    // Releasing outside the part gives no part, so the caller treats the click as taken back,
    // though any action calls already made stand.
    return inside ? part : ControlPartCode(kControlNoPart);
}

// The thumb follows the mouse; a live control takes each new value at once and runs the action
// procedure after it, the others take the value where the mouse is released.
ControlPartCode TrackIndicator(ControlRef control, Point start, ControlActionUPP action)
{
    const ControlDefinition& definition = *control->definition;
    // Each new value is worked out from this value and the whole distance from start, not from the
    // last step, so rounding does not add up and bringing the mouse back brings the value back.
    SInt32 startValue = control->value;
    bool live = definition.LiveIndicator();
    Point where = start;
    while (WaitMouseUp()) {
        GetMouse(&where);
        if (!live)
            continue;
        SetControl32BitValue(
            control, definition.DraggedValue(control, startValue, where.h - start.h, where.v - start.v));
        if (action)
            action(control, kControlIndicatorPart);
    }
    // Read once more because a control that is not live has not moved yet and a live one may be a
    // step behind. This last value is set without calling the action procedure; the returned part
    // tells the caller that tracking is over.
    GetMouse(&where);
    SetControl32BitValue(control, definition.DraggedValue(control, startValue, where.h - start.h, where.v - start.v));
    return kControlIndicatorPart;
}

// Byte 0 of a Pascal string is its length, so the result has at most 255 characters; null gives an
// empty string.
std::string PascalText(ConstStr255Param text)
{
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

} // namespace

// ---- Making and disposing ----------------------------------------------------------------------------

ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle, Boolean visible,
    SInt16 initialValue, SInt16 minimumValue, SInt16 maximumValue, SInt16 procID, SRefCon controlReference)
{
    if (!owningWindow || !boundsRect)
        return nullptr;
    // Looked up before EnsureRoot, so an unknown procID returns null without leaving a new root in
    // the window.
    auto definition = ControlDefinition::ForProcID(procID);
    if (!definition)
        return nullptr;
    ControlRef root = EnsureRoot(owningWindow);
    if (!root)
        return nullptr;
    ControlRef control = MakeRecord(owningWindow, std::move(definition), procID);
    control->bounds = *boundsRect;
    control->title = PascalText(controlTitle);
    control->value = initialValue;
    control->minimum = minimumValue;
    control->maximum = maximumValue;
    control->reference = controlReference;
    // Starts hidden even when visible is asked for. ShowControl at the end then sees a real change
    // and draws once, when the control is in the tree with its final values; if it were already
    // visible, SetControlVisibility would return early and draw nothing.
    control->visible = false;
    control->definition->Initialize(control);
    // Comes after Initialize, which may change the limits that the value has to fit.
    ClampValue(control);
    control->parent = root;
    root->children.push_back(control);
    if (visible)
        ShowControl(control);
    return control;
}

ControlRef GetNewControl(SInt16 resourceID, WindowRef owningWindow)
{
    Handle resource = GetResource('CNTL', resourceID);
    if (!resource || !*resource)
        return nullptr;
    // The fields must be read in the order the resource stores them, and the maximum comes before
    // the minimum there, the other way round from NewControl's parameters. Running past the end is
    // not checked field by field but once below with Ok, before any of the values is used.
    toolbox::BigEndianReader reader(*resource, size_t(GetHandleSize(resource)));
    Rect bounds = reader.ReadRect();
    SInt16 value = SInt16(reader.Word());
    // Two bytes are taken to stay in step with the layout, but only the first says whether the
    // control is visible.
    const UInt8* flags = reader.Take(2);
    bool visible = flags && flags[0] != 0;
    SInt16 maximum = SInt16(reader.Word());
    SInt16 minimum = SInt16(reader.Word());
    SInt16 procID = SInt16(reader.Word());
    SInt32 reference = SInt32(reader.Long());
    Str255 title {};
    const UInt8* length = reader.Take(1);
    const UInt8* characters = length ? reader.Take(*length) : nullptr;
    if (!reader.Ok() || !length)
        return nullptr;
    title[0] = *length;
    // Tested by itself because an empty title has no characters to copy.
    if (characters)
        std::memcpy(title + 1, characters, *length);
    return NewControl(owningWindow, &bounds, title, visible, value, minimum, maximum, procID, reference);
}

// Disposes of everything embedded in the control as well. A root is taken out of Roots and its
// area is left as drawn; any other control is erased first, while its parents can still tell
// whether it shows, and only then detached.
void DisposeControl(ControlRef theControl)
{
    if (!theControl)
        return;
    if (IsRoot(theControl)) {
        Roots().erase(theControl->owner);
    } else {
        Uncover(theControl);
        Detach(theControl);
    }
    DestroyTree(theControl);
}

void KillControls(WindowRef theWindow)
{
    if (ControlRef root = RootOf(theWindow))
        DisposeControl(root);
}

// Builds the record by itself rather than through NewControl, which needs a root already there and
// would come back here through EnsureRoot.
OSErr CreateRootControl(WindowRef inWindow, ControlRef* outControl)
{
    if (!inWindow || !outControl || !GetWindowPort(inWindow))
        return paramErr;
    // RootOf also clears away a root left by an earlier window at this address, so only a live
    // root counts as a duplicate.
    if (RootOf(inWindow)) {
        *outControl = nullptr;
        return errRootAlreadyExists;
    }
    ControlRef root = MakeRecord(inWindow, ControlDefinition::ForProcID(kControlUserPaneProc), kControlUserPaneProc);
    // Wide enough to take in practically any 16-bit local coordinate, whatever size the window
    // grows to.
    root->bounds = Rect { -32767, -32767, 32767, 32767 };
    Roots()[inWindow] = RootEntry { root, GetWindowPort(inWindow) };
    *outControl = root;
    return noErr;
}

// Unlike NewControl, asking for the root does not make one: outControl becomes null and the result
// is errNoRootControl.
OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl)
{
    if (!outControl)
        return paramErr;
    *outControl = RootOf(inWindow);
    return *outControl ? OSErr(noErr) : OSErr(errNoRootControl);
}

OSErr EmbedControl(ControlRef inControl, ControlRef inContainer)
{
    if (!inControl || !inContainer)
        return paramErr;
    if (IsRoot(inControl))
        return errCantEmbedRoot;
    // Refuses the control itself and anything already inside it. Such a loop would leave Shown and
    // Active climbing parents for ever.
    for (ControlRef c = inContainer; c; c = c->parent) {
        if (c == inControl)
            return errCantEmbedIntoSelf;
    }
    // The root is accepted without asking its definition; any other container must say that it
    // embeds.
    if (!IsRoot(inContainer) && !inContainer->definition->Embeds())
        return errControlIsNotEmbedder;
    // Embedded in a control of another window, the control moves to that window with what it embeds.
    if (inControl->owner != inContainer->owner) {
        // Erased while owner still names the old window, since Uncover draws there. The bounds are
        // not converted, so the same numbers now count in the new window's local coordinates.
        Uncover(inControl);
        MoveToWindow(inControl, inContainer->owner);
    }
    // Detached before being added, so embedding a control again in its present container moves it
    // to the end of the list, in front of its siblings.
    Detach(inControl);
    inControl->parent = inContainer;
    inContainer->children.push_back(inControl);
    Redraw(inControl);
    return noErr;
}

// For a root outParent is set to null and the result is errNoRootControl.
OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent)
{
    if (!inControl || !outParent)
        return paramErr;
    *outParent = inControl->parent;
    return inControl->parent ? OSErr(noErr) : OSErr(errNoRootControl);
}

OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren)
{
    if (!inControl || !outNumChildren)
        return paramErr;
    *outNumChildren = UInt16(inControl->children.size());
    return noErr;
}

// Counts from 1, and 1 is the control furthest back: index 1 reads children[0], and index 0 gives
// paramErr.
OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl)
{
    if (!inControl || !outSubControl || inIndex < 1 || inIndex > inControl->children.size())
        return paramErr;
    *outSubControl = inControl->children[inIndex - 1];
    return noErr;
}

WindowRef GetControlOwner(ControlRef control)
{
    return control ? control->owner : nullptr;
}

// ---- Drawing and state -----------------------------------------------------------------------------

void DrawControls(WindowRef theWindow)
{
    Redraw(RootOf(theWindow));
}

void Draw1Control(ControlRef theControl)
{
    Redraw(theControl);
}

// The region is not used; the window's whole control tree is drawn.
void UpdateControls(WindowRef inWindow, RgnHandle)
{
    DrawControls(inWindow);
}

void ShowControl(ControlRef theControl)
{
    SetControlVisibility(theControl, true, true);
}

void HideControl(ControlRef theControl)
{
    SetControlVisibility(theControl, false, true);
}

// Changes only this control's own flag. Children keep theirs, so showing a container again brings
// back just those that were not hidden themselves.
OSErr SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw)
{
    if (!inControl)
        return paramErr;
    // Converted to bool first, so any Boolean other than 0 compares as true.
    if (bool(inIsVisible) == inControl->visible)
        return noErr;
    // Must come before the flag is cleared, because Uncover does nothing for a hidden control;
    // Redraw for the same reason comes after the flag is set.
    if (!inIsVisible && inDoDraw)
        Uncover(inControl);
    inControl->visible = inIsVisible;
    if (inIsVisible && inDoDraw)
        Redraw(inControl);
    return noErr;
}

// True only when the containers and the window are visible too, not just the control's own flag.
Boolean IsControlVisible(ControlRef inControl)
{
    return inControl && Shown(inControl);
}

OSErr ActivateControl(ControlRef inControl)
{
    if (!inControl)
        return paramErr;
    if (!inControl->active) {
        inControl->active = true;
        Redraw(inControl);
    }
    return noErr;
}

OSErr DeactivateControl(ControlRef inControl)
{
    if (!inControl)
        return paramErr;
    if (inControl->active) {
        inControl->active = false;
        Redraw(inControl);
    }
    return noErr;
}

// Compares with the inactive hilite alone, so a control hilited with kControlDisabledPart still
// answers active here, although TestControl gives it no part.
Boolean IsControlActive(ControlRef inControl)
{
    return inControl && Active(inControl) && inControl->hilite != kControlInactivePart;
}

void HiliteControl(ControlRef theControl, ControlPartCode hiliteState)
{
    // Keeps the low byte only, so a part code of -1 becomes 255 rather than 65535.
    if (theControl)
        SetHilite(theControl, UInt16(hiliteState) & 0xFF);
}

UInt16 GetControlHilite(ControlRef control)
{
    return control ? control->hilite : 0;
}

Boolean IsControlHilited(ControlRef control)
{
    return control && control->hilite != 0 && control->hilite < kControlDisabledPart;
}

// ---- Values and properties ---------------------------------------------------------------------------

SInt16 GetControlValue(ControlRef theControl)
{
    // Limits the 32-bit value to what the 16-bit result can hold: 40000 reads as 32767, where a
    // plain conversion would give -25536.
    return theControl ? SInt16(std::clamp<SInt32>(theControl->value, -32768, 32767)) : 0;
}

void SetControlValue(ControlRef theControl, SInt16 newValue)
{
    SetField(theControl, &OpaqueControlRef::value, newValue);
}

SInt16 GetControlMinimum(ControlRef theControl)
{
    return theControl ? SInt16(std::clamp<SInt32>(theControl->minimum, -32768, 32767)) : 0;
}

void SetControlMinimum(ControlRef theControl, SInt16 newMinimum)
{
    SetField(theControl, &OpaqueControlRef::minimum, newMinimum);
}

SInt16 GetControlMaximum(ControlRef theControl)
{
    return theControl ? SInt16(std::clamp<SInt32>(theControl->maximum, -32768, 32767)) : 0;
}

void SetControlMaximum(ControlRef theControl, SInt16 newMaximum)
{
    SetField(theControl, &OpaqueControlRef::maximum, newMaximum);
}

SInt32 GetControl32BitValue(ControlRef theControl)
{
    return theControl ? theControl->value : 0;
}

void SetControl32BitValue(ControlRef theControl, SInt32 newValue)
{
    SetField(theControl, &OpaqueControlRef::value, newValue);
}

SInt32 GetControl32BitMinimum(ControlRef theControl)
{
    return theControl ? theControl->minimum : 0;
}

void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum)
{
    SetField(theControl, &OpaqueControlRef::minimum, newMinimum);
}

SInt32 GetControl32BitMaximum(ControlRef theControl)
{
    return theControl ? theControl->maximum : 0;
}

void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum)
{
    SetField(theControl, &OpaqueControlRef::maximum, newMaximum);
}

SInt32 GetControlViewSize(ControlRef theControl)
{
    return theControl ? theControl->viewSize : 0;
}

// Stored without a redraw, unlike the value and its limits, so a caller that wants the change seen
// at once must draw the control.
void SetControlViewSize(ControlRef theControl, SInt32 newViewSize)
{
    if (theControl)
        theControl->viewSize = newViewSize;
}

SRefCon GetControlReference(ControlRef theControl)
{
    return theControl ? theControl->reference : 0;
}

void SetControlReference(ControlRef theControl, SRefCon data)
{
    if (theControl)
        theControl->reference = data;
}

void GetControlTitle(ControlRef theControl, Str255 title)
{
    if (!title)
        return;
    title[0] = 0;
    if (!theControl)
        return;
    // SetControlData can store a text longer than a Pascal string allows, so only the first 255
    // bytes are returned.
    title[0] = UInt8(std::min<size_t>(theControl->title.size(), 255));
    std::memcpy(title + 1, theControl->title.data(), title[0]);
}

void SetControlTitle(ControlRef theControl, ConstStr255Param title)
{
    if (!theControl)
        return;
    theControl->title = PascalText(title);
    Redraw(theControl);
}

// The low four bits of a procID that is not negative: 370 gives 2.
SInt16 GetControlVariant(ControlRef theControl)
{
    return theControl ? SInt16(theControl->procID % 16) : 0;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    if (bounds)
        *bounds = control ? control->bounds : Rect {};
    return bounds;
}

// Erases the old place before the bounds change and draws at the new one after. Embedded controls
// have bounds of their own in window coordinates and do not move along.
void SetControlBounds(ControlRef control, const Rect* bounds)
{
    if (!control || !bounds)
        return;
    Uncover(control);
    control->bounds = *bounds;
    Redraw(control);
}

void MoveControl(ControlRef theControl, SInt16 h, SInt16 v)
{
    if (!theControl)
        return;
    const Rect& r = theControl->bounds;
    // Keeps the size: a control 20 high moved to v = 50 gets bottom 70.
    Rect moved { v, h, SInt16(v + (r.bottom - r.top)), SInt16(h + (r.right - r.left)) };
    SetControlBounds(theControl, &moved);
}

void SizeControl(ControlRef theControl, SInt16 w, SInt16 h)
{
    if (!theControl)
        return;
    const Rect& r = theControl->bounds;
    Rect sized { r.top, r.left, SInt16(r.top + h), SInt16(r.left + w) };
    SetControlBounds(theControl, &sized);
}

ControlActionUPP GetControlAction(ControlRef theControl)
{
    return theControl ? theControl->action : nullptr;
}

void SetControlAction(ControlRef theControl, ControlActionUPP actionProc)
{
    if (theControl)
        theControl->action = actionProc;
}

OSErr SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle)
{
    if (!inControl || !inStyle)
        return paramErr;
    inControl->fontStyle = *inStyle;
    Redraw(inControl);
    return noErr;
}

// ---- Data ----------------------------------------------------------------------------------------------

namespace {

// A datum of a fixed size: its bytes in memory order, as the caller passes them.
template <typename T> OSErr PutFixed(const T& value, Size bufferSize, void* buffer, Size* actualSize)
{
    // The size is reported before the buffer is looked at, so a null buffer asks for the size
    // alone, which is how GetControlDataSize works, and a buffer that is too small still learns
    // the size it needs.
    if (actualSize)
        *actualSize = sizeof(T);
    if (!buffer)
        return noErr;
    if (bufferSize < Size(sizeof(T)))
        return errDataSizeMismatch;
    std::memcpy(buffer, &value, sizeof(T));
    return noErr;
}

// The size must match exactly, where PutFixed accepts a larger buffer. On a mismatch value is left
// as it was.
template <typename T> OSErr TakeFixed(T* value, Size size, const void* data)
{
    if (!data || size != Size(sizeof(T)))
        return errDataSizeMismatch;
    std::memcpy(value, data, sizeof(T));
    return noErr;
}

// A tag its definition keeps as plain bytes: zeros until set.
OSErr GetKeptData(ControlRef control, ControlDataTag tag, Size bufferSize, void* buffer, Size* actualSize)
{
    Size size = control->definition->KeptDataSize(tag);
    if (size < 0)
        return errDataNotSupported;
    if (actualSize)
        *actualSize = size;
    if (!buffer)
        return noErr;
    if (bufferSize < size)
        return errDataSizeMismatch;
    // A tag that was never set has no entry in the map; the zeros are written here rather than
    // stored.
    auto kept = control->keptData.find(tag);
    if (kept == control->keptData.end())
        std::memset(buffer, 0, size_t(size));
    else
        std::memcpy(buffer, kept->second.data(), size_t(size));
    return noErr;
}

OSErr SetKeptData(ControlRef control, ControlDataTag tag, Size size, const void* data)
{
    Size expected = control->definition->KeptDataSize(tag);
    if (expected < 0)
        return errDataNotSupported;
    // The exact match is what lets GetKeptData and the definitions copy a full structure out of
    // the entry later without checking its length.
    if (size != expected)
        return errDataSizeMismatch;
    const auto* bytes = static_cast<const UInt8*>(data);
    control->keptData[tag].assign(bytes, bytes + size);
    Redraw(control);
    return noErr;
}

// The older pop-up procID is matched as one number, the newer one by its family, so that all 16
// variants count.
bool IsPopup(ControlRef control)
{
    return control->procID == popupMenuProc || control->procID / 16 == kControlPopupButtonProc / 16;
}

void SetPopupMenu(ControlRef control, MenuRef menu, bool owned)
{
    // An owned menu is disposed of when another replaces it. Setting the same menu again only
    // changes who owns it, so it must not be disposed of here, and a menu that was not owned is
    // left to its owner.
    if (control->ownsMenu && control->menu && control->menu != menu)
        DisposeMenu(control->menu);
    control->menu = menu;
    control->ownsMenu = owned && menu;
    control->minimum = 1;
    // Values are item numbers counted from 1. Without a menu the maximum is 0, below the minimum,
    // and ClampValue, if the definition clamps, raises it to 1.
    control->maximum = menu ? CountMenuItems(menu) : 0;
    ClampValue(control);
    Redraw(control);
}

} // namespace

// Answers the tags held in fields of the record itself, each after checking that the kind of
// control has it, and passes the rest to GetKeptData. The part code is not used.
OSErr GetControlData(ControlRef inControl, ControlPartCode, ControlDataTag inTagName, Size inBufferSize, void* inBuffer,
    Size* outActualSize)
{
    if (!inControl)
        return errUnknownControl;
    if (inBufferSize < 0)
        return paramErr;
    switch (inTagName) {
    case kControlPopupButtonMenuHandleTag:
    case kControlPopupButtonOwnedMenuRefTag:
        if (!IsPopup(inControl))
            return errDataNotSupported;
        return PutFixed(inControl->menu, inBufferSize, inBuffer, outActualSize);
    case kControlPopupButtonMenuIDTag:
        if (!IsPopup(inControl))
            return errDataNotSupported;
        return PutFixed(
            SInt16(inControl->menu ? GetMenuID(inControl->menu) : 0), inBufferSize, inBuffer, outActualSize);
    case kControlFontStyleTag:
        return PutFixed(inControl->fontStyle, inBufferSize, inBuffer, outActualSize);
    case kControlProgressBarIndeterminateTag:
        if (inControl->procID / 16 != kControlProgressBarProc / 16)
            return errDataNotSupported;
        return PutFixed(Boolean(inControl->indeterminate), inBufferSize, inBuffer, outActualSize);
    case kControlEditTextTextTag: {
        if (!inControl->definition->HasText())
            return errDataNotSupported;
        Size size = Size(inControl->title.size());
        if (outActualSize)
            *outActualSize = size;
        // A short buffer gets the start of the text and noErr, unlike the fixed-size tags, which
        // give an error. Comparing outActualSize with the buffer's size shows whether the text was
        // cut. No length byte or final zero is added.
        if (inBuffer)
            std::memcpy(inBuffer, inControl->title.data(), size_t(std::min(size, inBufferSize)));
        return noErr;
    }
    default:
        return GetKeptData(inControl, inTagName, inBufferSize, inBuffer, outActualSize);
    }
}

OSErr SetControlData(ControlRef inControl, ControlPartCode, ControlDataTag inTagName, Size inSize, const void* inData)
{
    if (!inControl)
        return errUnknownControl;
    // Null data is allowed only with size 0, which is how a text is emptied.
    if (inSize < 0 || (inSize > 0 && !inData))
        return paramErr;
    OSErr err = noErr;
    switch (inTagName) {
    case kControlPopupButtonMenuHandleTag:
    case kControlPopupButtonOwnedMenuRefTag: {
        if (!IsPopup(inControl))
            return errDataNotSupported;
        MenuRef menu = nullptr;
        // Only the owned-menu tag hands the menu over to the control; with the plain handle tag
        // the caller keeps it.
        if ((err = TakeFixed(&menu, inSize, inData)) == noErr)
            SetPopupMenu(inControl, menu, inTagName == kControlPopupButtonOwnedMenuRefTag);
        return err;
    }
    case kControlPopupButtonMenuIDTag: {
        if (!IsPopup(inControl))
            return errDataNotSupported;
        SInt16 id = 0;
        // An ID is only looked up in the menu list, so the control never owns a menu set this way.
        if ((err = TakeFixed(&id, inSize, inData)) == noErr)
            SetPopupMenu(inControl, GetMenuHandle(id), false);
        return err;
    }
    case kControlFontStyleTag: {
        ControlFontStyleRec style {};
        if ((err = TakeFixed(&style, inSize, inData)) == noErr)
            err = SetControlFontStyle(inControl, &style);
        return err;
    }
    case kControlProgressBarIndeterminateTag: {
        if (inControl->procID / 16 != kControlProgressBarProc / 16)
            return errDataNotSupported;
        Boolean on = false;
        if ((err = TakeFixed(&on, inSize, inData)) == noErr) {
            inControl->indeterminate = on;
            Redraw(inControl);
        }
        return err;
    }
    case kControlEditTextTextTag:
        if (!inControl->definition->HasText())
            return errDataNotSupported;
        inControl->title = inSize > 0 ? std::string(static_cast<const char*>(inData), size_t(inSize)) : std::string();
        Redraw(inControl);
        return noErr;
    default:
        return SetKeptData(inControl, inTagName, inSize, inData);
    }
}

OSErr GetBevelButtonMenuValue(ControlRef inButton, SInt16* outValue)
{
    if (!outValue)
        return paramErr;
    return GetControlData(
        inButton, kControlButtonPart, kControlBevelButtonMenuValueTag, sizeof *outValue, outValue, nullptr);
}

OSErr SetBevelButtonMenuValue(ControlRef inButton, SInt16 inValue)
{
    return SetControlData(inButton, kControlButtonPart, kControlBevelButtonMenuValueTag, sizeof inValue, &inValue);
}

// A null buffer makes GetControlData stop after giving the size, so the buffer size of 0 causes no
// mismatch error.
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ControlDataTag inTagName, Size* outMaxSize)
{
    if (!outMaxSize)
        return paramErr;
    return GetControlData(inControl, inPart, inTagName, 0, nullptr, outMaxSize);
}

MenuRef GetControlPopupMenuHandle(ControlRef control)
{
    return control && IsPopup(control) ? control->menu : nullptr;
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu)
{
    if (control && IsPopup(control))
        SetPopupMenu(control, popupMenu, false);
}

// ---- Clicks -------------------------------------------------------------------------------------------

ControlPartCode TestControl(ControlRef theControl, Point testPoint)
{
    // A root has no parent and is refused here, as are controls that are hidden or inactive at any
    // level. The definition is therefore asked only about controls that can take a click.
    if (!theControl || !theControl->parent || !Shown(theControl) || !Active(theControl)
        || theControl->hilite >= kControlDisabledPart)
        return kControlNoPart;
    return theControl->definition->TestPart(theControl, testPoint);
}

// The window's visibility is checked once here; theControl, when given, is set to null if nothing
// was hit.
ControlPartCode FindControl(Point testPoint, WindowRef theWindow, ControlRef* theControl)
{
    ControlPartCode part = kControlNoPart;
    ControlRef root = RootOf(theWindow);
    ControlRef hit = root && IsWindowVisible(theWindow) ? FindIn(root, testPoint, &part) : nullptr;
    if (theControl)
        *theControl = hit;
    return hit ? part : ControlPartCode(kControlNoPart);
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart)
{
    ControlRef control = nullptr;
    ControlPartCode part = FindControl(inWhere, inWindow, &control);
    if (outPart)
        *outPart = part;
    return control;
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc)
{
    ControlPartCode part = TestControl(theControl, startPoint);
    if (part == kControlNoPart)
        return kControlNoPart;
    // An action procedure of -1 stands for the one set with SetControlAction. Null is different
    // and means no action at all.
    if (actionProc == reinterpret_cast<ControlActionUPP>(-1))
        actionProc = theControl->action;
    GrafPtr saved;
    GetPort(&saved);
    // GetMouse answers in the current port's local coordinates, so the window's port must be
    // current for the whole track for its points to match the control's bounds.
    SetPortWindowPort(theControl->owner);
    ControlPartCode result = kControlNoPart;
    // A definition that answers true has handled the entire click and set result. Otherwise the
    // part hit at the start decides between dragging the indicator and holding a part, for the
    // rest of the click.
    if (!theControl->definition->Track(theControl, startPoint, &result)) {
        result = part == kControlIndicatorPart ? TrackIndicator(theControl, startPoint, actionProc)
                                               : TrackPart(theControl, part, actionProc);
    }
    SetPort(saved);
    return result;
}

// The modifiers are not used, so the click is tracked just as by TrackControl.
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers, ControlActionUPP inAction)
{
    return TrackControl(inControl, inWhere, inAction);
}
