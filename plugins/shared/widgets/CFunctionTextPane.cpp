/*
 * Shows a formula with raised exponents. SetText stores the text and has ParseString cut it into
 * elements; Draw sets the pen once and DrawElement draws the pieces in turn, each starting where
 * the last one left the pen. The pieces must therefore stay in text order.
 */
#include "shared/widgets/CFunctionTextPane.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kSeparators[] = " ^+-/*%()";
constexpr char kExponent = '^';

void DrawPiece(const CBetterString& piece)
{
    Str255 text;
    piece.GetPStr(text);
    DrawString(text);
}

} // namespace

TCL_DEFINE_CLASS_INFO(CFunctionTextPane)

CFunctionTextPane::CFunctionTextPane()
{
    SetupSeparators();
}

void CFunctionTextPane::SetupSeparators()
{
    // The length leaves out the literal's closing zero byte.
    separators.SetFromPtr(kSeparators, long(sizeof kSeparators - 1));
}

void CFunctionTextPane::SetText(const CBetterString& text, TruncParam truncation, bool)
{
    CColourTextPane::SetText(text, truncation, true);
    // ParseString reads the stored text, so the base class must have taken it first.
    ParseString();
}

CBetterString CFunctionTextPane::GetSomeOfTheString(const CBetterString& s, int from, int to)
{
    const std::string_view chars = s.View();
    CBetterString piece;
    if (from < 0 || from > to || size_t(from) >= chars.size())
        return piece;
    const size_t end = std::min(chars.size(), size_t(to) + 1);
    piece.SetFromPtr(chars.data() + from, long(end - size_t(from)));
    return piece;
}

void CFunctionTextPane::ParseString()
{
    elements.clear();
    const std::string text(GetText().View());
    const std::string_view cuts = separators.View();
    size_t start = 0;
    for (size_t at = text.find_first_of(cuts); at != std::string::npos; at = text.find_first_of(cuts, at + 1)) {
        // A piece keeps the separator it begins with: "3*x^2+1" gives "3", "*x", "^2" and "+1". A
        // separator at index 0 puts an empty piece in front, and an empty text gives one empty
        // piece.
        elements.push_back(GetSomeOfTheString(GetText(), int(start), int(at) - 1));
        start = at;
    }
    elements.push_back(GetSomeOfTheString(GetText(), int(start), int(text.size()) - 1));
}

void CFunctionTextPane::DrawElement(CBetterString element)
{
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    const short size = GetPortTextSize(port);
    short raise = 0;
    // A copy, so that element can be overwritten from it below.
    const std::string chars(element.View());
    if (!chars.empty() && chars.front() == kExponent) {
        element.SetFromPtr(chars.data() + 1, long(chars.size() - 1));
        FontInfo metrics;
        GetFontInfo(&metrics);
        // Measured before TextSize, so the rise is half the ascent of the full-size font.
        raise = short(metrics.ascent / 2);
        Move(0, short(-raise));
        // A size of 12 gives exponents of size 7.
        TextSize(short(size / 2 + 1));
    }
    DrawPiece(element);
    // Brings the pen back to the baseline and the full size for the next piece; for an ordinary
    // piece raise is 0.
    Move(0, raise);
    TextSize(size);
}

void CFunctionTextPane::Draw(const Rect*)
{
    CDrawingEnvironment saved;
    Rect r;
    FrameToQDR(&frame, &r);
    EraseRect(&r);
    FontInfo metrics;
    GetFontInfo(&metrics);
    MoveTo(short(r.left + metrics.widMax / 2), short(r.top + metrics.ascent + metrics.leading));
    for (const CBetterString& element : elements)
        DrawElement(element);
}
