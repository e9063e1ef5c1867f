#pragma once

// The palette's list of state panes, one 52-pixel row each, on which a pane dragged from this program drops to
// move its state: an insertion bar shows the row the state will go to, and the drop reorders the list.

#include "controls/CViewArrayPane.h"
#include "views/CDragMgrReceiver.h"

#include <memory>

class SS_Palette;
class SSDragDropPane;

// The list's drag receiver: it takes only drags of the 'self' flavour that started in this program.
class SSDropReceiver : public CDragMgrReceiver {
public:
    explicit SSDropReceiver(SSDragDropPane* list);

    OSErr InView() override;
    OSErr InWindow() override;
    OSErr ReceiveHandler(WindowRef window, DragRef drag) override;
    void DoHilite() override { }
    void RemoveHilite() override;

private:
    void ShowFeedback(bool inside);
    Point MouseInList();

    SSDragDropPane* list;
};

class SSDragDropPane : public CViewArrayPane {
public:
    enum : FlavorType { kSelfFlavour = 'self', kPaneFlavour = 'pan!' };

    SSDragDropPane(CView* enclosure, SS_Palette* palette, short width, short height);
    ~SSDragDropPane() override;

    // point in the pane's QuickDraw coordinates; inside false takes the insertion bar away.
    void TestDragHilite(Point point, bool inside);
    void HiliteInsertBar(Point cell, bool on);
    void HandleDrop(DragRef drag);
    // Moves the state whose position the dragged text gives to the insertion position; a text that is not
    // made of digits alone, or no insertion position, changes nothing.
    void DropPosition(const std::string& text);
    void RemakeDragReceiver();

    short GetInsertionPosition() const { return insertion; }

private:
    SS_Palette* palette;
    std::unique_ptr<SSDropReceiver> receiver;
    Point highlighted { -1, -1 };
    short insertion = 0;
    bool forceRedraw = true;
};
