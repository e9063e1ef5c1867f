/*
 * Stores a window's placement as a resource and applies it again later. Saving gathers the global
 * top-left, port size and visibility, packs them big-endian in SaveRecord and hands the handle to
 * SaveData. Restoring goes through ReadRecord, which detaches the resource, checks its length and
 * moves an off-screen position, and RestoreParts then applies what the options ask for. The
 * CWindow and WindowRef overloads differ in how they query and change the window but share the
 * record code.
 */
#include "views/CGenericWindowSaver.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "views/CWindow.h"

namespace {

constexpr ResType kRecordType = 'wPoz';
constexpr short kScreenInset = 4;
constexpr short kPinnedLeft = 4;
constexpr short kPinnedBelowMenuBar = 22;

// Byte offsets into the record. They define the stored format, so moving one makes records already
// saved read wrongly.
enum : int {
    kRecordID = 0,
    kRecordTop = 4,
    kRecordLeft = 6,
    kRecordWidth = 8,
    kRecordHeight = 10,
    kRecordVisible = 12
};

// The resizable document variants keep their stored size.
bool RestoresSize(short variant)
{
    return variant == 0 || variant == 8;
}

// Disposes of a record when the scope ends.
class OwnedRecord {
public:
    explicit OwnedRecord(Handle record)
        : handle(record)
    {
    }
    ~OwnedRecord() { DisposeHandle(handle); }
    OwnedRecord(const OwnedRecord&) = delete;
    OwnedRecord& operator=(const OwnedRecord&) = delete;

private:
    Handle handle;
};

} // namespace

void CGenericWindowSaver::SaveWindow(CWindow* window, short id)
{
    // LocalToGlobal converts from the current port, so the window has to be prepared before its
    // origin is converted.
    window->Prepare(true);
    Point topLeft { 0, 0 };
    LocalToGlobal(&topLeft);
    Rect bounds;
    GetPortBounds(window->GetMacPort(), &bounds);
    SaveRecord(id, topLeft, bounds, window->IsVisible());
}

void CGenericWindowSaver::SaveWindow(WindowRef window, short id)
{
    if (!window)
        return;
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    SaveRecord(id, Point { content.top, content.left }, bounds, IsWindowVisible(window));
}

void CGenericWindowSaver::SaveRecord(short id, Point topLeft, const Rect& portBounds, bool visible)
{
    // When memory runs out nothing is saved, and an earlier record under this id stays as it was.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    // The id is sign-extended to 32 bits, so -1 is stored as FFFFFFFF.
    toolbox::StoreBE32(bytes + kRecordID, UInt32(SInt32(id)));
    toolbox::StoreBE16(bytes + kRecordTop, UInt16(topLeft.v));
    toolbox::StoreBE16(bytes + kRecordLeft, UInt16(topLeft.h));
    toolbox::StoreBE16(bytes + kRecordWidth, UInt16(portBounds.right - portBounds.left));
    toolbox::StoreBE16(bytes + kRecordHeight, UInt16(portBounds.bottom - portBounds.top));
    bytes[kRecordVisible] = visible ? 1 : 0;
    // SaveData takes the handle over whether it succeeds or fails, so it is not disposed of here.
    SaveData(record, id);
}

void CGenericWindowSaver::RestoreWindow(CWindow* window, short id)
{
    RestoreParts(window, id, kRestorePosition | kRestoreSize | kRestoreVisibility);
}

void CGenericWindowSaver::RestoreWindow(WindowRef window, short id)
{
    RestoreParts(window, id, kRestorePosition | kRestoreSize | kRestoreVisibility);
}

