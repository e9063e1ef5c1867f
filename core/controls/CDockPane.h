#pragma once

#include "foundation/CBetterString.h"
#include "toolbox/ui/Menus.h"
#include "views/CPane.h"

class CButton;
class CDragMgrReceiver;
class CKVPalette;
class CPaletteDock;

// The frame pane of a dock window: it encloses the dock's palettes and draws everything around them, the
// header bar with its widgets (trash, New button, palette menu, tab triangle, shrink icon), the background, the
// icon of an iconised dock and the highlight of a palette dragged over it. Palettes dropped on it come in
// through its drag receiver ('dok!').
class CDockPane : public CPane {
public:
    CDockPane(CView* window, CBureaucrat* dock);
    ~CDockPane() override;

    virtual Boolean IsResizable();
    virtual void SetIcons(short trash, short shrink);
    virtual void CalcMenuHotSpot();
    virtual void UpdatePaletteMenu();
    virtual void SelectPaletteFromMenu(Point where);
    virtual void DrawTriangle(short state);
    virtual Boolean TrackTriangle(Point where);
    virtual short CountPalettes();
    virtual void SetWidgetsState(unsigned char trash, unsigned char newButton);
    virtual Boolean TestTrashHilite(Point where);
    virtual Boolean TrackShrinkIcon(Point where, short icon);
    virtual Boolean TrackTrashIcon(Point where);
    virtual void AdjustToTabs();
    virtual void ZoomDockWindow(unsigned char showBar);
    virtual Boolean DockZoomState();
    virtual Boolean TestNewButtonHilite(Point where);
    virtual void DockDragHilite(Point where);
    virtual void CalcFrameUnion(RgnHandle region);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void SetupThemeState() override;
    void Draw(const Rect* area) override;
    void DrawAll(Rect* area) override;

    const Rect& GetMenuHotSpot() const { return menuHotSpot; }
    const Rect& GetTrashRect() const { return trashRect; }
    const Rect& GetShrinkRect() const { return shrinkRect; }
    const Rect& GetTriangleRect() const { return triangleRect; }
    MenuRef GetPaletteMenu() const { return paletteMenu; }
    CButton* GetNewButton() const { return newButton; }
    Boolean IsDragHilited() const { return dragHilited; }
    Boolean IsTrashEnabled() const { return trashEnabled; }

    enum : long { kDockPaneID = 'Dork' };
    enum : short { kPaletteMenuID = 9999, kHeaderHeight = 25 };

private:
    CPaletteDock* GetDock() const;
    // The palette background pattern over rgn, or the background colour without one.
    void FillBackground(RgnHandle rgn);
    void DrawIconLabel(const CBetterString& name, const Rect& box);

    short trashIconID;
    short shrinkIconID;
    Boolean resizable;
    Boolean trashEnabled;
    Rect trashRect;
    Rect menuHotSpot;
    Rect triangleRect;
    Rect shrinkRect;
    MenuRef paletteMenu;
    CButton* newButton;
    Boolean dragHilited;
    CDragMgrReceiver* itsDragReceiver;
};

// Item functions over a dock pane's subviews.
void CountPalettesFunc(CView* view, short* count);
Boolean FindPalIndexFunc(CKVPalette* palette, long tabIndex);
void AdjPalTabsFunc(CKVPalette* palette);
void MovePalettesUpFunc(CPane* pane, long delta);
void PalUnionRgnFunc(CKVPalette* palette, RgnHandle region);
