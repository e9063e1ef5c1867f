#pragma once

#include "views/CDirector.h"

class CDockPane;
class CDockWindow;
class CDocker;
class CKVPalette;

// One dock: a floating window whose frame pane holds palettes as tabs and shows the front one. Made once by
// the docker, hidden and free; it can be iconised to a 40 × 40 window and expanded again.
class CPaletteDock : public CDirector {
public:
    CPaletteDock(short windowResID, CDocker* docker);

    void DoCommand(long command) override;
    void Suspend() override;
    void Resume() override;
    // A dock window is only hidden, never closed for good.
    void CloseWind(CWindow* window) override;
    // Nothing here: a hook for the drop highlight while a palette is dragged.
    virtual void DragHilite(Point where);
    // The window's size limits and grow box follow the front palette and the iconised state.
    virtual void AdjustSizeRect();

    void MakeWindow(short resID);
    short GetPaletteCount();
    Boolean PaletteInDock(CKVPalette* palette);
    Boolean DropPalette(Point where, CKVPalette* palette);
    void EmptyDock();
    Boolean GetTabsVisible() const { return tabsVisible; }
    void SetTabsVisible(unsigned char show);
    Boolean GetIconised() const { return iconised; }
    // The front palette other than except; null when there is none.
    CKVPalette* GetTopPalette(CKVPalette* except);
    void RecalTabs(short removed);
    // Counted from 1 in subview order; fails -1719 below 1 and -10007 past the last.
    CKVPalette* GetNthPalette(short n);
    CKVPalette* GetPaletteBySignature(long signature);
    Boolean SelectPalette(CKVPalette* palette, unsigned char force);
    void RemovePalette(CKVPalette* palette);
    void AddPalette(CKVPalette* palette);
    // Iconises an expanded dock that holds palettes, or expands an iconised one; nothing while hidden.
    void IconiseWindow();

    CDocker* GetDocker() const;
    CDockWindow* GetDockWindow() const;
    CDockPane* GetDockPane() const { return itsDockPane; }

    short dockID;
    short paletteCount;
    Boolean hidden;
    Boolean shownOnce;
    Boolean inPool;
    Boolean tabsVisible;
    Boolean iconised;
    Point iconLocation;
    Point normalLocation;
    short expandedWidth;
    short expandedHeight;
    CDockPane* itsDockPane;
    Boolean showAtStartUp;
    Boolean iconiseAtStartUp;
    // Iconised at start-up where the icons are arranged, having no saved icon place of its own.
    Boolean placeIconAtStartUp = false;
    long baseWidth;
    long baseHeight;
    long rememberedHeight;

    enum : short { kIconSize = 40, kTabStripWidth = 22, kHeaderBarHeight = 23, kMaxHeight = 4000 };
    enum : long { kNewCommand = '/NEW', kTrashCommand = 'TRSH' };

private:
    // The window's bounds (global) after setting the port up at origin (0, 0).
    void GetGlobalBounds(Rect* bounds);
    void ForEachPaletteView(void (*function)(CView*));
};