bool CGenericWindowSaver::ReadRecord(short id, Placement& placement)
{
    Handle record = RestoreData(id);
    if (!record)
        return false;
    // RestoreData passed ownership to this method; the guard frees the record on the early return
    // as well.
    OwnedRecord owned(record);
    long size = GetHandleSize(record);
    // The length is checked before any field is read: the height ends at byte 12, so 12 bytes are
    // the least that will do.
    if (size < kPositionAndSizeSize)
        return false;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*record);
    placement.topLeft
        = Point { toolbox::LoadSignedBE16(bytes + kRecordTop), toolbox::LoadSignedBE16(bytes + kRecordLeft) };
    // Screens may have changed since the save, so the position is checked on reading, before a
    // window is moved to it.
    PinPointToScreens(&placement.topLeft);
    placement.width = toolbox::LoadSignedBE16(bytes + kRecordWidth);
    placement.height = toolbox::LoadSignedBE16(bytes + kRecordHeight);
    // The length must match exactly: a record of 12 or 13 bytes restores position and size but
    // leaves the visibility alone.
    placement.hasVisibility = size == kRecordSize;
    placement.visible = placement.hasVisibility && bytes[kRecordVisible] != 0;
    return true;
}

void CGenericWindowSaver::RestoreParts(CWindow* window, short id, long options)
{
    Placement placement;
    if (!window || !ReadRecord(id, placement))
        return;
    if (options & kRestorePosition) {
        window->Move(placement.topLeft.h, placement.topLeft.v);
        // Back where the user left it: it is not placed again when it shows.
        window->PlaceWhenShown(false);
    }
    if ((options & kRestoreSize) && RestoresSize(GetWVariant(window->GetMacWindow())))
        window->ChangeSize(placement.width, placement.height);
    // Visibility comes last, so a hidden window appears with its position and size already
    // restored.
    if ((options & kRestoreVisibility) && placement.hasVisibility)
        window->ShowOrHide(placement.visible);
}

void CGenericWindowSaver::RestoreParts(WindowRef window, short id, long options)
{
    Placement placement;
    if (!window || !ReadRecord(id, placement))
        return;
    if (options & kRestorePosition)
        MoveWindow(window, placement.topLeft.h, placement.topLeft.v, false);
    if ((options & kRestoreSize) && RestoresSize(GetWVariant(window)))
        SizeWindow(window, placement.width, placement.height, true);
    if ((options & kRestoreVisibility) && placement.hasVisibility)
        ShowHide(window, placement.visible);
}

// The handle belongs to this method from the call on: it is disposed of when adding fails and
// released as a resource otherwise, so a caller must not use it afterwards.
OSErr CGenericWindowSaver::SaveData(Handle record, short id)
{
    // The earlier record goes first, since adding a resource does not replace one with the same
    // type and id.
    if (Handle old = GetResource(kRecordType, id)) {
        RemoveResource(old);
        DisposeHandle(old);
    }
    AddResource(record, kRecordType, id, reinterpret_cast<ConstStr255Param>(""));
    OSErr error = ResError();
    if (error != noErr) {
        DisposeHandle(record);
        return error;
    }
    ReleaseResource(record);
    return noErr;
}

Handle CGenericWindowSaver::RestoreData(short id)
{
    Handle record = GetResource(kRecordType, id);
    if (ResError() != noErr || !record)
        return nullptr;
    // Detaching makes the record an ordinary handle, which the caller can dispose of without the
    // Resource Manager still referring to it.
    DetachResource(record);
    return record;
}

Boolean CGenericWindowSaver::PinPointToScreens(Point* point)
{
    // The point is left untouched when it is visible. Otherwise, with a menu bar 20 pixels high,
    // it becomes v 42, h 4.
    if (PtInMonitorSpace(*point))
        return false;
    *point = Point { short(GetMBarHeight() + kPinnedBelowMenuBar), kPinnedLeft };
    return true;
}

Boolean CGenericWindowSaver::PtInMonitorSpace(Point point)
{
    toolbox::OwnedRegion screens;
    // GetGrayRgn returns the system's own region, so the inset is made on a copy. On a screen
    // whose left edge is 0, a point at h 3 is rejected and one at h 4 accepted.
    CopyRgn(GetGrayRgn(), screens.get());
    InsetRgn(screens.get(), kScreenInset, kScreenInset);
    return PtInRgn(point, screens.get());
}

short CGenericWindowSaver::GetWindowTitlebarHeight(WindowRef window)
{
    Rect widths { 0, 0, 0, 0 };
    GetWindowStructureWidths(window, &widths);
    return widths.top;
}

CGenericWindowSaver* gWindowSaver = nullptr;
