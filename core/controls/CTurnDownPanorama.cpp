/*
 * Stacks its panes from top to bottom at the left edge, with totalHeight as the height of the
 * stack in pixels. AddSubview appends a pane at that height, while a removal or a pane's size
 * change runs CalcList over the whole stack. CalcList then broadcasts 'CHSZ', by which an
 * enclosing turn-down pane learns that its content has changed size.
 */
#include "controls/CTurnDownPanorama.h"

#include "controls/CTurnDownPane.h"

#include <algorithm>

namespace {
constexpr long kChangeAll = 'TDal';
constexpr long kChangeSize = 'CHSZ';
} // namespace

CTurnDownPanorama::CTurnDownPanorama(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight,
    short hEncl, short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPanorama(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , totalHeight(0)
{
    wantsClicks = true;
}

void CTurnDownPanorama::AddSubview(CView* view)
{
    CPanorama::AddSubview(view);
    if (auto* pane = dynamic_cast<CPane*>(view)) {
        // The height before the addition is the new pane's top: after panes of 16 and 40 the third
        // goes to 56.
        pane->PlaceLong(0, totalHeight, true);
        short paneWidth, paneHeight;
        pane->GetLengths(&paneWidth, &paneHeight);
        totalHeight += paneHeight;
    }
    // Without this, the pane's 'CHSZ' and 'TDal' would not reach ProviderChanged.
    DependUpon(view);
    CalcBounds();
}

void CTurnDownPanorama::RemoveSubview(CView* view)
{
    CPanorama::RemoveSubview(view);
    CalcList();
}

void CTurnDownPanorama::CalcList()
{
    long y = 0;
    for (long n = 1; n <= CountSubviews(); ++n) {
        auto* pane = dynamic_cast<CPane*>(GetNthSubview(n));
        if (!pane)
            continue;
        LongRect paneFrame;
        pane->GetFrame(&paneFrame);
        // Panes already in place are not moved again. With heights 16, 80 and 16 the tops are 0,
        // 16 and 96; when the second closes to 16, only the third moves, to 32.
        if (paneFrame.left != 0 || paneFrame.top != y)
            pane->PlaceLong(0, y, true);
        short paneWidth, paneHeight;
        pane->GetLengths(&paneWidth, &paneHeight);
        y += paneHeight;
    }
    totalHeight = y;
    CalcBounds();
    BroadcastChange(kChangeSize, nullptr);
}

void CTurnDownPanorama::CalcBounds()
{
    long widest = 0;
    for (long n = 1; n <= CountSubviews(); ++n) {
        if (auto* pane = dynamic_cast<CPane*>(GetNthSubview(n))) {
            short paneWidth, paneHeight;
            pane->GetLengths(&paneWidth, &paneHeight);
            widest = std::max<long>(widest, paneWidth);
        }
    }
    // Converts pixels to whole scale units: a height of 112 with a divisor of 16 gives 7.
    // CalcBounds relies on totalHeight being up to date.
    LongRect newBounds { 0, 0, SInt32(totalHeight / VScaleDivisor()), SInt32(widest / HScaleDivisor()) };
    SetBounds(&newBounds);
}

void CTurnDownPanorama::TurnDownAll(unsigned char open)
{
    for (long n = 1; n <= CountSubviews(); ++n)
        if (auto* pane = dynamic_cast<CTurnDownPane*>(GetNthSubview(n)))
            pane->TurnItDown(open);
}

void CTurnDownPanorama::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kChangeSize && dynamic_cast<CTurnDownPane*>(provider))
        CalcList();
    else if (reason == kChangeAll && info)
        TurnDownAll(*static_cast<unsigned char*>(info));
    CPanorama::ProviderChanged(provider, reason, info);
}

void CTurnDownPanorama::Draw(const Rect* area)
{
    EraseRect(area);
}
