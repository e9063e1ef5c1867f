/*
 * Displays a time held in microseconds as four parts and remembers which part is picked.
 * GetTString builds the text, GetPartRect measures a part's box in it, and hit testing, drawing
 * and the double-click command all work from that box. The mouse only picks a part; the value
 * changes through SetTimeValue, IncDecCurEdit or GetFrom. Of these only IncDecCurEdit applies the
 * limits and the grid, so the other two can store a value outside them.
 */
#include "controls/CTimeEdit.h"

#include "controls/WidgetText.h"
#include "foundation/CStream.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"
#include "views/CWindow.h"
#include "views/RedrawPane.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr long long kHour = 3600000000LL;
constexpr long long kMinute = 60000000LL;
constexpr long long kSecond = 1000000LL;
// One microsecond short of 1000 hours, the last value that fits three hour digits.
constexpr long long kLargest = 999 * kHour + 59 * kMinute + 59 * kSecond + 999999;
constexpr short kPartRightMargin = 2;

// First and last character positions of each part in the text "hhh:mm:ss.mmm".
constexpr short kPartStart[] = { 0, 4, 7, 10 };
// Each end is the boundary after the part's last digit, so the minutes run from 4 to 6 and cover
// two digits.
constexpr short kPartEnd[] = { 3, 6, 9, 13 };

} // namespace

TCL_DEFINE_CLASS_INFO(CTimeEdit)

CTimeEdit::CTimeEdit()
    : timeValue(0)
    , minTime(0)
    , maxTime(kLargest)
    , resolution(1000)
    , editPart(kMillisecondsPart)
    , doubleClickCmd(0)
{
}

CTimeEdit::CTimeEdit(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl)
    : CTimeEdit()
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    SetWantsClicks(true);
}

void CTimeEdit::SetTimeValue(long long* microseconds)
{
    timeValue = *microseconds;
}

void CTimeEdit::GetTimeValue(long long* microseconds)
{
    *microseconds = timeValue;
}

void CTimeEdit::SetDoubleClickCmd(long command)
{
    doubleClickCmd = command;
}

long CTimeEdit::GetEditPart()
{
    return editPart;
}

void CTimeEdit::SelectEditPart(long part)
{
    Prepare(true);
    editPart = part;
    RedrawPane(this);
}

void CTimeEdit::GetTString(CBetterString& text)
{
    // Unsigned as the text shows it: a negative value set by the program shows as a large one.
    auto rest = static_cast<unsigned long long>(timeValue);
    unsigned long long hours = rest / kHour;
    rest %= kHour;
    unsigned long long minutes = rest / kMinute;
    rest %= kMinute;
    unsigned long long seconds = rest / kSecond;
    rest %= kSecond;
    char buffer[64];
    // 5405250000 gives 1 hour, 30 minutes, 5 seconds and a rest of 250000, shown as 001:30:05.250;
    // what is left below a millisecond is cut off.
    std::snprintf(buffer, sizeof buffer, "%03llu:%02llu:%02llu.%03llu", hours, minutes, seconds, rest / 1000);
    text = buffer;
}

void CTimeEdit::IncDecCurEdit(Boolean up)
{
    if (editPart < kHoursPart || editPart > kMillisecondsPart)
        return;
    const long long steps[] = { kHour, kMinute, kSecond, resolution };
    long long step = steps[editPart];
    long long next = up ? timeValue + step : timeValue - step;
    // Cuts towards zero onto the grid, so resolution must not be 0. With a grid of 1000, 1234567
    // raised by 1000 is 1235567 and becomes 1235000. The limits are applied afterwards, so a limit
    // that is off the grid can still be reached exactly.
    next -= next % resolution;
    next = std::min(next, maxTime);
    next = std::max(next, minTime);
    timeValue = next;
    RedrawPane(this);
}

