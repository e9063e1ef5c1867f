/*
 * Lays out and draws the log's messages as a scrolling column below a header. CalcMessageHeights
 * measures each new message and stores its top and height in the message itself;
 * DrawPostedMessages later reads these places back and draws the blocks that meet the area. Both
 * take their text from ShownText and set the same font, size and face, because a block fits its
 * text only if both break the lines alike. Places are in pixels of the frame, while bounds and
 * scroll position count in steps of the two scales.
 */
#include "app/CSessionLogPanorama.h"

#include "app/CDoranthApp.h"
#include "app/CSessionLog.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/TextEdit.h"
#include "views/ApplicationFonts.h"
#include "views/NeoTextBox.h"

#include <algorithm>
#include <string>

namespace {

enum : short { kGeneva = 3, kMessageFontSize = 9 };
enum : short { kHeaderLines = 5, kHeaderLeft = 10, kRuleLeft = 5, kRuleLength = 380 };
enum : short { kIconLeft = 4, kIconSize = 16, kTextLeft = 24, kTextTop = 2, kLeastHeight = 17 };
enum : short { kFirstIcon = 230, kPlainIcon = 232 };
enum : short { kLogTexts = 139, kNoUserItem = 4 };
constexpr UInt16 kNoIconKind = 0x08;
constexpr SInt32 kLongestPixelHeight = 32767;

// The dotted rule under each message: every fourth pixel.
constexpr Pattern kDottedRule { { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11 } };

// Leaves the font and size set in the current port, so the port must be prepared before the call.
short FontLineHeight(short font, short size)
{
    TextFont(font);
    TextSize(size);
    FontInfo info;
    GetFontInfo(&info);
    return short(info.ascent + info.descent + info.leading);
}

} // namespace

CSessionLogPanorama::CSessionLogPanorama(CSessionLog* log, CView* enclosure, CBureaucrat* supervisor, short width,
    short height, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPanorama(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , itsLog(log)
    , lineHeight(0)
    , icons {}
{
    SetScales(kHScale, kVScale);
    Prepare(false);
    lineHeight = FontLineHeight(gAppFontID, gAppFontSize);
    // Icon n is resource 230 + n. One that cannot be loaded stays null, and both the drawing and
    // the destructor pass over it.
    for (size_t n = 0; n < icons.size(); ++n)
        icons[n] = GetCIcon(short(kFirstIcon + n));
}

CSessionLogPanorama::~CSessionLogPanorama()
{
    for (CIconHandle icon : icons) {
        if (icon)
            DisposeCIcon(icon);
    }
}

CSessionLogPanorama::Look CSessionLogPanorama::LookOf(UInt16 level)
{
    // The high byte alone decides: level 512 is 0x0200, kind 0x02, so blue with icon 231; level
    // 1024 is 0x0400, which matches no case and stays black with icon 232.
    UInt16 kind = level >> 8;
    Look look { blackColor, kPlainIcon };
    switch (kind) {
    case 0x01:
        look = { redColor, 230 };
        break;
    case 0x02:
        look = { blueColor, 231 };
        break;
    case 0x10:
        look.icon = 233;
        break;
    case 0x20:
        look.icon = 234;
        break;
    case 0x40:
        look = { greenColor, 235 };
        break;
    default:
        break;
    }
    // Tested after the switch so that it overrides whichever icon was chosen; the colour stays.
    if (kind & kNoIconKind)
        look.icon = 0;
    return look;
}

CBetterString CSessionLogPanorama::ShownText(CTimeStampMsg* message)
{
    CBetterString text;
    // The time lengthens the text and can add a line, so stored heights fit only while debug mode
    // is as it was when they were measured.
    if (CSessionLog::InDebugMode()) {
        message->GetTimeString(text, CTimeStampMsg::kTimeMilliseconds);
        text += " ";
    }
    // A line feed (alone or after a return) starts a new line, as a return does.
    std::string lines(message->GetText().View());
    for (size_t at = 0; (at = lines.find('\n', at)) != std::string::npos;) {
        if (at > 0 && lines[at - 1] == '\r')
            lines.erase(at, 1);
        else
            lines[at++] = '\r';
    }
    text += CBetterString(lines.c_str());
    return text;
}

// The box a message's text is drawn in: its lines fall at the line height CalcMessageHeights counted them with,
// the first baseline an ascent below the top.
Rect CSessionLogPanorama::MessageTextBox(const Rect& block) const
{
    // The metrics come from the current port, so the caller sets the message's font and face
    // first. With ascent 9, no leading, line height 12 and a block top of 100, the box begins at
    // 100 + 2 + 9 - 12 = 99, a pixel above its block.
    FontInfo info;
    GetFontInfo(&info);
    return Rect { SInt16(block.top + kTextTop + info.ascent - lineHeight - info.leading),
        SInt16(block.left + kTextLeft), block.bottom, block.right };
}

void CSessionLogPanorama::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == 'amss' && info) {
        CalcMessageHeights(*static_cast<long*>(info));
        return;
    }
    CPanorama::ProviderChanged(provider, reason, info);
}

