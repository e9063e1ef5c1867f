#pragma once

// A pop-up menu whose item 9 is a toggle rather than a choice: choosing it flips the toggle, keeps the item shown
// and tells the dependants the unchanged choice again ('POP0' with the previous item). The ratio dialog chooses a
// list's sort order with it, item 9 reversing the order.

#include "controls/CBetterPopupPane.h"

enum : long { kPopupChanged = 'POP0' };

class CViewMenuPane : public CBetterPopupPane {
public:
    enum : short { kToggleItem = 9 };

    CViewMenuPane() = default;
    CViewMenuPane(
        short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);
    ~CViewMenuPane() override;

    // The toggle item reads as the item that was shown before it was chosen.
    short GetSelectedItem() override;
    // Item 9 sets the toggle and leaves the selection.
    void SetSelectedItem(short item, bool drawNow) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void BroadcastChange(long reason, void* info) override;

    Boolean IsToggled() const { return toggle; }
    void SetToggle(Boolean on) { toggle = on; }

private:
    // Items 1 and 5 take no toggle.
    static bool TakesToggle(short item) { return item != 1 && item != 5; }

    Boolean toggle = false;
    short previousItem = 0;
};

TCL_DECLARE_CLASS_INFO(CViewMenuPane)
