/*
 * Draws a short text by copying glyphs out of two offscreen strips, which are loaded once at
 * construction and released by the destructor. The constructor fills a table from character code
 * to the glyph's left edge in its strip; Draw walks the stored text from its last character to its
 * first and looks each one up there. SetValue only stores the text, so a redraw is left to the
 * caller, while InvertDisplay redraws by itself.
 */
#include "controls/CBetterDigitalDisplay.h"

#include "controls/CDigitGraphic.h"
#include "views/CPaneBuffer.h"
#include "views/RedrawPane.h"

#include <algorithm>

namespace {

constexpr short kDigitStripID = 137;
constexpr short kPunctuationStripID = 151;
constexpr UInt16 kNoGlyph = 0xFFFF;
constexpr short kGlyphHeight = 16;
constexpr short kDigitWidth = 10;
constexpr short kDigitStep = 12;
constexpr short kPunctuationWidth = 4;
constexpr short kPunctuationStep = 6;
constexpr short kRightInset = 2;

bool IsPunctuation(unsigned char c)
{
    return c == ':' || c == '.';
}

} // namespace

TCL_DEFINE_CLASS_INFO(CBetterDigitalDisplay)

CBetterDigitalDisplay::CBetterDigitalDisplay()
    : digitStrip(nullptr)
    , punctuationStrip(nullptr)
    , inverted(false)
{
    // Marks each character as having no glyph before the known ones are entered. The offsets of
    // ':' and '.' count in the punctuation strip, so the 0 of ':' does not clash with the 0 of the
    // digit '0'.
    std::fill(std::begin(glyphLeft), std::end(glyphLeft), kNoGlyph);
    for (int digit = 0; digit <= 9; ++digit)
        glyphLeft['0' + digit] = UInt16(digit * kDigitWidth);
    glyphLeft['E'] = 100;
    glyphLeft['-'] = 140;
    glyphLeft['+'] = 160;
    glyphLeft[':'] = 0;
    glyphLeft['.'] = 4;
    LoadStrips();
}

CBetterDigitalDisplay::CBetterDigitalDisplay(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CBetterDigitalDisplay()
{
    // The delegated constructor has finished by now, so if IPane throws, the destructor still runs
    // and releases the strips.
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
}

CBetterDigitalDisplay::~CBetterDigitalDisplay()
{
    if (digitStrip)
        DisposeGWorld(digitStrip);
    if (punctuationStrip)
        DisposeGWorld(punctuationStrip);
}

void CBetterDigitalDisplay::LoadStrips()
{
    digitStrip = CDigitGraphic::MakeStripImage(kDigitStripID);
    punctuationStrip = CDigitGraphic::MakeStripImage(kPunctuationStripID);
    // Copied from at every drawing: their pixels stay locked.
    for (GWorldPtr strip : { digitStrip, punctuationStrip }) {
        if (strip)
            LockPixels(GetGWorldPixMap(strip));
    }
}

void CBetterDigitalDisplay::SetValue(const CBetterString& newValue)
{
    value = newValue;
    // The table knows 'E' but not 'e': without this a lower-case exponent letter would leave an
    // empty digit place.
    value.Upper();
}

void CBetterDigitalDisplay::GetValue(CBetterString& out)
{
    out = value;
}

void CBetterDigitalDisplay::InvertDisplay()
{
    inverted = !inverted;
    RedrawPane(this);
}

void CBetterDigitalDisplay::SetupThemeState()
{
    CPane::SetupThemeState();
    Pattern white;
    GetQDGlobalsWhite(&white);
    // EraseRect paints with the background pattern, so a white one makes it fill with the plain
    // background colour. It is set after the inherited set-up so that it has the last word.
    BackPat(&white);
}

void CBetterDigitalDisplay::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    // Swapping the port's colours is enough to invert everything, as both EraseRect and CopyBits
    // in srcCopy mode take them from the port.
    if (inverted) {
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        RGBForeColor(&back);
        RGBBackColor(&fore);
    }
    EraseRect(area);
    Rect box;
    FrameToQDR(&frame, &box);
    short x = short(box.right - kRightInset);
    short top = short(box.top + (height - kGlyphHeight) / 2);
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    auto copy = [&](GWorldPtr strip, UInt16 left, short glyphWidth) {
        if (!strip)
            return;
        Rect source { 0, short(left), kGlyphHeight, short(left + glyphWidth) };
        Rect target { top, short(x - glyphWidth), short(top + kGlyphHeight), x };
        CopyBits(GetPortBitMapForCopyBits(strip), GetPortBitMapForCopyBits(port), &source, &target, srcCopy, nullptr);
    };
    // x is the right edge of the next glyph and moves left by the glyph's width plus 2 pixels.
    // With the box's right at 100, "2:5" puts '5' at 88 to 98, ':' at 82 to 86 and '2' at 70 to
    // 80.
    for (long i = value.length() - 1; i >= 0; --i) {
        auto c = static_cast<unsigned char>(value[int(i)]);
        if (IsPunctuation(c)) {
            copy(punctuationStrip, glyphLeft[c], kPunctuationWidth);
            x = short(x - kPunctuationStep);
        } else if (c == '|') {
            x = short(x - kPunctuationStep);
        } else {
            if (glyphLeft[c] != kNoGlyph)
                copy(digitStrip, glyphLeft[c], kDigitWidth);
            x = short(x - kDigitStep);
        }
    }
}