// Messages before first keep their places, so appending one costs one measurement. A change that
// affects earlier messages, such as another width, needs a call with 1.
void CSessionLogPanorama::CalcMessageHeights(long first)
{
    first = std::max(first, 1L);
    Prepare(false);
    TextFont(kGeneva);
    TextSize(kMessageFontSize);
    TextMode(srcOr);
    // The first message starts below the header, at 60 for a line height of 12; a later one starts
    // where its predecessor ends. For first = 1 the lookup of message 0 gives null and the
    // header's end stands.
    SInt32 y = SInt32(kHeaderLines) * lineHeight;
    if (CTimeStampMsg* before = itsLog->GetMessage(first - 1))
        y = before->GetTop() + before->GetHeight();
    LongRect frame;
    GetFrame(&frame);
    const SInt32 width = frame.right - frame.left;
    // Kept at least one pixel wide and within the 16 bits of a Rect, however narrow or wide the
    // frame is.
    const Rect box { 0, kTextLeft, SInt16(kLongestPixelHeight),
        SInt16(std::clamp<SInt32>(width, kTextLeft + 1, 32767)) };
    for (long n = first; n <= itsLog->CountMessages(); ++n) {
        CTimeStampMsg* message = itsLog->GetMessage(n);
        TextFace(Style(message->GetLevel() & 0xFF));
        CBetterString text = ShownText(message);
        short endBaseline = 0;
        short usedHeight = 0;
        // Called here to count lines without drawing; DrawPostedMessages makes the same call with
        // drawing on.
        short lines = NeoNeoTextBox(
            text.View().data(), text.length(), &box, kNeoJustLeft, lineHeight, &endBaseline, &usedHeight, false, false);
        // With a line height of 12, one line gives 17 + 6 = 23 and three give 36 + 8 = 44. The
        // added pixels leave room for the dotted rule.
        SInt32 height = std::max<SInt32>(kLeastHeight, SInt32(lineHeight) * lines) + (lines < 2 ? 6 : 8);
        message->SetPlace(y, height);
        y += height;
    }
    TextFace(normal);
    LongRect newBounds { 0, 0, y / kVScale, width / kHScale };
    SetBounds(&newBounds);
    short hSpan = 0;
    short vSpan = 0;
    GetFrameSpan(&hSpan, &vSpan);
    // Counted in rows: 50 rows in a pane that spans 20 scroll to row 30, and a log shorter than
    // the pane stays at 0.
    LongPt bottom { std::max<SInt32>(0, newBounds.bottom - vSpan), 0 };
    ScrollTo(&bottom, true);
    Refresh();
}

void CSessionLogPanorama::BestDataSize(Rect* size)
{
    // The limit is applied before the cast, since a long log's height would not fit in 16 bits.
    SInt32 height = std::min<SInt32>((bounds.bottom - bounds.top + 1) * kVScale, kLongestPixelHeight);
    *size = Rect { 0, 0, SInt16(height), kBestWidth };
}

