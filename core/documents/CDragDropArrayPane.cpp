/*
 * Marks a drag with an empty private flavour when it starts and looks for that flavour when a drop
 * arrives. The dragger from MakeMouseTask calls AddSelectedItemsToDrag; the receiver reports a
 * drop through ProviderChanged, which leads to HandleDrop and on to DropSelectedLayersToSelf. That
 * last step does nothing here and is left to derived panes.
 */
#include "documents/CDragDropArrayPane.h"

#include "documents/CDragDropTableDragger.h"
#include "documents/CLayerManagerDragReceiver.h"
#include "foundation/Failure.h"
#include "views/CDragMgrSender.h"

CDragDropArrayPane::CDragDropArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , itsDragReceiver(nullptr)
    , acceptsSelf(true)
{
    itsDragReceiver = new CLayerManagerDragReceiver(this);
}

CDragDropArrayPane::~CDragDropArrayPane()
{
    delete itsDragReceiver;
}

void CDragDropArrayPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDragReceived && provider == static_cast<CCollaborator*>(itsDragReceiver)) {
        HandleDrop(static_cast<DragRef>(info));
        return;
    }
    CArrayPane::ProviderChanged(provider, reason, info);
}

CMouseTask* CDragDropArrayPane::MakeMouseTask(short modifiers)
{
    return new CDragDropTableDragger(this, modifiers, selectionFlags);
}

void CDragDropArrayPane::HandleDrop(DragRef drag)
{
    if (!acceptsSelf)
        return;
    UInt16 items = 0;
    FailIfOSErr(CountDragItems(drag, &items));
    // Drag Manager indexes start at 1, so counting down to 1 covers the whole list, and a drag
    // without items skips the loop.
    for (UInt16 index = items; index >= 1; --index) {
        DragItemRef item;
        FailIfOSErr(GetDragItemReferenceNumber(drag, index, &item));
        UInt16 flavours = 0;
        FailIfOSErr(CountDragItemFlavors(drag, item, &flavours));
        for (UInt16 flavour = flavours; flavour >= 1; --flavour) {
            FlavorType type;
            FailIfOSErr(GetFlavorType(drag, item, flavour, &type));
            if (type == kSelfFlavour)
                DropSelectedLayersToSelf();
        }
    }
}

long CDragDropArrayPane::CountSelections()
{
    // With a count of 0 the dragger adds no plus sign, as that needs more selected rows than are
    // on screen.
    return 0;
}

void CDragDropArrayPane::AddSelectedItemsToDrag(CDragMgrSender* sender, short)
{
    FailIfNull(sender);
    if (!acceptsSelf)
        return;
    // The presence of the flavour is the whole message, so its data is an empty handle; the
    // disposer frees it even when AddFlavour throws.
    Handle empty = NewHandle(0);
    FailIfNull(empty);
    struct Disposer {
        Handle h;
        ~Disposer() { DisposeHandle(h); }
    } disposer { empty };
    sender->AddFlavour(1, empty, kSelfFlavour, flavorSenderOnly);
}

void CDragDropArrayPane::DropSelectedLayersToSelf()
{
}
