#pragma once

// An array pane whose selected rows can be dragged and dropped back onto it. A mouse-down on a selected row
// (without Shift or Command) that moves starts a drag of the selection; a drop of the pane's own drag is
// handed to DropSelectedLayersToSelf. The layer list derives from it.

#include "controls/CArrayPane.h"
#include "toolbox/ui/Drag.h"

class CDragMgrSender;
class CLayerManagerDragReceiver;

class CDragDropArrayPane : public CArrayPane {
public:
    // The flavour that marks a drag that started in the pane itself: no data, sender only.
    enum : FlavorType { kSelfFlavour = 'self' };

    // Must be made in a window: it makes its drag receiver there.
    CDragDropArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CDragDropArrayPane() override;

    // 'DMRr' from the drag receiver: HandleDrop with the drag.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    CMouseTask* MakeMouseTask(short modifiers) override;
    // Each 'self' flavour of the drag, last item first, reaches DropSelectedLayersToSelf.
    virtual void HandleDrop(DragRef drag);
    virtual long CountSelections();
    // Adds the 'self' flavour; -108 without a sender.
    virtual void AddSelectedItemsToDrag(CDragMgrSender* sender, short modifiers);
    virtual void DropSelectedLayersToSelf();

    CLayerManagerDragReceiver* GetDragReceiver() const { return itsDragReceiver; }
    Boolean AcceptsDragsFromSelf() const { return acceptsSelf; }

protected:
    CLayerManagerDragReceiver* itsDragReceiver;
    Boolean acceptsSelf;
};