void CSessionLogPanorama::Draw(const Rect* area)
{
    TextFont(gAppFontID);
    TextSize(gAppFontSize);
    TextFace(normal);
    // Skipped once scrolled past: with a line height of 12 the header is 60 pixels high, so it is
    // drawn at row 3 (51) but not at row 4 (68).
    if (position.v * kVScale < SInt32(kHeaderLines) * lineHeight)
        DrawHeader();
    DrawPostedMessages(area);
}

void CSessionLogPanorama::DrawHeader()
{
    LongPt origin { 0, 0 };
    Point qd;
    FrameToQD(&origin, &qd);
    ForeColor(blackColor);
    CBetterString lines[]
        = { itsLog->GetHeaderLine(1), itsLog->GetHeaderLine(2), CBetterString(kLogTexts, kNoUserItem) };
    for (short n = 0; n < 3; ++n) {
        MoveTo(short(qd.h + kHeaderLeft), short(qd.v + lineHeight * (n + 1)));
        DrawText(lines[n].View().data(), 0, short(lines[n].length()));
    }
    // A double rule two pixels apart, at 46 and 48 for a line height of 12, below the third text
    // line's baseline at 36.
    for (short v : { short(4 * lineHeight - 2), short(4 * lineHeight) }) {
        MoveTo(short(qd.h + kRuleLeft), short(qd.v + v));
        Line(kRuleLength, 0);
    }
}

void CSessionLogPanorama::DrawPostedMessages(const Rect* area)
{
    Prepare(false);
    ForeColor(blackColor);
    BackColor(whiteColor);
    TextMode(srcOr);
    TextFont(kGeneva);
    TextSize(kMessageFontSize);
    LongRect visible;
    QDToFrameR(area, &visible);
    LongRect frame;
    GetFrame(&frame);
    for (long n = 1; n <= itsLog->CountMessages(); ++n) {
        CTimeStampMsg* message = itsLog->GetMessage(n);
        SInt32 top = SInt32(message->GetTop());
        SInt32 bottom = SInt32(top + message->GetHeight());
        // Compared in 32-bit frame coordinates, because places in a long log outgrow a Rect; a
        // block is converted once it is known to meet the area.
        if (bottom <= visible.top || top >= visible.bottom)
            continue;
        LongRect block { top, frame.left, bottom, frame.right };
        Rect qd;
        FrameToQDR(&block, &qd);
        // Set before MessageTextBox reads the font's metrics, and the same face the message was
        // measured in.
        TextFace(Style(message->GetLevel() & 0xFF));
        Look look = LookOf(message->GetLevel());
        // Zero must be ruled out before the subtraction below, which turns 233 into index 3.
        if (look.icon) {
            Rect iconBox { SInt16(qd.top + 1), SInt16(qd.left + kIconLeft), SInt16(qd.top + 1 + kIconSize),
                SInt16(qd.left + kIconLeft + kIconSize) };
            if (CIconHandle icon = icons[size_t(look.icon - kFirstIcon)])
                PlotCIcon(&iconBox, icon);
        }
        ForeColor(look.colour);
        // Broken into lines as CalcMessageHeights broke it, so that the text fills its block and no more.
        const Rect textBox = MessageTextBox(qd);
        const CBetterString text = ShownText(message);
        short endBaseline = 0;
        short usedHeight = 0;
        NeoNeoTextBox(text.View().data(), text.length(), &textBox, kNeoJustLeft, lineHeight, &endBaseline, &usedHeight,
            true, false);
        ForeColor(cyanColor);
        PenPat(&kDottedRule);
        MoveTo(qd.left, SInt16(qd.bottom - 3));
        LineTo(qd.right, SInt16(qd.bottom - 3));
        ForeColor(blackColor);
        PenNormal();
    }
    TextFace(normal);
}
