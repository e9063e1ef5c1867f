#pragma once

#include "toolbox/ui/Drag.h"
#include "views/CPane.h"

class CPaletteDock;

// A pane that lives in a dock: a title tab along its top and, while the dock shows tabs, a side tab in the
// dock's 22-pixel tab strip. Dragging a tab moves the palette to another dock or into a dock of its own. A
// four-character signature names the palette in the saved dock records.
class CKVPalette : public CPane {
public:
    explicit CKVPalette(CPaletteDock* dock);
    ~CKVPalette() override;

    virtual void ArrangeTitle(short unused);
    virtual short GetTitleWidth();
    virtual void EnclosureChanged(CPaletteDock* dock);
    // A new region (the caller disposes of it) in window coordinates: the tabs and the body.
    virtual RgnHandle GetFrameRgn();
    // Empty becomes "****"; the tab is 40 to 140 pixels wide and a longer title is cut at its end.
    virtual void SetPaletteTitle(ConstStr255Param title);
    virtual void GetPaletteTitle(Str255 title);
    virtual void SetWantsServices(unsigned char trash, unsigned char newButton);
    virtual void NewClicked();
    virtual void TrashClicked();
    virtual Boolean DragToTrash(RgnHandle region);
    virtual void AdjustToTabs();
    virtual void MakeAvailableToUser(unsigned char restore);
    virtual void Iconised();
    virtual void Deiconised();
    virtual void KickedIn();
    virtual void KickedOut();
    virtual void PrepareResources();
    virtual void CleanUpResources();
    virtual void SetIcon(short iconID);
    virtual void GetWindowLocation(Point* location);
    virtual void SetWindowLocation(short h, short v);
    virtual Boolean IsTopPalette();
    virtual void SetSignature(long signature);
    virtual long GetSignature();
    virtual unsigned long GetFlags();
    virtual void SetFlags(unsigned long flags);
    // 0 over the dock's trash, 1 over its New button, -1 elsewhere (local is in window coordinates).
    virtual short TestDragTarget(Point local);
    // A palette shown on the first start, before anything was saved of it (the layers, the tools); every other
    // palette then starts as an icon, so that a newcomer's screen is not covered by palettes they never asked for.
    void SetShownAtFirstStart(Boolean shown) { shownAtFirstStart = shown; }

    void GetInterior(LongRect* interior) const override;
    void DispatchClick(EventRecord* event) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;
    void DrawAll(Rect* area) override;

    // 1 title tab, 2 side tab, 3 outside the palette's shape, 4 elsewhere on it (where in window coordinates).
    short GetMousePart(Point where);
    // Whether the side tab fits in the dock pane's height.
    Boolean SideTabFits();
    CPaletteDock* GetDock() const;

    short iconID;
    short titleTabWidth;
    short titleOffset;
    Boolean placedBefore;
    UInt8 tabIndex;
    Point dragOffset;
    Boolean wantsTrash;
    Boolean wantsNew;
    Boolean docked;
    short resourceUseCount;
    long signature;
    Str255 title;
    unsigned long flags;
    Boolean shownAtFirstStart = false;

private:
    // Drags the palette by a tab; a drop no dock takes goes to the docker.
    void DragPalette();
    void DrawTitle();

public:
    enum : long { kPaletteViewID = 'CKVP', kTitleChanged = 'CTIT', kNewClicked = 'NBCK' };
    enum : unsigned long { kVerticallyResizable = 1, kKeepInterior = 2 };
    enum : short { kTitleTabHeight = 16, kSideTabPitch = 22, kMinTabWidth = 40, kMaxTabWidth = 140 };
};

// The flavour of a palette being dragged: 4 bytes, the id of the dragging palette's record.
enum : FlavorType { kPaletteFlavour = 'dok!', kPaneFlavour = 'pan!' };

// What a palette drag offers its receivers: the palette, and whether one of them took it.
struct PaletteDragRecord {
    CKVPalette* palette;
    Boolean taken;
};

// The record of a palette drag under way that drag carries: null unless the drag comes from this program and
// its 'dok!' flavour holds the id of such a record.
PaletteDragRecord* GetPaletteDragRecord(DragRef drag);