void CTimeEdit::GetPartRect(long part, Rect* rect)
{
    *rect = Rect { 0, 0, 0, 0 };
    if (part < kHoursPart || part > kMillisecondsPart)
        return;
    CDrawingEnvironment saved;
    Prepare(true);
    // Draw writes the text in the system font, and the widths measured here match it only in the
    // same font.
    TextFont(0);
    TextSize(0);
    CBetterString text;
    GetTString(text);
    // MeasureText fills one entry more than there are characters: the offset before each one and
    // the offset after the last.
    std::vector<short> positions(size_t(text.length() + 1));
    MeasureText(short(text.length()), static_cast<const char*>(text), positions.data());
    FontInfo info;
    GetFontInfo(&info);
    size_t last = std::min<size_t>(size_t(kPartEnd[part]), positions.size() - 1);
    size_t first = std::min<size_t>(size_t(kPartStart[part]), last);
    *rect = Rect { 0, positions[first], short(info.ascent + info.descent + info.leading),
        short(positions[last] + kPartRightMargin) };
}

long CTimeEdit::GetHitPart(Point point)
{
    for (long part = kHoursPart; part <= kMillisecondsPart; ++part) {
        Rect r;
        GetPartRect(part, &r);
        if (PtInRect(point, &r))
            return part;
    }
    return kNoPart;
}

void CTimeEdit::DoClick(Point hitPt, short, long)
{
    long part = GetHitPart(hitPt);
    if (part != kNoPart)
        SelectEditPart(part);
    if (gClicks != 2 || doubleClickCmd == 0)
        return;
    Rect saved = gDialogZoomRect;
    // Puts the old rectangle back on every way out, also when the command throws.
    ScopeGuard restore([&saved] { gDialogZoomRect = saved; });
    Rect r;
    GetPartRect(editPart, &r);
    // LocalToGlobal works on the current port, so the pane's port has to be set before the corners
    // are converted.
    Prepare(true);
    Point topLeft { r.top, r.left }, bottomRight { r.bottom, r.right };
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    gDialogZoomRect = Rect { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
    DoCommand(doubleClickCmd);
}

Boolean CTimeEdit::HitSamePart(Point pointA, Point pointB)
{
    // The click counter hands over the earlier press as the event recorded it, in global coordinates.
    if (CWindow* window = GetWindow()) {
        Rect content;
        window->GetBounds(&content);
        // With the content's left edge at 100, a press at global 120 becomes 20 in the window.
        pointA.h = short(pointA.h - content.left);
        pointA.v = short(pointA.v - content.top);
    }
    LongPt a, b;
    WindToFrame(pointA, &a);
    WindToFrame(pointB, &b);
    Point qdA, qdB;
    FrameToQD(&a, &qdA);
    FrameToQD(&b, &qdB);
    // Two points outside all the parts also count as the same, since both give kNoPart.
    return GetHitPart(qdA) == GetHitPart(qdB);
}

void CTimeEdit::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    CBetterString text;
    GetTString(text);
    Rect box;
    FrameToQDR(&frame, &box);
    DrawWidgetText(text, box, teFlushDefault, GetThemeDrawState(), kThemeSystemFont);
    Rect part;
    GetPartRect(editPart, &part);
    Prepare(true);
    if (IsActive()) {
        TCLSetHiliteMode();
        InvertRect(&part);
    }
    FrameRect(&part);
}

// ---- Streams -------------------------------------------------------------------------------------------------

void CTimeEdit::PutTo(CStream& stream)
{
    CPane::PutTo(stream);
    auto bits = static_cast<unsigned long long>(timeValue);
    // GetFrom reads these in the same order. The limits and the resolution are not written, so an
    // object read back needs them set again if they differ from its own.
    stream << UInt32(bits >> 32) << UInt32(bits) << SInt32(editPart) << SInt32(doubleClickCmd);
}

void CTimeEdit::GetFrom(CStream& stream)
{
    CPane::GetFrom(stream);
    UInt32 high, low;
    SInt32 part, command;
    stream >> high >> low >> part >> command;
    // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
    timeValue = static_cast<long long>((static_cast<unsigned long long>(high) << 32) | low);
    editPart = part;
    doubleClickCmd = command;
}
