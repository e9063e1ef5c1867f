/*
 * Shows a rate as short, centred text. The rate comes in through SetRate or as a provider's change
 * notice, is kept as 16.16 seconds, and each change asks for a redraw, in which Draw has RateText
 * make the text.
 */
#include "CRateTextPane.h"

#include "CPresModule.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <cmath>

namespace {

enum : short { kGeneva = 3, kTextSize = 9, kBaseline = 10 };
constexpr RGBColor kBacklight { 0x9999, 0xBBBB, 0x9999 };

} // namespace

CRateTextPane::CRateTextPane(
    CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDLEFT, sizFIXEDTOP)
{
}

std::string CRateTextPane::RateText(Fixed rate)
{
    if (rate >= 0x10000)
        return std::to_string(rate >> 16) + "s";
    if (rate <= 0)
        return "0s";
    // 65536 over the 16.16 rate is the denominator: 0x21 is 33, and 65536 / 33 = 1985.9 gives
    // "1/1986s".
    return "1/" + std::to_string(std::lround(65536.0 / double(rate))) + "s";
}

void CRateTextPane::SetRate(long newRate)
{
    rate = newRate;
    Refresh();
}

void CRateTextPane::Draw(const Rect* area)
{
    CPane::Draw(area);
    LongRect frame;
    GetFrame(&frame);
    Rect box;
    FrameToQDR(&frame, &box);
    RGBForeColor(&kBacklight);
    PaintRect(&box);
    ForeColor(blackColor);
    TextFont(kGeneva);
    TextSize(kTextSize);
    TextFace(0);
    TextMode(srcOr);
    const std::string text = RateText(Fixed(rate));
    Str255 shown;
    // The longest text, "1/65536s" for a rate of 1, has eight characters, so the length byte can
    // hold it.
    shown[0] = UInt8(text.size());
    for (size_t n = 0; n < text.size(); ++n)
        shown[n + 1] = UInt8(text[n]);
    MoveTo(short((box.left + box.right) / 2 - StringWidth(shown) / 2 + 1), short(box.top + kBaseline));
    DrawString(shown);
}

void CRateTextPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == CPresModule::kRateChanged && info) {
        SetRate(*static_cast<Fixed*>(info));
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}
