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

enum : int { kRecordID = 0, kRecordTop = 4, kRecordLeft = 6, kRecordWidth = 8, kRecordHeight = 10, kRecordVisible = 12 };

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
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    window->Prepare(true);
    Point topLeft { 0, 0 };
    LocalToGlobal(&topLeft);
    Rect bounds;
    GetPortBounds(window->GetMacPort(), &bounds);
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes + kRecordID, UInt32(SInt32(id)));
    toolbox::StoreBE16(bytes + kRecordTop, UInt16(topLeft.v));
    toolbox::StoreBE16(bytes + kRecordLeft, UInt16(topLeft.h));
    toolbox::StoreBE16(bytes + kRecordWidth, UInt16(bounds.right - bounds.left));
    toolbox::StoreBE16(bytes + kRecordHeight, UInt16(bounds.bottom - bounds.top));
    bytes[kRecordVisible] = window->IsVisible() ? 1 : 0;
    SaveData(record, id);
}

void CGenericWindowSaver::RestoreWindow(CWindow* window, short id)
{
    RestoreParts(window, id, kRestorePosition | kRestoreSize | kRestoreVisibility);
}

void CGenericWindowSaver::RestoreParts(CWindow* window, short id, long options)
{
    if (!window)
        return;
    Handle record = RestoreData(id);
    if (!record)
        return;
    OwnedRecord owned(record);
    short variant = GetWVariant(window->GetMacWindow());
    long size = GetHandleSize(record);
    if (size < kPositionAndSizeSize)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*record);
    if (options & kRestorePosition) {
        Point position { toolbox::LoadSignedBE16(bytes + kRecordTop), toolbox::LoadSignedBE16(bytes + kRecordLeft) };
        PinPointToScreens(&position);
        window->Move(position.h, position.v);
    }
    if ((options & kRestoreSize) && RestoresSize(variant))
        window->ChangeSize(toolbox::LoadSignedBE16(bytes + kRecordWidth), toolbox::LoadSignedBE16(bytes + kRecordHeight));
    if ((options & kRestoreVisibility) && size == kRecordSize)
        window->ShowOrHide(bytes[kRecordVisible] != 0);
}

OSErr CGenericWindowSaver::SaveData(Handle record, short id)
{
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
    DetachResource(record);
    return record;
}

Boolean CGenericWindowSaver::PinPointToScreens(Point* point)
{
    if (PtInMonitorSpace(*point))
        return false;
    *point = Point { short(GetMBarHeight() + kPinnedBelowMenuBar), kPinnedLeft };
    return true;
}

Boolean CGenericWindowSaver::PtInMonitorSpace(Point point)
{
    toolbox::OwnedRegion screens;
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
