#include "foundation/AlertFunctions.h"

#include "foundation/ApplicationServices.h"
#include "foundation/CError.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/base/BigEndianReader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Processes.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr short kEventLoopPhase = 1;

// The length-prefixed string at the start of h, cut to what h holds; empty for a null or empty handle.
void CopyPString(Handle h, Str255 text)
{
    text[0] = 0;
    if (!h || !*h || GetHandleSize(h) < 1)
        return;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*h);
    size_t length = std::min<size_t>(bytes[0], size_t(GetHandleSize(h)) - 1);
    text[0] = UInt8(length);
    std::memcpy(text + 1, bytes + 1, length);
}

// The bounds of an 'ALRT' or 'DLOG' template (its first field); false when it is missing or cut short.
bool TemplateBounds(ResType type, short id, Rect* bounds)
{
    Handle h = GetResource(type, id);
    if (!h || !*h || GetHandleSize(h) < 8)
        return false;
    *bounds = toolbox::BigEndianReader(*h, 8).ReadRect();
    return true;
}

Point Placement(const Rect& bounds)
{
    const Rect& screen = (**GetMainDevice()).gdRect;
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    int top = (screen.bottom - height) / 3;
    int lowest = GetMBarHeight() + 1;
    Point where;
    where.h = short((screen.right - width) / 2);
    where.v = short(std::max(top, lowest));
    return where;
}

} // namespace

void GetErrorMsgText(short err, long msgRef, Str255 text)
{
    text[0] = 0;
    if (GetOwnText(SInt32(msgRef), text))
        return;
    MessageLocation message = DecodeMessageReference(SInt32(msgRef));
    if (message.index > 0)
        GetIndString(text, message.listId, message.index);
    if (text[0] != 0)
        return;
    if (Handle h = GetResource('Estr', err)) {
        CopyPString(h, text);
        ReleaseResource(h);
    }
}

short ErrorAlert(short err, long msgRef)
{
    Str255 text;
    GetErrorMsgText(err, msgRef, text);
    if (text[0] == 0)
        CopyPString(reinterpret_cast<Handle>(GetString(kErrorFallbackStringID)), text);
    Str255 number;
    NumToString(err, number);
    ParamText(text, number, nullptr, nullptr);
    short alertID = gApplicationServices && gApplicationServices->GetPhase() == kEventLoopPhase ? kErrorAlertID : kStartupErrorAlertID;
    if (!GetResource('ALRT', alertID) || !GetResource('DITL', alertID)) {
        if (gError)
            CError::MissingResources();
        ExitToShell();
    }
    PositionDialog('ALRT', alertID);
    InitCursor();
    return StopAlert(alertID, nullptr);
}

short ShowAlert(short alertID, short strListID, short index)
{
    Str255 text;
    GetIndString(text, strListID, index);
    ParamText(text, nullptr, nullptr, nullptr);
    PositionDialog('ALRT', alertID);
    InitCursor();
    return Alert(alertID, nullptr);
}

Boolean FalseAlert(short alertID, short strListID, short index)
{
    ShowAlert(alertID, strListID, index);
    return false;
}

Boolean TrueAlert(short alertID, short strListID, short index)
{
    ShowAlert(alertID, strListID, index);
    return true;
}

// The template keeps its own position: the placement is worked out and dropped.
void PositionDialog(ResType type, short id)
{
    Rect bounds;
    if (!TemplateBounds(type, id, &bounds))
        FailIfNoResource(nullptr);
    Placement(bounds);
}

void FindDlogPosition(ResType type, short id, Point* where)
{
    Rect bounds;
    Boolean canFail = SetAllocation(true);
    bool found = TemplateBounds(type, id, &bounds);
    SetAllocation(canFail);
    if (!found)
        Failure(memFullErr, 0);
    *where = Placement(bounds);
}
