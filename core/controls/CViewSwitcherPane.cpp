/*
 * Shows one subview at a time by hiding them all and then revealing the chosen one. SelectView
 * does all the work and records its choice in currentView, which is null until the first call and
 * after an index out of range.
 */
#include "controls/CViewSwitcherPane.h"

TCL_DEFINE_CLASS_INFO(CViewSwitcherPane)

namespace {
constexpr SizingOption kSwitcherSizing = SizingOption(4);
} // namespace

CViewSwitcherPane::CViewSwitcherPane()
    : currentView(nullptr)
    , centreView(true)
{
}

// Callers pass 0 or 5 in the last two places: they stand for the place in the enclosure, as they always have.
CViewSwitcherPane::CViewSwitcherPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short,
    short, SizingOption hPlace, SizingOption vPlace)
    : CPane(enclosure, supervisor, aWidth, aHeight, short(hPlace), short(vPlace), kSwitcherSizing, kSwitcherSizing)
    , currentView(nullptr)
    , centreView(true)
{
}

void CViewSwitcherPane::SelectView(long index)
{
    CView* chosen = nullptr;
    const long count = CountSubviews();
    for (long n = 1; n <= count; ++n)
        GetNthSubview(n)->Hide();
    if (index >= 1 && index <= count)
        chosen = GetNthSubview(index);
    currentView = chosen;
    if (!chosen)
        return;
    // Only a CPane has the size and position needed for centring. In a switcher 300 wide, a pane
    // of 100 goes to 100 and one of 340 to -20, overhanging both sides equally.
    if (auto* pane = dynamic_cast<CPane*>(chosen); pane && centreView) {
        short paneWidth, paneHeight;
        pane->GetLengths(&paneWidth, &paneHeight);
        pane->Place(short((width - paneWidth) / 2), short((height - paneHeight) / 2), false);
    }
    // Placed and activated while still hidden, so it first appears in its final position.
    chosen->Activate();
    chosen->Show();
}
