/*
 * Draws the text a quarter turn anticlockwise by rendering it into an offscreen world and copying
 * the result into the pane, centred from top to bottom.
 */
#include "shared/widgets/CVerticalTextPane.h"

#include "foundation/CRect.h"
#include "image/CGWorld.h"
#include "image/RotatedText.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBorder.h"

namespace {

constexpr long kAllSides = 15;
constexpr short kUnderlined = 4;
constexpr short kTurnedDepth = 32;
constexpr short kTransparent = 36;
constexpr short kAnticlockwise = 1;

} // namespace

TCL_DEFINE_CLASS_INFO(CVerticalTextPane)

void CVerticalTextPane::MakeBorder()
{
    auto* border = new CPaneBorder(kAllSides);
    const Rect margin { -2, -2, 2, 2 };
    border->SetMargin(&margin);
    SetBorder(border);
}

void CVerticalTextPane::DeleteBorder()
{
    if (GetBorder())
        SetBorder(nullptr);
}

void CVerticalTextPane::Draw(const Rect* area)
{
    CDrawingEnvironment saved;
    EraseRect(area);
    TextFace(kUnderlined);
    Str255 text;
    GetText().GetPStr(text);
    Rect start { 0, 0, 1, 1 };
    CGWorld turned(&start, kTurnedDepth, nullptr, 0);
    Rect t;
    // The turned text's rectangle comes back in t, which the copy below uses as its source.
    RotateString(text, turned, &t, kAnticlockwise, false);
    Rect inFrame;
    FrameToQDR(&frame, &inFrame);
    // Starting from t keeps source and destination the same size; only the vertical place is then
    // changed to suit the frame.
    CRect d(t);
    d.CentreV(inFrame);
    turned.CopyToCurrent(&t, &d, kTransparent, nullptr);
}
