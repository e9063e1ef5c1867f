#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/FontStrike.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelCopier.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr UInt8 kEllipsis = 0xC9;
// Text is drawn in runs of about this many pixels, and only the runs that reach into the port's pixels.
constexpr int kRunWidth = 1024;
// Room around a run for the letters' overhang (italic, outline, shadow) in unscaled pixels, besides
// half the ascent.
constexpr int kRunMargin = 16;

toolbox::FontStrike StrikeOf(GrafPtr port)
{
    return toolbox::FontStrike(port->txFont, port->txSize, port->txFace);
}

QDTextUPP TextProcOf(GrafPtr port)
{
    return port->grafProcs && port->grafProcs->textProc ? port->grafProcs->textProc : StdText;
}

QDTxMeasUPP MeasureProcOf(GrafPtr port)
{
    return port->grafProcs && port->grafProcs->txMeasProc ? port->grafProcs->txMeasProc : StdTxMeas;
}

int Scaled(int value, short numer, short denom)
{
    return denom > 0 && numer > 0 ? int(long(value) * numer / denom) : value;
}

short Clamped(long value)
{
    return short(std::clamp(value, -32768L, 32767L));
}

// The width of the text through the current port's measuring bottleneck, scaled as the bottleneck asks.
short MeasuredWidth(const UInt8* text, short count)
{
    GrafPtr port = toolbox::CurrentPort();
    Point numer = { 1, 1 };
    Point denom = { 1, 1 };
    FontInfo info;
    short width = MeasureProcOf(port)(count, text, &numer, &denom, &info);
    return Clamped(Scaled(width, numer.h, denom.h));
}

// The columns that srcCopy fills: the advance, or further where the letters reach beyond it.
short InkRight(const toolbox::TextImage& image, int advance)
{
    int right = advance;
    for (int v = image.bounds.top; v < image.bounds.bottom; ++v) {
        for (int h = std::max(advance, int(image.bounds.left)); h < image.bounds.right; ++h) {
            if (image.Pixel(h, v))
                right = std::max(right, h + 1);
        }
    }
    return short(right);
}

// Smooth text lays the fore colour (srcBic: the back colour) over the destination by the letters'
// coverage, for the paint modes on 16- and 32-bit ports at the text's own size; the inverting,
// arithmetic and hilite modes, shallower ports and scaled text get plain letters.
bool DrawsSmooth(GrafPtr port, Point numer, Point denom)
{
    int mode = port->txMode & ~ditherCopy;
    bool paints = mode == srcOr || mode == srcCopy || mode == srcBic || mode == transparent;
    bool unscaled = Scaled(1000, numer.h, denom.h) == 1000 && Scaled(1000, numer.v, denom.v) == 1000;
    return paints && unscaled && toolbox::PixelAccess(GetPortBitMapForCopyBits(port)).Depth() >= 16;
}

// The letters as a one-bit image: the pixels they cover at least half of.
std::vector<UInt8> LetterBits(const toolbox::TextImage& image, SInt16 rowBytes)
{
    std::vector<UInt8> bits(size_t(rowBytes) * size_t(image.Height()), 0);
    for (int v = image.bounds.top; v < image.bounds.bottom; ++v) {
        UInt8* row = &bits[size_t(v - image.bounds.top) * size_t(rowBytes)];
        for (int h = image.bounds.left; h < image.bounds.right; ++h) {
            int x = h - image.bounds.left;
            if (image.Coverage(h, v) >= 128)
                row[x / 8] |= UInt8(0x80 >> (x % 8));
        }
    }
    return bits;
}

// Copies the text image onto the port at pen, through the text mode, within the clip. Smooth srcCopy
// fills the letters' cell with the back colour (a copy of no letters) before laying them on.
void DrawImage(
    GrafPtr port, const toolbox::TextImage& image, int advance, Point pen, Point numer, Point denom, bool smooth)
{
    SInt16 rowBytes = SInt16((image.Width() + 15) / 16 * 2);
    std::vector<UInt8> bits
        = smooth ? std::vector<UInt8>(size_t(rowBytes) * size_t(image.Height()), 0) : LetterBits(image, rowBytes);
    BitMap map = { reinterpret_cast<Ptr>(bits.data()), rowBytes, image.bounds };
    toolbox::CopyRequest request;
    request.src = &map;
    request.dst = GetPortBitMapForCopyBits(port);
    request.srcRect = image.bounds;
    request.srcRect.right = InkRight(image, advance);
    request.dstRect = { Clamped(pen.v + Scaled(image.bounds.top, numer.v, denom.v)),
        Clamped(pen.h + Scaled(image.bounds.left, numer.h, denom.h)),
        Clamped(pen.v + Scaled(image.bounds.bottom, numer.v, denom.v)),
        Clamped(pen.h + Scaled(request.srcRect.right, numer.h, denom.h)) };
    request.mode = port->txMode;
    request.colorPort = port;
    request.clipPort = port;
    int mode = port->txMode & ~ditherCopy;
    if (!smooth || mode == srcCopy)
        toolbox::SetQDError(toolbox::PixelCopier::Copy(request));
    if (smooth) {
        Rect letters = image.bounds;
        OffsetRect(&letters, pen.h, pen.v);
        const RGBColor& color = mode == srcBic ? port->rgbBkColor : port->rgbFgColor;
        toolbox::SetQDError(toolbox::PixelCopier::Blend(request.dst, letters, image.pixels.data(), color, port));
    }
}

// Draws the text from the pen in runs of at most kRunWidth pixels (a longer character makes a run of
// its own), skipping the runs that lie wholly left or right of the port's pixels.
void DrawRuns(GrafPtr port, const toolbox::FontStrike& strike, const UInt8* text, short count, Point numer, Point denom)
{
    Rect visible;
    GetPortBounds(port, &visible);
    bool smooth = DrawsSmooth(port, numer, denom);
    int margin = kRunMargin + strike.Info().ascent / 2;
    long penH = port->pnLoc.h;
    for (short start = 0, end = 0; start < count; start = end) {
        int width = 0;
        while (end < count && (end == start || width + strike.CharWidth(text[end]) <= kRunWidth))
            width += strike.CharWidth(text[end++]);
        long left = penH - Scaled(margin, numer.h, denom.h);
        long right = penH + Scaled(width + margin, numer.h, denom.h);
        if (right > visible.left && left < visible.right && penH >= -32768 && penH <= 32767) {
            Point pen = { port->pnLoc.v, SInt16(penH) };
            DrawImage(port, strike.Render(text + start, end - start, smooth), width, pen, numer, denom, smooth);
        }
        penH += Scaled(width, numer.h, denom.h);
    }
}

void DrawBytes(const UInt8* text, short count)
{
    GrafPtr port = toolbox::CurrentPort();
    TextProcOf(port)(count, text, Point { 1, 1 }, Point { 1, 1 });
}

} // namespace

void StdText(short byteCount, const void* textAddr, Point numer, Point denom)
{
    GrafPtr port = toolbox::CurrentPort();
    if (byteCount <= 0 || !textAddr)
        return;
    if (toolbox::PictureRecorder* recorder = toolbox::RecordingPicture(port))
        toolbox::RecordText(recorder, port->pnLoc, byteCount, textAddr, numer, denom);
    auto text = static_cast<const UInt8*>(textAddr);
    toolbox::FontStrike strike = StrikeOf(port);
    int advance = strike.TextWidth(text, byteCount);
    if (port->pnVis >= 0)
        DrawRuns(port, strike, text, byteCount, numer, denom);
    port->pnLoc.h = Clamped(port->pnLoc.h + Scaled(advance, numer.h, denom.h));
}

short StdTxMeas(short byteCount, const void* textAddr, Point*, Point*, FontInfo* info)
{
    toolbox::FontStrike strike = StrikeOf(toolbox::CurrentPort());
    if (info)
        *info = strike.Info();
    if (byteCount <= 0 || !textAddr)
        return 0;
    return Clamped(strike.TextWidth(static_cast<const UInt8*>(textAddr), byteCount));
}

void TextFont(short font)
{
    toolbox::CurrentPort()->txFont = font;
}

void TextFace(StyleParameter face)
{
    toolbox::CurrentPort()->txFace = Style(face);
}

void TextMode(short mode)
{
    toolbox::CurrentPort()->txMode = mode;
}

void TextSize(short size)
{
    toolbox::CurrentPort()->txSize = size;
}

void DrawChar(CharParameter ch)
{
    UInt8 character = UInt8(ch);
    DrawBytes(&character, 1);
}

void DrawString(ConstStr255Param s)
{
    if (s)
        DrawBytes(s + 1, s[0]);
}

void DrawText(const void* textBuf, short firstByte, short byteCount)
{
    if (textBuf && firstByte >= 0 && byteCount > 0)
        DrawBytes(static_cast<const UInt8*>(textBuf) + firstByte, byteCount);
}

short CharWidth(CharParameter ch)
{
    UInt8 character = UInt8(ch);
    return MeasuredWidth(&character, 1);
}

short StringWidth(ConstStr255Param s)
{
    return s ? MeasuredWidth(s + 1, s[0]) : 0;
}

short TextWidth(const void* textBuf, short firstByte, short byteCount)
{
    if (!textBuf || firstByte < 0 || byteCount <= 0)
        return 0;
    return MeasuredWidth(static_cast<const UInt8*>(textBuf) + firstByte, byteCount);
}

void GetFontInfo(FontInfo* info)
{
    if (info)
        *info = StrikeOf(toolbox::CurrentPort()).Info();
}

void MeasureText(short count, const void* textAddr, void* charLocs)
{
    if (!charLocs || count < 0 || (count > 0 && !textAddr))
        return;
    auto text = static_cast<const UInt8*>(textAddr);
    auto locations = static_cast<short*>(charLocs);
    toolbox::FontStrike strike = StrikeOf(toolbox::CurrentPort());
    long position = 0;
    locations[0] = 0;
    for (short i = 0; i < count; ++i) {
        position += strike.CharWidth(text[i]);
        locations[i + 1] = Clamped(position);
    }
}

short TruncText(short width, Ptr textPtr, short* length, TruncCode truncWhere)
{
    if (!textPtr || !length || *length < 0)
        return truncErr;
    auto text = reinterpret_cast<UInt8*>(textPtr);
    int count = *length;
    std::vector<long> prefix(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + CharWidth(text[i]);
    if (prefix[size_t(count)] <= width)
        return notTruncated;
    long ellipsis = CharWidth(kEllipsis);
    bool middle = truncWhere & smTruncMiddle;
    for (int kept = count - 1; kept >= 0; --kept) {
        int head = middle ? (kept + 1) / 2 : kept;
        int tail = kept - head;
        long total = prefix[size_t(head)] + ellipsis + prefix[size_t(count)] - prefix[size_t(count - tail)];
        if (total > width)
            continue;
        text[head] = kEllipsis;
        std::memmove(text + head + 1, text + count - tail, size_t(tail));
        *length = short(kept + 1);
        return truncated;
    }
    *length = 0;
    return truncated;
}

short TruncString(short width, Str255 theString, TruncCode truncWhere)
{
    if (!theString)
        return truncErr;
    short length = theString[0];
    short result = TruncText(width, reinterpret_cast<Ptr>(theString + 1), &length, truncWhere);
    theString[0] = UInt8(length);
    return result;
}
